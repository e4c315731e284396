/*
 * Builds two rows of tabs from the open lead's XML and keeps them in step with the paged
 * container. buildNavigation() flattens categories and pages into catNavData and pageNavData,
 * whose positions serve as tab indices and, for pageNavData, as container page indices too. The
 * selected page tab is the hub: a swipe reaches it through followPage(), a category tap through
 * catTabChanged(), and subTabChanged() then moves the container, the strip and the category tab.
 * The widgets are created only when a lead is open, so the layout code and the tab handlers check
 * for null pointers.
 */
#include "screens/EditorPhone.h"

#include "Model.h"
#include "Theme.h"
#include "components/editor/SubTabBarPhone.h"
#include "components/pages/FormEndPagePhone.h"
#include "components/pages/FormPagePhone.h"
#include "kit/Header.h"
#include "kit/PagingScrollContainer.h"
#include "kit/ScrollContainer.h"
#include "kit/TabBar.h"
#include "kit/TextureAtlas.h"
#include "kit/ToggleButton.h"
#include "kit/Tween.h"

#include <QHash>
#include <QScopedValueRollback>

namespace {
const QString KEY_NAME = QStringLiteral("name");
} // namespace

EditorPhone::EditorPhone(QWidget *parent) : EditorBase(parent) {}

EditorPhone::~EditorPhone() = default;

// Matches the pages under a category to their positions in pageList by node address, then puts a
// finish entry last in both lists. Example: category A with pages 0 and 1, B with none and C with
// page 2 get the first pages 0, 2 and 2; finish becomes category 3 and page 3.
void EditorPhone::buildNavigation()
{
    const Model &m = Model::getInstance();
    catNavData.clear();
    pageNavData = QList<PageNav>(pageList.size());
    QHash<const void *, int> indexOf;
    for (int i = 0; i < pageList.size(); ++i)
        indexOf.insert(pageList[i].internal_object(), i);

    QList<int> catOfPage(pageList.size(), -1);
    int running = 0;
    for (pugi::xml_node cat : lead().node().children("cat")) {
        CatNav c;
        c.name = Xml::nameText(cat, m.lang);
        c.iconName = Xml::childText(cat, "cat_icon_name");
        c.firstPageIndex = -1;
        for (pugi::xml_node page : cat.children("page")) {
            const int index = indexOf.value(page.internal_object(), -1);
            if (index < 0)
                continue;
            if (c.firstPageIndex < 0)
                c.firstPageIndex = index;
            catOfPage[index] = int(catNavData.size());
            running = qMax(running, index + 1);
        }
        // A category without pages leads to the page after those of the categories before it.
        if (c.firstPageIndex < 0)
            c.firstPageIndex = running;
        catNavData.append(c);
    }
    // The index the finish tab gets once it is appended. Without categories it is 0, and the pages
    // all fall to that tab.
    const int finishCat = int(catNavData.size());
    // A page outside every category belongs to the category before it, so its tab has one to show.
    int lastCat = catNavData.isEmpty() ? finishCat : 0;
    for (int i = 0; i < pageList.size(); ++i) {
        if (catOfPage[i] >= 0)
            lastCat = catOfPage[i];
        pageNavData[i] = {Xml::nameText(pageList[i], m.lang).toUpper(),
                          catOfPage[i] >= 0 ? catOfPage[i] : lastCat};
    }
    CatNav finish;
    finish.name = m.text(QStringLiteral("finish"));
    finish.iconName = QStringLiteral("icon_upload_64");
    finish.firstPageIndex = int(pageList.size());
    catNavData.append(finish);
    // Has to be in the list before the loop below: a trailing category without pages has
    // pageList.size() as its first page, which is this entry.
    pageNavData.append({m.text(QStringLiteral("finish")).toUpper(), finishCat});
    // The tab of a category without a name is named for assistive tools by its first page.
    for (CatNav &c : catNavData)
        if (c.name.isEmpty())
            c.name = pageNavData.value(c.firstPageIndex).label;
}

