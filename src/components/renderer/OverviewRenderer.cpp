/*
 * Draws one lead as a list row: three lines of text on the left, a preview picture at the right
 * edge and an optional divider below. The texts exist twice, in a normal and a selected group with
 * formats of their own, and layoutRow() shows the group that fits the selection. Style values
 * arrive as dynamic properties and pass through applyProperty() to the setters, while records
 * arrive in dataChanged() and pass through applyTexts(). Whatever affects sizes or places ends in
 * layoutRow(), which does nothing until initialize() has made the labels.
 */
#include "components/renderer/OverviewRenderer.h"
#include "utils/FileNames.h"

#include "Model.h"
#include "kit/ImageLoader.h"
#include "kit/KitRender.h"
#include "kit/KitWidget.h"
#include "kit/Label.h"
#include "kit/Quad.h"

#include <QDynamicPropertyChangeEvent>
#include <QPainter>
#include <QUrl>
#include <cmath>

namespace {
// The order of the calls matters: layoutRow() stacks the labels of a group in the order in which
// they were created, so the first one made is the top line.
Label *makeLine(QWidget *group)
{
    auto *l = new Label(group);
    l->ensureInitialized();
    l->setWordWrap(false);
    return l;
}

LeadReference leadOf(const QVariant &data)
{
    return data.value<LeadReference>();
}

// Falls back when the value is no number, infinite or NaN, so a bad style value cannot get into
// the layout sums. Text that reads as a number, such as "12.5", is accepted.
qreal finiteOr(const QVariant &v, qreal fallback)
{
    bool ok = false;
    const qreal d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : fallback;
}
} // namespace

OverviewRenderer::OverviewRenderer(QWidget *parent) : ListItemRenderer(parent) {}

OverviewRenderer::~OverviewRenderer() = default;

QString OverviewRenderer::line1Text(const LeadReference &lead)
{
    return lead.overviewLine1.isEmpty() ? lead.name : lead.overviewLine1;
}

QString OverviewRenderer::line2Text(const LeadReference &lead)
{
    // A lead with the id 17 and no second line of its own shows "ID: 17".
    return lead.overviewLine2.isEmpty() ? QStringLiteral("ID: ") + lead.id : lead.overviewLine2;
}

// Maps several statuses to fewer labels; a status not listed here gives an empty string.
// applyTexts() puts the result into the accessible description, not into one of the lines.
QString OverviewRenderer::statusText(const QString &status)
{
    const Model &m = Model::getInstance();
    if (status == Model::LEAD_STATUS_INCOMPLETE)
        return m.text(QStringLiteral("statusIncomplete"));
    if (status == Model::LEAD_STATUS_LOCAL || status == Model::LEAD_STATUS_XML_VERIFIED)
        return m.text(QStringLiteral("statusValidated"));
    if (status == Model::LEAD_STATUS_VERIFIED)
        return m.text(QStringLiteral("statusVerified"));
    return QString();
}

void OverviewRenderer::initialize()
{
    // Thumbnail first, then the normal and the selected text group; both groups start hidden.
    m_thumb = new ImageLoader(this);
    m_thumb->ensureInitialized();
    m_thumb->setSmoothing(true);
    m_thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The picture's width is known only once it has loaded, and it decides how much room is left
    // for the texts, so the row is laid out again. After a failed load the layout runs too.
    connect(m_thumb, &ImageLoader::complete, this, [this] {
        updateGeometry();
        layoutRow();
    });
    connect(m_thumb, &ImageLoader::ioError, this, [this] { layoutRow(); });

    m_textGroup = new KitWidget(this);
    m_line1 = makeLine(m_textGroup);
    m_line2 = makeLine(m_textGroup);
    m_date = makeLine(m_textGroup);
    m_textGroupSelected = new KitWidget(this);
    m_line1Selected = makeLine(m_textGroupSelected);
    m_line2Selected = makeLine(m_textGroupSelected);
    m_dateSelected = makeLine(m_textGroupSelected);
    for (QWidget *g : {static_cast<QWidget *>(m_textGroup), static_cast<QWidget *>(m_textGroupSelected)}) {
        // Taps on the texts must reach the row itself.
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        g->hide();
    }
    // Formats and the record may have been set before the labels existed, when both calls could
    // not reach them.
    applyFormats();
    applyTexts();
}

