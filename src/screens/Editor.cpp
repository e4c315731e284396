/*
 * Keeps two rows of tabs and a paged form in step, in both directions. The base class builds the
 * pages and reports scroll positions through followPage and currentPageChanged; taps on tabs and
 * arrows go the other way, through scrollToPage. Both directions read the tables that
 * buildNavigation fills, so these must exist before the tab bars take their items. Selecting a tab
 * in code can raise the same signal as a tap, so m_ignoreCat and m_ignoreSub mute the handlers
 * meanwhile. The height of the page tab row decides where the pages start, so layoutEditor must
 * follow a new set of page tabs.
 */
#include "screens/Editor.h"

#include "Model.h"
#include "Theme.h"
#include "components/SubTabBarTablet.h"
#include "components/editor/EditorHeader.h"
#include "components/pages/FormEndPageCustomer.h"
#include "components/pages/FormPageTablet.h"
#include "controller/LeadValidation.h"
#include "kit/Button.h"
#include "kit/PagingScrollContainer.h"
#include "kit/TabBar.h"
#include "kit/TextureAtlas.h"
#include "kit/ToggleButton.h"
#include "kit/Tween.h"
#include "utils/validators/FieldValidator.h"

#include <QScopedValueRollback>

Editor::Editor(QWidget *parent) : EditorBase(parent) {}

Editor::~Editor() = default;

// Files pages under their own category, adopts the stray ones, sorts, then derives the reverse
// table from page to tabs. Take pages 0 to 3, with 0 and 2 in one category and 3 in a second: page
// 1 joins the first, whose tabs become 0, 1, 2; page 3 maps to {1, 0} and the end page, index 4,
// to {2, 0}.
void Editor::buildNavigation()
{
    Model &m = Model::getInstance();
    catNavData.clear();
    pageNavData = QList<PageNav>(pageList.size());
    // Page indexes are positions in pageList; a page outside every category joins the category before it
    // (or the first one), so the page tabs reach it.
    const pugi::xml_node root = lead().node();
    // Nodes are matched by identity, so pages with equal names keep separate indexes. A page of
    // the tree that pageList leaves out finds no index and gets no tab.
    QHash<const void *, int> indexOf;
    for (int i = 0; i < pageList.size(); ++i)
        indexOf.insert(pageList[i].internal_object(), i);
    QList<int> catOfPage(pageList.size(), -1);
    for (pugi::xml_node cat : root.children("cat")) {
        CatNav c;
        c.label = Xml::nameText(cat, m.lang).toUpper();
        c.iconName = Xml::childText(cat, "cat_icon_name");
        c.firstPageIndex = -1;
        for (pugi::xml_node page : cat.children("page")) {
            const int index = indexOf.value(page.internal_object(), -1);
            if (index < 0)
                continue;
            if (c.firstPageIndex < 0)
                c.firstPageIndex = index;
            // The category is appended only after its pages, so the current size is the index it
            // is about to get.
            catOfPage[index] = int(catNavData.size());
            c.subNavData.append({Xml::nameText(page, m.lang).toUpper(), index});
        }
        catNavData.append(c);
    }
    int lastCat = catNavData.isEmpty() ? -1 : 0;
    for (int i = 0; i < pageList.size(); ++i) {
        if (catOfPage[i] >= 0) {
            lastCat = catOfPage[i];
            continue;
        }
        if (lastCat < 0)
            continue; // no category at all: reached by swiping only
        catOfPage[i] = lastCat;
        catNavData[lastCat].subNavData.append({Xml::nameText(pageList[i], m.lang).toUpper(), i});
    }
    // Adopted pages were appended behind the category's own, so the page order is restored here.
    // The sub indexes computed below are positions in the sorted list and would be wrong if taken
    // earlier.
    for (CatNav &c : catNavData) {
        std::sort(c.subNavData.begin(), c.subNavData.end(),
                  [](const SubNav &a, const SubNav &b) { return a.pageIndex < b.pageIndex; });
        // Reached by a category that lists no page of its own: it starts at its first adopted page
        // or, with none, at the index of the end page.
        if (c.firstPageIndex < 0)
            c.firstPageIndex = c.subNavData.isEmpty() ? int(pageList.size()) : c.subNavData.first().pageIndex;
    }
    for (int i = 0; i < pageList.size(); ++i) {
        const int cat = catOfPage[i];
        if (cat < 0) {
            // With no category in the lead, the finish tab appended below lands on this index, so
            // such pages map to {0, 0}.
            pageNavData[i] = {int(catNavData.size()), 0};
            continue;
        }
        const QList<SubNav> &subs = catNavData[cat].subNavData;
        int sub = 0;
        while (sub < subs.size() && subs[sub].pageIndex != i)
            ++sub;
        pageNavData[i] = {cat, sub};
    }
    CatNav finish;
    finish.label = m.text(QStringLiteral("finish")).toUpper();
    finish.iconName = QStringLiteral("icon_upload_64");
    finish.firstPageIndex = int(pageList.size());
    catNavData.append(finish);
    pageNavData.append({int(catNavData.size()) - 1, 0});
}