// A category whose icon texture is missing still gets an item, because the tab index is used
// directly as an index into catNavData.
QList<TabBarItem> EditorPhone::catItems() const
{
    const Model &m = Model::getInstance();
    const Theme *t = m.theme;
    QList<TabBarItem> items;
    for (const CatNav &c : catNavData) {
        TabBarItem item;
        if (m.atlas && m.atlas->hasTexture(c.iconName)) {
            const Texture tex = m.atlas->getTexture(c.iconName);
            item.icon = Skin::image(tex, t ? t->COLOR_EDITOR_TAB_TEXT : 0x034266);
            item.selectedIcon = Skin::image(tex, t ? t->COLOR_EDITOR_TAB_TEXT_SELECTED : 0xFFFFFF);
        }
        item.extra.insert(KEY_NAME, c.name);
        items.append(item);
    }
    return items;
}

QList<TabBarItem> EditorPhone::pageItems() const
{
    QList<TabBarItem> items;
    for (const PageNav &p : pageNavData) {
        TabBarItem item;
        item.label = p.label;
        items.append(item);
    }
    return items;
}

void EditorPhone::initialize()
{
    EditorBase::initialize();
    if (!hasOpenLead())
        return;
    const Model &m = Model::getInstance();
    const double s = m.SCALE;
    tabHeight = int(64 * s);
    iconSize = int(52 * s);
    // Fills the lists that catItems() and pageItems() read further down.
    buildNavigation();

    QString title;
    if (m.leads && m.leads->inRange(m.leadSelected()))
        title = m.leads->at(m.leadSelected()).name;
    if (title.isEmpty())
        title = Xml::childText(lead().node(), "name");
    header = new Header(this);
    header->setTitle(title);
    header->setAccessibleName(title);

    catTabs = new TabBar(this);
    catTabs->setGap(-8 * s);
    catTabs->setTabIconPosition(Button::IconPosition::Top);
    catTabs->setTabStyleNames(Theme::TAB_PAGE_FIRST, Theme::TAB_CAT, Theme::TAB_CAT_LAST);
    const int icon = iconSize;
    catTabs->setTabInitializer([icon](ToggleButton *tab, const TabBarItem &item, int) {
        tab->setIconSize(QSizeF(icon, icon));
        // The tab shows only its icon; assistive tools get the category's name.
        tab->setAccessibleName(item.extra.value(KEY_NAME).toString());
    });
    catTabs->setItems(catItems());
    // Connected after setItems(), so a selection made while the tabs are filled does not count as
    // a tap.
    connect(catTabs, &TabBar::changed, this, &EditorPhone::catTabChanged);

    tabStrip = new ScrollContainer(this);
    tabStrip->setOrientation(Qt::Horizontal);
    subTabs = new SubTabBarPhone();
    subTabs->setGap(-8 * s);
    subTabs->setTabStyleNames(Theme::TAB_PAGE_FIRST, Theme::TAB_PAGE, Theme::TAB_PAGE_LAST);
    subTabs->setItems(pageItems());
    tabStrip->setContent(subTabs);
    connect(subTabs, &TabBar::changed, this, &EditorPhone::subTabChanged);

    layoutEditor();
}

FormPage *EditorPhone::createFormPage(const XmlElement &page, int index)
{
    return new FormPagePhone(page, container(), index, validatorLookup(), activePagesUpdater());
}

BasePage *EditorPhone::createEndPage(const XmlElement &endPage)
{
    // The explicit return type keeps the reference that validateLead() returns; a deduced one
    // would copy the list on each call.
    return new FormEndPagePhone(
        container(), [this]() -> const QList<ValidatorResult> & { return validateLead(); }, endPage);
}

void EditorPhone::followPage(int index)
{
    // The page tabs follow the pages; choosing the tab then brings its category along.
    if (subTabs && index >= 0 && index < subTabs->count() && subTabs->selectedIndex() != index)
        subTabs->setSelectedIndex(index);
}