void OverviewRenderer::styleChanged()
{
    // The theme sets the style members as properties by name.
    for (const QByteArray &name : dynamicPropertyNames())
        applyProperty(name);
    ListItemRenderer::styleChanged();
}

bool OverviewRenderer::event(QEvent *e)
{
    // A property set after styling takes effect at once through this event. The flag keeps
    // applyProperty() from being entered again while one of its setters is still running.
    if (e->type() == QEvent::DynamicPropertyChange && !m_applyingProperty)
        applyProperty(static_cast<QDynamicPropertyChangeEvent *>(e)->propertyName());
    return ListItemRenderer::event(e);
}

void OverviewRenderer::applyProperty(const QByteArray &name)
{
    const QVariant v = property(name.constData());
    // Removing a dynamic property also sends the event; the value then reads as invalid and the
    // present setting stays.
    if (!v.isValid())
        return;
    m_applyingProperty = true;
    // The names must match those the theme uses; a name not listed is ignored. A padding or gap
    // that is not a finite number keeps the present value.
    if (name == "line1Format")
        setLine1Format(v.value<TextFormat>());
    else if (name == "line1FormatSelected")
        setLine1FormatSelected(v.value<TextFormat>());
    else if (name == "line2Format")
        setLine2Format(v.value<TextFormat>());
    else if (name == "line2FormatSelected")
        setLine2FormatSelected(v.value<TextFormat>());
    else if (name == "dateFormat")
        setDateFormat(v.value<TextFormat>());
    else if (name == "dateFormatSelected")
        setDateFormatSelected(v.value<TextFormat>());
    else if (name == "backgroundSkin")
        setBackgroundSkin(v.value<Skin>());
    else if (name == "selectedBackgroundSkin")
        setSelectedBackgroundSkin(v.value<Skin>());
    else if (name == "borderBottomSkin")
        setBorderBottomSkin(v.value<QWidget *>());
    else if (name == "padding")
        setPadding(finiteOr(v, m_padding));
    else if (name == "gap")
        setGap(finiteOr(v, m_gap));
    m_applyingProperty = false;
}

// Generates the six format setters. An equal format returns early, because applyFormats() goes
// through all the labels and lays the row out again.
#define OVERVIEW_FORMAT_SETTER(fn, member)                                                                   \
    void OverviewRenderer::fn(const TextFormat &f)                                                           \
    {                                                                                                        \
        if (member == f)                                                                                     \
            return;                                                                                          \
        member = f;                                                                                          \
        applyFormats();                                                                                      \
    }
OVERVIEW_FORMAT_SETTER(setLine1Format, m_line1Format)
OVERVIEW_FORMAT_SETTER(setLine1FormatSelected, m_line1FormatSelected)
OVERVIEW_FORMAT_SETTER(setLine2Format, m_line2Format)
OVERVIEW_FORMAT_SETTER(setLine2FormatSelected, m_line2FormatSelected)
OVERVIEW_FORMAT_SETTER(setDateFormat, m_dateFormat)
OVERVIEW_FORMAT_SETTER(setDateFormatSelected, m_dateFormatSelected)
#undef OVERVIEW_FORMAT_SETTER

void OverviewRenderer::setBackgroundSkin(const Skin &skin)
{
    m_backgroundSkin = skin;
    update();
}

void OverviewRenderer::setSelectedBackgroundSkin(const Skin &skin)
{
    m_selectedBackgroundSkin = skin;
    update();
}

void OverviewRenderer::setBorderBottomSkin(QWidget *skin)
{
    if (skin == m_border)
        return;
    // The row owns its divider: the old one is deleted once control is back in the event loop, and
    // the new one becomes a child of the row.
    if (m_border)
        m_border->deleteLater();
    m_border = skin;
    if (m_border) {
        m_border->setParent(this);
        m_border->setAttribute(Qt::WA_TransparentForMouseEvents);
        // The divider belongs behind the thumbnail. Before initialize() there is none, so it goes
        // to the bottom, and children created later are stacked above it.
        if (m_thumb)
            m_border->stackUnder(m_thumb);
        else
            m_border->lower();
        m_border->show();
    }
    // The divider's height is part of the row's height, so the size has to be asked for again.
    updateGeometry();
    layoutRow();
}

