/*
 * Lays out a lead list beside a detail panel and fills that panel from the selected lead's XML.
 * The base class drives it: its initialize calls buildLayout once, then updateData, and later
 * selection changes call updateData followed by selectionShown. updateData writes six fixed header
 * labels and rebuilds the variable field labels in col3, while updateImages rebuilds the
 * thumbnails in col4. Thumbnails wait until the first show transition has ended, which
 * m_thumbnailsShown records. Both rebuilds throw away the old widgets first, so nothing of the
 * previous lead stays on screen.
 */
#include "screens/Overview.h"

#include "Model.h"
#include "Theme.h"
#include "components/FieldLabel.h"
#include "components/renderer/OverviewRenderer.h"
#include "kit/Button.h"
#include "kit/Header.h"
#include "kit/HorizontalLayout.h"
#include "kit/ImageLoader.h"
#include "kit/LayoutGroup.h"
#include "kit/List.h"
#include "kit/Quad.h"
#include "kit/ScrollContainer.h"
#include "kit/VerticalLayout.h"
#include "utils/FileNames.h"
#include "utils/XmlUtil.h"

#include <QFileInfo>
#include <QUrl>

namespace {
constexpr double LIST_SHARE = 0.33;
constexpr double PANEL_PADDING = 64;
constexpr double PANEL_GAP = 64;
constexpr double ROW_GAP = 32;
constexpr double COLUMN_GAP = 20;
constexpr double DIVIDER_HEIGHT = 2;
constexpr double BORDER_WIDTH = 2;
// The divider between the two rows keeps this colour whatever the colour table says.
constexpr quint32 DIVIDER_COLOR = 0xEFF0F3;

// A blank line: neither text nor "-".
const QString BLANK = QStringLiteral(" ");
} // namespace

Overview::Overview(QWidget *parent) : OverviewBase(parent) {}

Overview::~Overview() = default;

// Adds a column that shares the row's width through stretch factor 1, so two columns of one row
// get equal weight. The row must already carry a KitLayout, because the cast is unchecked; makeRow
// in buildLayout installs one.
LayoutGroup *Overview::column(LayoutGroup *row)
{
    auto *col = new LayoutGroup(row);
    auto *layout = new VerticalLayout(col);
    layout->setGap(COLUMN_GAP * model.SCALE);
    layout->setHorizontalAlign(KitLayout::HorizontalAlign::Justify);
    static_cast<KitLayout *>(row->layout())->addWidget(col, 1);
    return col;
}

// Makes one header label whose caption is the upper-cased text of nameKey. The caption is fixed
// here; updateData later changes the value alone.
FieldLabel *Overview::headerLabel(LayoutGroup *col, const QString &nameKey)
{
    auto *label = new FieldLabel(Theme::FIELD_LABEL_VALUE_BOLD, col);
    label->setFieldName(model.text(nameKey).toUpper());
    // Built at once with no value, so that every later empty value shows as "-".
    label->setFieldValue(QString());
    label->ensureInitialized();
    col->layout()->addWidget(label);
    return label;
}

// Runs after the base class has made the header buttons, listHeader and list, which it places, and
// before the first updateData, which needs the six labels and col3 made here.
void Overview::buildLayout()
{
    const double s = model.SCALE;
    listHeader->setRightItems({optionsButton, newButton});

    contentHeader = new Header(this);
    contentHeader->setAccessibleName(model.text(QStringLiteral("overview")));
    contentHeader->setRightItems({editButton, uploadButton, deleteButton});

    listBorder = new Quad(this);
    // Without a loaded theme the border falls back to the colour of the row divider.
    listBorder->setColor(model.theme ? model.theme->COLOR_OVERVIEW_LIST_BORDER : DIVIDER_COLOR);

    content = new ScrollContainer(this);
    auto *panel = new LayoutGroup;
    auto *panelLayout = new VerticalLayout(panel);
    panelLayout->setPadding(PANEL_PADDING * s);
    panelLayout->setGap(PANEL_GAP * s);
    panelLayout->setHorizontalAlign(KitLayout::HorizontalAlign::Justify);
    // Top alignment lets two columns of different height start at the same upper edge. The lambda
    // captures by reference and is used inside this method alone.
    auto makeRow = [&] {
        auto *row = new LayoutGroup(panel);
        auto *layout = new HorizontalLayout(row);
        layout->setGap(ROW_GAP * s);
        layout->setVerticalAlign(KitLayout::VerticalAlign::Top);
        return row;
    };
    row1 = makeRow();
    // Width 0 is just a starting value: the panel layout justifies its children and so stretches
    // the divider across.
    auto *divider = new Quad(0, DIVIDER_HEIGHT * s, DIVIDER_COLOR, panel);
    row2 = makeRow();
    panelLayout->addWidget(row1);
    panelLayout->addWidget(divider);
    panelLayout->addWidget(row2);

    col1 = column(row1);
    col2 = column(row1);
    col3 = column(row2);
    col4 = column(row2);
    leadName = headerLabel(col1, QStringLiteral("name"));
    leadDate = headerLabel(col1, QStringLiteral("created"));
    leadID = headerLabel(col1, QStringLiteral("id"));
    leadSheet = headerLabel(col2, QStringLiteral("template"));
    leadUser = headerLabel(col2, QStringLiteral("user"));
    leadStatus = headerLabel(col2, QStringLiteral("status"));
    content->setContent(panel);
    // A resize that came before contentHeader existed was ignored by draw, so the widgets are
    // placed here for the current size.
    draw();
}