void EditorPhone::subTabChanged(int index)
{
    if (index < 0 || index >= pageNavData.size())
        return;
    // A container already showing or heading for the page is left alone, so a swipe is never taken over.
    if (container() && container()->pageIndex() != index)
        container()->scrollToPage(index, 1.0);
    updateTabBarPosition();
    const int cat = pageNavData[index].catIndex;
    if (catTabs && catTabs->selectedIndex() != cat) {
        // Stops catTabChanged() from jumping to the category's first page. With pages 0 to 2 in
        // one category and 3 to 5 in the next, swiping back from 3 to 2 selects the first category
        // here; unflagged, that would send the user on to page 0. The flag is cleared again below
        // in case the tab bar reported no change.
        skipNextCatTabChange = true;
        catTabs->setSelectedIndex(cat);
        skipNextCatTabChange = false;
    }
}

// Turns a category tap into the selection of a page tab, which then moves the pages through
// subTabChanged(). With nothing scrolling this happens at once; otherwise it waits for the
// container's scroll, or else the strip's, to complete and for another half second.
void EditorPhone::catTabChanged(int index)
{
    if (skipNextCatTabChange) {
        skipNextCatTabChange = false;
        return;
    }
    if (index < 0 || index >= catNavData.size() || !subTabs)
        return;
    const int first = catNavData[index].firstPageIndex;
    // Each accepted tap takes a new number, and a waiting selection runs only if its own is still
    // the latest. Changes skipped above take none, so they do not cancel a waiting tap.
    const int serial = ++m_catSerial;
    auto select = [this, serial, first] {
        // A later category tap wins over one still waiting.
        if (serial == m_catSerial && subTabs)
            subTabs->setSelectedIndex(first);
    };
    auto afterScroll = [this, select] { Tween::delayedCall(this, 0.5, select); };
    if (container() && container()->isScrolling())
        connect(container(), &ScrollContainer::scrollCompleted, this, afterScroll, Qt::SingleShotConnection);
    else if (tabStrip->isScrolling())
        connect(tabStrip, &ScrollContainer::scrollCompleted, this, afterScroll, Qt::SingleShotConnection);
    else
        select();
}

// Example with a screen 400 wide and a strip of 900: a tab centred at 150 scrolls to 0, one at 400
// to 200, and one at 800 to 500, the limit, instead of 600.
void EditorPhone::updateTabBarPosition()
{
    if (!subTabs || !tabStrip || subTabs->selectedIndex() < 0)
        return;
    const int centre = subTabs->activeTabPos() + subTabs->activeTabWidth() / 2;
    const int half = width() / 2;
    subTabs->resize(subTabs->sizeHint());
    if (centre <= half) {
        tabStrip->scrollTo(0, 0.5);
        return;
    }
    const int limit = subTabs->sizeHint().width() - width();
    tabStrip->scrollTo(qMin(centre - half, limit), 0.5);
}

QRect EditorPhone::containerGeometry() const
{
    if (!tabStrip)
        return rect();
    // QRect::bottom() is the last row inside the rectangle, so the container starts one below it.
    const int top = tabStrip->geometry().bottom() + 1;
    return QRect(0, top, width(), qMax(0, height() - top));
}

// Goes from top to bottom, since each row's position comes from the one above, and the container
// comes last because containerGeometry() reads the strip's new place. With a header of 100, a grid
// unit of 20 and tabs of 64, the rows start at 0, 105 and 174, and the pages at 238.
void EditorPhone::layoutEditor()
{
    if (!header)
        return;
    const int w = width();
    const int quarter = Model::getInstance().GRID_UNIT / 4;
    header->setGeometry(0, 0, w, header->sizeHint().height());
    const int catTop = header->geometry().bottom() + 1 + quarter;
    catTabs->setGeometry(0, catTop, w, tabHeight);
    tabStrip->setGeometry(0, catTop + tabHeight + quarter, w, tabHeight);
    if (container())
        container()->setGeometry(containerGeometry());
}

void EditorPhone::resizeEvent(QResizeEvent *event)
{
    // The strip is placed before the base class handles the resize, so containerGeometry() gives
    // current values there. Centring the tab comes last as it depends on the new width.
    layoutEditor();
    EditorBase::resizeEvent(event);
    updateTabBarPosition();
}