QList<TabBarItem> Editor::catItems() const
{
    const Model &m = Model::getInstance();
    const Theme *t = m.theme;
    QList<TabBarItem> items;
    for (const CatNav &c : catNavData) {
        TabBarItem item;
        item.label = c.label;
        // A missing atlas or texture leaves the tab with its label alone.
        if (m.atlas && m.atlas->hasTexture(c.iconName)) {
            const Texture tex = m.atlas->getTexture(c.iconName);
            item.icon = Skin::image(tex, t ? t->COLOR_EDITOR_TAB_TEXT : 0x034266);
            item.selectedIcon = Skin::image(tex, t ? t->COLOR_EDITOR_TAB_TEXT_SELECTED : 0xFFFFFF);
        }
        items.append(item);
    }
    return items;
}

// Callers raise m_ignoreSub first, so a selection change caused by the new items does not scroll
// the pages. An index out of range yields an empty row, as does the finish tab.
void Editor::setSubItems(int catIndex)
{
    QList<TabBarItem> items;
    for (const SubNav &s : catNavData.value(catIndex).subNavData) {
        TabBarItem item;
        item.label = s.label;
        item.extra.insert(QStringLiteral("pageIndex"), s.pageIndex);
        items.append(item);
    }
    subTabs->setItems(items);
}