void Overview::resizeEvent(QResizeEvent *event)
{
    OverviewBase::resizeEvent(event);
    draw();
}

// Places the five top-level widgets by hand. At a width of 1024 the list gets qRound(337.92) = 338
// pixels and the panel the remaining 686; taking the panel as the difference leaves no gap or
// overlap from rounding.
void Overview::draw()
{
    // Resize events can arrive before initialize has built the headers; there is nothing to place
    // yet.
    if (!listHeader || !contentHeader)
        return;
    const double s = model.SCALE;
    const int w = width();
    const int h = height();
    const int listWidth = qRound(w * LIST_SHARE);
    const int panelWidth = w - listWidth;
    // Both headers take the height of the taller one, so the list and the panel start on the same
    // line.
    const int headerHeight = qMax(listHeader->sizeHint().height(), contentHeader->sizeHint().height());
    listHeader->setGeometry(0, 0, listWidth, headerHeight);
    // On a window lower than the header the height is held at 0 instead of going negative.
    list->setGeometry(0, headerHeight, listWidth, qMax(0, h - headerHeight));
    contentHeader->setGeometry(listWidth, 0, panelWidth, headerHeight);
    content->setGeometry(listWidth, headerHeight, panelWidth, qMax(0, h - headerHeight));
    // The border lies over the left edge of the content and takes no width from it. At least one
    // pixel is kept: at a scale of 0.2 the width 0.4 would round to 0 and the line would vanish.
    listBorder->setGeometry(listWidth, headerHeight, qMax(1, qRound(BORDER_WIDTH * s)),
                            qMax(0, h - headerHeight));
    // content was created after the border and would otherwise cover it.
    listBorder->raise();
}

// A dropdown stores the index of its chosen entry, which is turned into that entry's text in the
// given language; other types return their stored value unchanged. A null string means that
// nothing was chosen or the index lies past the last entry.
QString Overview::overviewFieldValue(pugi::xml_node field, const QString &lang)
{
    if (Xml::childText(field, "type") == QLatin1String("Dropdown")) {
        // A value that is no whole number counts as 0, the unchosen first entry.
        const int chosen = Xml::childText(field, "value").toInt();
        if (chosen <= 0)
            return QString();
        // The options hold entries of several languages in one sequence, so i counts just those of
        // lang. With entries de, en, de, en, a value of 1 and lang "en", the first en entry is
        // number 0 and the second, number 1, is returned.
        int i = 0;
        for (const pugi::xml_node &entry : Xml::descendants(field.child("options"), "lang")) {
            if (Xml::attr(entry, "lang") != lang)
                continue;
            if (i == chosen)
                return Xml::attr(entry, "value");
            ++i;
        }
        return QString();
    }
    return Xml::childText(field, "value");
}