void OverviewRenderer::setPadding(qreal padding)
{
    if (padding == m_padding)
        return;
    m_padding = padding;
    updateGeometry();
    layoutRow();
}

void OverviewRenderer::setGap(qreal gap)
{
    if (gap == m_gap)
        return;
    m_gap = gap;
    updateGeometry();
    layoutRow();
}

void OverviewRenderer::applyFormats()
{
    if (!m_line1)
        return;
    m_line1->setTextFormat(m_line1Format);
    m_line1Selected->setTextFormat(m_line1FormatSelected);
    m_line2->setTextFormat(m_line2Format);
    m_line2Selected->setTextFormat(m_line2FormatSelected);
    m_date->setTextFormat(m_dateFormat);
    m_dateSelected->setTextFormat(m_dateFormatSelected);
    // Other formats can mean other line heights, which change the height of the row.
    updateGeometry();
    layoutRow();
}

void OverviewRenderer::dataChanged()
{
    applyTexts();
    ListItemRenderer::dataChanged();
}

void OverviewRenderer::selectionChanged()
{
    // Switches the visible text group; the update() at its end also repaints the background for
    // the new state.
    layoutRow();
    ListItemRenderer::selectionChanged();
}

QUrl OverviewRenderer::previewSource(const QString &previewURL)
{
    // The preview address is copied from the lead document, whose field values a template can preset: only
    // a picture file directly in the image folder is shown, never another file or a network address.
    const QUrl url(previewURL);
    // A bare path without the file scheme does not count as a local file and is refused as well.
    // The empty result makes applyTexts() clear the picture.
    if (previewURL.isEmpty() || !url.isLocalFile())
        return {};
    const QString path = url.toLocalFile();
    if (!FileNames::isInFolder(path, Model::getInstance().imageDirectory))
        return {};
    // Built anew from the path that was checked, so a query or fragment of the address is left
    // behind.
    return QUrl::fromLocalFile(path);
}

void OverviewRenderer::applyTexts()
{
    // Every text is set from the record each time, so a recycled row keeps nothing of its last record.
    const bool hasRecord = data().canConvert<LeadReference>() && data().isValid();
    // Without a record every text stays empty; the test on hasRecord below keeps line2Text() from
    // putting a lone "ID: " on such a row.
    const LeadReference lead = hasRecord ? leadOf(data()) : LeadReference();
    const QString l1 = hasRecord ? line1Text(lead) : QString();
    const QString l2 = hasRecord ? line2Text(lead) : QString();
    const QString date = hasRecord ? lead.createdShort : QString();
    m_statusText = hasRecord ? statusText(lead.status) : QString();
    // Before initialize() only the status and the accessible texts can be set; initialize() calls
    // this method again for the labels.
    if (m_line1) {
        m_line1->setText(l1);
        m_line1Selected->setText(l1);
        m_line2->setText(l2);
        m_line2Selected->setText(l2);
        m_date->setText(date);
        m_dateSelected->setText(date);
        const QUrl preview = hasRecord ? previewSource(lead.previewURL) : QUrl();
        if (!preview.isEmpty())
            m_thumb->setSource(preview);
        else
            m_thumb->clearSource();
    }
    setAccessibleName(hasRecord ? l1 + QStringLiteral(", ") + l2 : QString());
    setAccessibleDescription(hasRecord ? QStringList{date, m_statusText}.join(QStringLiteral(", "))
                                       : QString());
    updateGeometry();
    layoutRow();
}

QString OverviewRenderer::line1() const
{
    return m_line1 ? m_line1->text() : QString();
}

QString OverviewRenderer::line2() const
{
    return m_line2 ? m_line2->text() : QString();
}

QString OverviewRenderer::dateLine() const
{
    return m_date ? m_date->text() : QString();
}

bool OverviewRenderer::hasThumbnail() const
{
    return m_thumb && m_thumb->hasTexture();
}

bool OverviewRenderer::showsSelectedLook() const
{
    // isVisibleTo() tells whether a group would show if the row did, so the answer also holds
    // while the row itself is hidden.
    return m_textGroupSelected && m_textGroupSelected->isVisibleTo(this) && !m_textGroup->isVisibleTo(this);
}