// The base creates the container and schedules buildPages for later, so the tabs made here exist
// when the first page is followed. Without an open lead the header stays null, which layoutEditor
// checks.
void Editor::initialize()
{
    EditorBase::initialize();
    if (!hasOpenLead())
        return;
    Model &m = Model::getInstance();
    const double s = m.SCALE;
    const bool compact = data && Xml::childText(data.node(), "nav_mode_compact") == QLatin1String("true");
    tabHeight = int(128 * s);
    if (m.customerMode) {
        headerWidth = int(128 * s);
        iconSize = int(52 * s);
    } else if (compact) {
        headerWidth = int(284 * s);
        iconSize = int(44 * s);
    } else {
        headerWidth = int(320 * s);
        iconSize = int(52 * s);
    }
    buildNavigation();

    const pugi::xml_node root = lead().node();
    header = new EditorHeader(Xml::childText(root, "name"), Xml::childText(root, "createdShort"), this);

    catTabs = new TabBar(this);
    catTabs->setGap(-24 * s);
    catTabs->setTabIconPosition(Button::IconPosition::Top);
    const bool compactTabs = compact || m.customerMode;
    catTabs->setTabStyleName(compactTabs ? Theme::TAB_CAT_COMPACT : Theme::TAB_CAT);
    catTabs->setLastTabStyleName(compactTabs ? Theme::TAB_CAT_LAST_COMPACT : Theme::TAB_CAT_LAST);
    // Filled before the signal is connected, so an initial selection cannot reach catTabChanged.
    catTabs->setItems(catItems());
    catTabs->setAccessibleName(m.text(QStringLiteral("finish")));
    connect(catTabs, &TabBar::changed, this, &Editor::catTabChanged);

    subTabs = new SubTabBarTablet(this);
    subTabs->rowHeight = int(96 * s);
    subTabs->setGap(-8 * s);
    subTabs->setTabStyleName(Theme::TAB_PAGE);
    subTabs->setFirstTabStyleName(Theme::TAB_PAGE_FIRST);
    {
        const QScopedValueRollback quiet(m_ignoreSub, true);
        setSubItems(0);
    }
    connect(subTabs, &TabBar::changed, this, &Editor::subTabChanged);

    if (m.customerMode) {
        auto arrow = [&](const QString &text, const char *icon) {
            auto *b = new Button(text, this);
            b->setStyleName(Theme::BUTTON_EDITOR_NEXT);
            if (m.atlas)
                b->setIcon(m.atlas->getTexture(QLatin1String(icon)),
                           m.theme ? m.theme->COLOR_EDITOR_TAB_TEXT : 0x034266);
            b->setIconSize(QSizeF(iconSize, iconSize));
            b->setIconPosition(Button::IconPosition::Top);
            b->setAccessibleName(text);
            // Hidden until updatePageNav knows the page; the first call comes once the pages are
            // built.
            b->hide();
            return b;
        };
        prevButton = arrow(m.text(QStringLiteral("prev")), "icon_arrow_left_64");
        nextButton = arrow(m.text(QStringLiteral("next")), "icon_arrow_right_64");
        connect(prevButton, &Button::triggered, this, [this] {
            const int index = container()->pageIndex() - 1;
            if (index >= 0)
                container()->scrollToPage(index, 1.0);
            updatePageNav(index);
        });
        // On the last page the next index equals pages.size(): nothing scrolls, and updatePageNav
        // hides this button.
        connect(nextButton, &Button::triggered, this, [this] {
            const int index = container()->pageIndex() + 1;
            if (index < pages.size())
                container()->scrollToPage(index, 1.0);
            updatePageNav(index);
        });
    }
    layoutEditor();
}

// The page is built without its form; applyPageWindow calls createForm when the page comes near.
FormPage *Editor::createFormPage(const XmlElement &page, int index)
{
    return new FormPageTablet(page, container(), index, validatorLookup(), activePagesUpdater());
}

BasePage *Editor::createEndPage(const XmlElement &endPage)
{
    auto validate = [this]() -> const QList<ValidatorResult> & { return validateLead(); };
    if (Model::getInstance().customerMode)
        return new FormEndPageCustomer(container(), validate, endPage);
    return new FormEndPage(container(), validate, endPage);
}

// Moves the tabs to a page that is already being shown, so it must not cause a scroll itself. An
// index without an entry in pageNavData is ignored.
void Editor::followPage(int index)
{
    if (!catTabs || index < 0 || index >= pageNavData.size())
        return;
    const PageNav nav = pageNavData[index];
    if (catTabs->selectedIndex() != nav.catIndex) {
        {
            // Unmuted, the category change would run catTabChanged and scroll to the category's
            // first page, away from the one being followed.
            const QScopedValueRollback quietCat(m_ignoreCat, true);
            const QScopedValueRollback quietSub(m_ignoreSub, true);
            catTabs->setSelectedIndex(nav.catIndex);
            setSubItems(nav.catIndex);
            subTabs->setSelectedIndex(catNavData[nav.catIndex].subNavData.isEmpty() ? -1 : nav.subIndex);
        }
        layoutEditor();
        // The page tabs may fire once more as they settle; they count again a moment later.
        m_ignoreSub = true;
        // The serial lets only the latest call end the muting. With calls at 0 and 0.06 seconds,
        // the timer at 0.1 finds a newer serial and does nothing; the one at 0.16 clears the flag.
        const int serial = ++m_subSerial;
        Tween::delayedCall(this, 0.1, [this, serial] {
            if (serial == m_subSerial)
                m_ignoreSub = false;
        });
    } else if (subTabs->count() > 0 && subTabs->selectedIndex() != nav.subIndex) {
        m_ignoreSub = true;
        subTabs->setSelectedIndex(nav.subIndex);
        const int serial = ++m_subSerial;
        Tween::delayedCall(this, 0.1, [this, serial] {
            if (serial == m_subSerial)
                m_ignoreSub = false;
        });
    }
}