// Refills the panel from the current lead, or empties it when no lead is selected. The base
// version runs last to set the lead buttons, so an override that skipped it would leave them in
// the state of the previous lead.
void Overview::updateData()
{
    // The labels leave the layout and are hidden at once, because deleteLater frees them only when
    // control is back in the event loop. Until then they would still take up room beside the new
    // ones.
    for (const QPointer<FieldLabel> &label : std::as_const(m_fieldLabels)) {
        if (label) {
            col3->layout()->removeWidget(label);
            label->hide();
            label->deleteLater();
        }
    }
    m_fieldLabels.clear();

    const pugi::xml_node root = hasSelectedLead() ? model.currentLead.node() : pugi::xml_node();
    if (root) {
        leadName->setFieldValue(Xml::childText(root, "name"));
        leadDate->setFieldValue(Xml::childText(root, "createdShort"));
        leadID->setFieldValue(Xml::childText(root, "id"));
        leadSheet->setFieldValue(Xml::childText(root, "sheetName"));
        leadUser->setFieldValue(Xml::childText(root, "editor"));
        // A status without a text shows an empty line, never the text of the lead shown before.
        const QString status = OverviewRenderer::statusText(selectedStatus());
        leadStatus->setFieldValue(status.isEmpty() ? QString() : status);

        for (const pugi::xml_node &field : Xml::descendants(root, "field")) {
            // A field is listed only when its "overview" child is exactly "1"; a missing child or
            // another value leaves it out.
            if (Xml::childText(field, "overview") != QLatin1String("1"))
                continue;
            auto *label = new FieldLabel(Theme::FIELD_LABEL_VALUE, col3);
            label->setFieldName(Xml::nameText(field, model.lang).toUpper());
            // An unanswered field keeps its label, so the user sees that it exists; a dropdown at
            // index 0, for example, yields a null string and gets the blank line.
            const QString value = overviewFieldValue(field, model.lang);
            label->setFieldValue(value.isEmpty() ? BLANK : value);
            label->setAccessibleName(Xml::nameText(field, model.lang));
            col3->layout()->addWidget(label);
            label->show();
            m_fieldLabels.append(label);
        }
    } else {
        for (FieldLabel *label : {leadName, leadDate, leadID, leadSheet, leadUser, leadStatus})
            label->setFieldValue(QStringLiteral(""));
    }
    OverviewBase::updateData();
}

// Rebuilds the thumbnails from the fields of type "card". The old images go first, so a selection
// without a lead ends with an empty column.
void Overview::updateImages()
{
    for (const QPointer<ImageLoader> &image : std::as_const(m_thumbnails)) {
        if (image) {
            col4->layout()->removeWidget(image);
            image->hide();
            image->deleteLater();
        }
    }
    m_thumbnails.clear();
    const pugi::xml_node root = hasSelectedLead() ? model.currentLead.node() : pugi::xml_node();
    if (!root)
        return;
    for (const pugi::xml_node &field : Xml::descendants(root, "field")) {
        if (Xml::childText(field, "type") != QLatin1String("card"))
            continue;
        const QString name = Xml::childText(field, "thumbFileName");
        if (name.isEmpty())
            continue;
        // Only a bare file name inside the images folder; anything else counts as a missing file.
        const QString path = FileNames::pathInFolder(model.imageDirectory, name);
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        auto *image = new ImageLoader(col4);
        image->setSmoothing(true);
        image->setAccessibleName(Xml::nameText(field, model.lang));
        image->setSource(QUrl::fromLocalFile(path));
        col4->layout()->addWidget(image);
        image->show();
        m_thumbnails.append(image);
        // A file that cannot be read is left out; the others stay.
        connect(image, &ImageLoader::ioError, this, [this, image] {
            col4->layout()->removeWidget(image);
            image->hide();
            m_thumbnails.removeAll(image);
            image->deleteLater();
        });
    }
}

// While the first transition is still running the images are skipped; shownCompletely then loads
// those of the lead selected at that time.
void Overview::selectionShown()
{
    if (m_thumbnailsShown)
        updateImages();
}

void Overview::shownCompletely()
{
    // Set before the rebuild and not reset afterwards, so from here on each selection change
    // reloads the images.
    m_thumbnailsShown = true;
    updateImages();
}

// Skips labels that were destroyed elsewhere. The pointers are borrowed: the next updateData
// schedules these labels for deletion.
QList<FieldLabel *> Overview::fieldLabels() const
{
    QList<FieldLabel *> out;
    for (const QPointer<FieldLabel> &l : m_fieldLabels)
        if (l)
            out.append(l);
    return out;
}

// Like fieldLabels, returns borrowed pointers, which last until the next updateImages or until an
// image fails to load.
QList<ImageLoader *> Overview::thumbnails() const
{
    QList<ImageLoader *> out;
    for (const QPointer<ImageLoader> &i : m_thumbnails)
        if (i)
            out.append(i);
    return out;
}