Skin OverviewRenderer::currentBackgroundSkin() const
{
    return isSelected() ? m_selectedBackgroundSkin : m_backgroundSkin;
}

int OverviewRenderer::dividerHeight() const
{
    if (!m_border)
        return 0;
    // A Quad is asked for its own size, because the widget's height is what layoutRow() sets from
    // this result.
    if (const auto *q = qobject_cast<const Quad *>(m_border.data()))
        return qRound(q->quadSize().height());
    return m_border->height();
}

int OverviewRenderer::textGroupHeight() const
{
    if (!m_line1)
        return 0;
    // Three lines have two gaps between them: heights of 20, 16 and 14 with a gap of 4 give 58.
    // Only the normal group is measured, so selecting a row does not change its height.
    return m_line1->sizeHint().height() + m_line2->sizeHint().height() + m_date->sizeHint().height() +
           qRound(2 * m_gap);
}

int OverviewRenderer::heightForWidth(int) const
{
    // The width plays no part because the lines do not wrap. A text group of 58 with padding 10
    // and a divider of 2 gives 58 + 20 + 2 = 80.
    const int pad = qRound(m_padding);
    const int divider = dividerHeight();
    // With a divider the row ends at its bottom; without, after the bottom padding.
    return textGroupHeight() + 2 * pad + divider;
}

QSize OverviewRenderer::sizeHint() const
{
    return QSize(qMax(width(), 1), heightForWidth(width()));
}

void OverviewRenderer::resizeEvent(QResizeEvent *e)
{
    ListItemRenderer::resizeEvent(e);
    layoutRow();
}

void OverviewRenderer::layoutRow()
{
    if (!m_line1)
        return;
    const bool selected = isSelected();
    m_textGroupSelected->setVisible(selected);
    m_textGroup->setVisible(!selected);

    const int W = width();
    const int pad = qRound(m_padding);
    const int gap = qRound(m_gap);
    const int groupH = textGroupHeight();
    const int thumbH = groupH + 2 * pad;
    int thumbW = 0;
    // The picture is as high as the text group with both paddings, and its width follows from its
    // proportions. At a height of 78, a 200 x 100 texture becomes 200 * 78 / 100 = 156 wide. A
    // texture without height gets width 0, which avoids a division by zero.
    if (m_thumb->hasTexture()) {
        const QSizeF src = m_thumb->texture().size();
        if (src.height() > 0)
            thumbW = qRound(src.width() * thumbH / src.height());
        m_thumb->setGeometry(W - thumbW, 0, thumbW, thumbH);
        m_thumb->show();
    } else {
        m_thumb->setGeometry(W, 0, 0, thumbH);
        m_thumb->hide();
    }
    // Only the left padding and the picture come off: a width of 400, padding 10 and a picture of
    // 156 leave 234 for the texts.
    const int groupW = qMax(0, W - pad - thumbW);
    for (KitWidget *g : {m_textGroup, m_textGroupSelected}) {
        g->setGeometry(pad, pad, groupW, groupH);
        const auto lines = g->findChildren<Label *>(QString(), Qt::FindDirectChildrenOnly);
        int y = 0;
        for (Label *l : lines) {
            // Each label keeps its own height, so lines of 20 and 16 with a gap of 4 put the three
            // labels at 0, 24 and 44.
            const int h = l->sizeHint().height();
            l->setGeometry(0, y, groupW, h);
            y += h + gap;
        }
    }
    if (m_border) {
        // The divider starts right below the picture, which has this same height, and is indented
        // by the left padding only.
        const int dy = groupH + 2 * pad;
        m_border->setGeometry(pad, dy, qMax(0, W - pad), dividerHeight());
    }
    update();
}

void OverviewRenderer::paintEvent(QPaintEvent *)
{
    // The row draws its own background; the divider and the texts are children.
    const Skin skin = currentBackgroundSkin();
    if (skin.isNone())
        return;
    QPainter p(this);
    // The background stops where the divider begins, so a divider that is partly transparent does
    // not show it through.
    const int h = qMax(0, height() - dividerHeight());
    Kit::drawSkin(p, QRectF(0, 0, width(), h), skin, Kit::effectiveAlpha(this));
}