// A tapped category swaps the page tabs and scrolls to its first page. The layout comes before the
// scroll because another number of tab rows can resize the container.
void Editor::catTabChanged(int index)
{
    if (m_ignoreCat || index < 0 || index >= catNavData.size())
        return;
    m_ignoreSub = true;
    setSubItems(index);
    layoutEditor();
    container()->scrollToPage(catNavData[index].firstPageIndex, 1.0);
    const int serial = ++m_subSerial;
    Tween::delayedCall(this, 0.1, [this, serial] {
        if (serial == m_subSerial)
            m_ignoreSub = false;
    });
}

void Editor::subTabChanged(int index)
{
    if (m_ignoreSub || index < 0)
        return;
    // The tab's position counts within its category, so the page index has to come from the item:
    // the first tab of a second category may be page 3.
    const int page = subTabs->itemAt(index).extra.value(QStringLiteral("pageIndex")).toInt();
    container()->scrollToPage(page, 1.0);
}

void Editor::currentPageChanged(int index)
{
    if (prevButton)
        updatePageNav(index);
}

// The end page counts too: with five form pages and the end page, next stays visible up to index 4
// and hides at 5.
void Editor::updatePageNav(int index)
{
    if (!prevButton)
        return;
    prevButton->setVisible(index > 0);
    nextButton->setVisible(index < pages.size() - 1);
}

// QRect::bottom() is the last row inside, hence the added one: a tab row at 200 with height 96 has
// bottom 295, and the pages start at 296. Before the tabs exist, the whole widget is used.
QRect Editor::containerGeometry() const
{
    if (!subTabs)
        return rect();
    const int top = subTabs->geometry().bottom() + 1;
    return QRect(0, top, width(), qMax(0, height() - top));
}

// The order matters: containerGeometry reads the geometry of the page tabs, so they are placed
// before the container.
void Editor::layoutEditor()
{
    if (!header)
        return;
    const Model &m = Model::getInstance();
    const int sp = int(m.STATUSBAR_PADDING);
    const int g = m.GRID_UNIT;
    header->setGeometry(0, sp, headerWidth, tabHeight);
    catTabs->setGeometry(headerWidth, sp, qMax(0, width() - headerWidth), tabHeight);
    const int subWidth = qMax(0, width() - 4 * g);
    subTabs->setGeometry(2 * g, tabHeight + g + sp, subWidth, subTabs->heightForWidth(subWidth));
    if (container())
        container()->setGeometry(containerGeometry());
    if (prevButton) {
        const int bw = int(1.5 * g);
        const int bh = prevButton->sizeHint().height();
        prevButton->setGeometry(0, height() / 2 - bh / 2, bw, bh);
        nextButton->setGeometry(width() - bw, height() / 2 - bh / 2, bw, bh);
        // The arrows overlap the container, so they are lifted above it.
        prevButton->raise();
        nextButton->raise();
    }
}

// The tabs are laid out first because the base handler asks containerGeometry for the page area
// and may then scroll within it.
void Editor::resizeEvent(QResizeEvent *event)
{
    layoutEditor();
    EditorBase::resizeEvent(event);
}
