/*
 * Builds the look of one list row: it turns the row's item into a label, an icon and an accessory,
 * measures and arranges them, and paints them over the skin for the row's state. New data or a
 * changed field or function goes through refreshContent(), which stores the resolved texts and
 * icons and then asks for a new layout and repaint through changedLayout(). computeGeometry() is
 * the shared core: size hints, height for width, the rectangle getters and painting all call it,
 * so what is measured and what is drawn agree. It keeps no cache and reads the stored content,
 * formats and settings afresh on each call. The free functions at the top do its arithmetic on
 * plain sizes and rectangles.
 */
#include "kit/DefaultListItemRenderer.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMetaProperty>
#include <QPainter>
#include <cmath>

namespace {

using Position = DefaultListItemRenderer::Position;

// One measured piece of the row, or a group of two. While `on` is false the size means nothing and
// must not be added up; compose() and split() test `on` first.
struct Part
{
    bool on = false;
    QSizeF size;
};

bool isHorizontal(Position p)
{
    return p == Position::Left || p == Position::Right;
}

// An infinite gap cannot take part in size sums, so it counts as the minimum gap there. split() is
// what turns it into real distance.
qreal effectiveGap(qreal gap, qreal minGap)
{
    return std::isinf(gap) ? minGap : gap;
}

// The size of `b` placed at `pos` of `a`.
Part compose(const Part &a, const Part &b, Position pos, qreal gap, qreal minGap)
{
    // A missing part takes its gap with it, so a label without an icon is not indented. With both
    // parts off the result is off too, which lets a group be nested like a single part.
    if (!a.on)
        return b;
    if (!b.on)
        return a;
    // Sizes add up along the axis of `pos`, and the larger one counts across it. A 100x20 label
    // with a 24x24 icon at the left and a gap of 8 gives 132x24.
    const qreal g = effectiveGap(gap, minGap);
    Part r;
    r.on = true;
    if (isHorizontal(pos))
        r.size = QSizeF(a.size.width() + g + b.size.width(), qMax(a.size.height(), b.size.height()));
    else
        r.size = QSizeF(qMax(a.size.width(), b.size.width()), a.size.height() + g + b.size.height());
    return r;
}

// Splits `area` into the areas of `a` and of `b` (at `pos` of `a`). An infinite gap pushes `b` to the edge of
// the area and leaves the rest to `a`; otherwise both keep their sizes and are aligned together.
void split(const QRectF &area, const Part &a, const Part &b, Position pos, qreal gap, qreal minGap, qreal hf,
           qreal vf, QRectF &areaA, QRectF &areaB)
{
    // With one part absent the other gets the whole area, even with an infinite gap. The absent
    // part's rectangle is left untouched, so callers must not use it.
    if (!b.on) {
        areaA = area;
        return;
    }
    if (!a.on) {
        areaB = area;
        return;
    }
    const bool fill = std::isinf(gap);
    const qreal g = effectiveGap(gap, minGap);
    const qreal aw = a.size.width(), ah = a.size.height(), bw = b.size.width(), bh = b.size.height();
    if (isHorizontal(pos)) {
        if (fill) {
            // `a` gets what remains after `b` and the minimum gap: in an area 300 wide with `b` 24
            // and a minimum gap of 8, that is 268. The rest never goes negative, so a narrow row
            // gives `a` an empty area, not an inverted one.
            const qreal rest = qMax(0.0, area.width() - bw - g);
            if (pos == Position::Right) {
                areaB = QRectF(area.right() - bw, area.top(), bw, area.height());
                areaA = QRectF(area.left(), area.top(), rest, area.height());
            } else {
                areaB = QRectF(area.left(), area.top(), bw, area.height());
                areaA = QRectF(area.left() + bw + g, area.top(), rest, area.height());
            }
        } else {
            // Both parts move as one block, and the factor shares out the free space. With 300
            // available, parts of 100 and 24 and a gap of 8, centring starts the block at (300 -
            // 132) * 0.5 = 84; with `b` at the left, `a` then starts at 84 + 24 + 8 = 116. Each
            // area keeps the full height, so place() can still align each part vertically on its
            // own.
            const qreal x0 = area.left() + (area.width() - (aw + g + bw)) * hf;
            if (pos == Position::Right) {
                areaA = QRectF(x0, area.top(), aw, area.height());
                areaB = QRectF(x0 + aw + g, area.top(), bw, area.height());
            } else {
                areaB = QRectF(x0, area.top(), bw, area.height());
                areaA = QRectF(x0 + bw + g, area.top(), aw, area.height());
            }
        }
    } else {
        if (fill) {
            const qreal rest = qMax(0.0, area.height() - bh - g);
            if (pos == Position::Bottom) {
                areaB = QRectF(area.left(), area.bottom() - bh, area.width(), bh);
                areaA = QRectF(area.left(), area.top(), area.width(), rest);
            } else {
                areaB = QRectF(area.left(), area.top(), area.width(), bh);
                areaA = QRectF(area.left(), area.top() + bh + g, area.width(), rest);
            }
        } else {
            // The same block alignment along the vertical axis, where the vertical factor decides
            // and each part keeps the full width.
            const qreal y0 = area.top() + (area.height() - (ah + g + bh)) * vf;
            if (pos == Position::Bottom) {
                areaA = QRectF(area.left(), y0, area.width(), ah);
                areaB = QRectF(area.left(), y0 + ah + g, area.width(), bh);
            } else {
                areaB = QRectF(area.left(), y0, area.width(), bh);
                areaA = QRectF(area.left(), y0 + bh + g, area.width(), ah);
            }
        }
    }
}

// Aligns `size` inside `area`: factor 0 puts it at the left or top, 0.5 in the middle, 1 at the
// right or bottom. With `clampWidth` a part that is too wide is cut to the area, which suits text
// that can be elided. Height is never cut, so a part that is too tall sticks out according to
// `vf`.
QRectF place(const QRectF &area, QSizeF size, qreal hf, qreal vf, bool clampWidth)
{
    if (clampWidth && size.width() > area.width())
        size.setWidth(qMax(0.0, area.width()));
    return QRectF(area.left() + (area.width() - size.width()) * hf,
                  area.top() + (area.height() - size.height()) * vf, size.width(), size.height());
}

// Gives the share of free space that goes to the left of the content. Flags other than centre and
// right, or none at all, count as left.
qreal hFactor(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter)
        return 0.5;
    if (a & Qt::AlignRight)
        return 1.0;
    return 0.0;
}

qreal vFactor(Qt::Alignment a)
{
    if (a & Qt::AlignVCenter)
        return 0.5;
    if (a & Qt::AlignBottom)
        return 1.0;
    return 0.0;
}

// Measures text in whole units, rounded up so that a fraction of a pixel does not make a fitting
// text look too wide. A negative `maxWidth` means no limit, and wrapping needs a limit to have an
// effect.
QSizeF textSize(const QString &text, const TextFormat &format, qreal maxWidth, bool wrap)
{
    const QFontMetricsF fm(format.font());
    if (wrap && maxWidth >= 0) {
        // The width is at least 1 so that wrapping always has a valid rectangle. A single word
        // longer than the limit is not broken and may come back wider than `maxWidth`; place()
        // cuts that later.
        const QRectF r = fm.boundingRect(QRectF(0, 0, qMax(1.0, maxWidth), 1e6), Qt::TextWordWrap, text);
        return QSizeF(std::ceil(r.width()), std::ceil(r.height()));
    }
    const QRectF r = fm.boundingRect(QRectF(0, 0, 1e6, 1e6), 0, text);
    QSizeF s(std::ceil(r.width()), std::ceil(r.height()));
    // Without wrapping only the width is limited. The height stays that of the full text, since
    // painting elides it.
    if (maxWidth >= 0)
        s.setWidth(qMin(s.width(), qMax(0.0, maxWidth)));
    return s;
}

// Rounds position and size separately, so an icon of whole size keeps that size wherever it lands:
// x 10.4 with width 24 becomes 10 and 24.
QRectF snapped(const QRectF &r)
{
    return QRectF(qRound(r.x()), qRound(r.y()), qRound(r.width()), qRound(r.height()));
}

} // namespace

// Sets the fields directly because there is no content to lay out yet. The scale is read once
// here; later changes of it do not reach these metrics.
DefaultListItemRenderer::DefaultListItemRenderer(QWidget *parent) : ListItemRenderer(parent)
{
    // Fallback metrics; a styling replaces what it names.
    const qreal s = Kit::scale();
    m_padTop = m_padBottom = 8 * s;
    m_padLeft = m_padRight = 16 * s;
    m_gap = m_accessoryGap = 8 * s;
    m_minHeight = 44 * s;
}

DefaultListItemRenderer::~DefaultListItemRenderer() = default;

QVariant DefaultListItemRenderer::itemField(const QVariant &item, const QString &field)
{
    // An empty field name means that no field was configured, so the result is invalid and the
    // caller goes on to its fallback.
    if (field.isEmpty() || !item.isValid())
        return {};
    const QMetaType type = item.metaType();
    // The exact type is compared, so other map types with string keys are not looked into.
    if (type == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap m = item.toMap();
        return m.contains(field) ? m.value(field) : QVariant();
    }
    if (type == QMetaType::fromType<QVariantHash>()) {
        const QVariantHash h = item.toHash();
        return h.contains(field) ? h.value(field) : QVariant();
    }
    if (type.flags() & QMetaType::PointerToQObject) {
        // A null object pointer yields an invalid value. For a live object, property() finds
        // dynamic properties as well as declared ones and is invalid for unknown names.
        if (QObject *o = item.value<QObject *>()) {
            const QVariant v = o->property(field.toUtf8().constData());
            return v;
        }
        return {};
    }
    // Gadgets are plain values without dynamic properties, so the field must be declared with
    // Q_PROPERTY. It is read straight from the variant's storage.
    if (type.flags() & QMetaType::IsGadget) {
        if (const QMetaObject *mo = type.metaObject()) {
            const int i = mo->indexOfProperty(field.toUtf8().constData());
            if (i >= 0)
                return mo->property(i).readOnGadget(item.constData());
        }
    }
    return {};
}

// ---- content ---------------------------------------------------------------------------------------------

Skin DefaultListItemRenderer::iconFromValue(const QVariant &v) const
{
    if (!v.isValid())
        return {};
    if (v.metaType() == QMetaType::fromType<Skin>())
        return v.value<Skin>();
    // A Texture or a pixmap is wrapped as an image skin, so the rest of the class handles one type
    // only. Values of other types count as no icon.
    if (v.metaType() == QMetaType::fromType<Texture>())
        return Skin::image(v.value<Texture>());
    if (v.metaType() == QMetaType::fromType<QPixmap>()) {
        Texture t;
        t.pixmap = v.value<QPixmap>();
        return Skin::image(t);
    }
    return {};
}

// Resolves all texts and icons from the current item and stores them, so painting and measuring
// never call the user's functions. It has to run again whenever the item, a field or a function
// changes.
void DefaultListItemRenderer::refreshContent()
{
    const QVariant item = data();
    // A set function replaces the field entirely. It is not called for an invalid item, so it need
    // not handle one.
    if (m_labelFn) {
        m_label = item.isValid() ? m_labelFn(item) : QString();
    } else {
        // A field the item has wins even if its text is empty. Otherwise an item that converts to
        // a string is shown itself, so the number 42 gives "42"; anything else clears the label,
        // so a reused row keeps no old text.
        const QVariant v = itemField(item, m_labelField);
        if (v.isValid())
            m_label = v.toString();
        else if (item.isValid() && item.canConvert<QString>())
            m_label = item.toString();
        else
            m_label.clear();
    }
    // The accessory has no fallback to the item itself, as that would repeat the label.
    if (m_accessoryLabelFn)
        m_accessoryLabel = item.isValid() ? m_accessoryLabelFn(item) : QString();
    else
        m_accessoryLabel = itemField(item, m_accessoryLabelField).toString();
    // When the function or field gives no icon, m_itemIcon is none and currentIcon() falls back to
    // the row's own icon.
    m_itemIcon =
        m_iconFn ? (item.isValid() ? m_iconFn(item) : Skin()) : iconFromValue(itemField(item, m_iconField));
    m_itemAccessoryIcon = m_accessoryIconFn ? (item.isValid() ? m_accessoryIconFn(item) : Skin())
                                            : iconFromValue(itemField(item, m_accessoryIconField));
    // Screen readers get both texts as one name, such as "Wi-Fi, On".
    setAccessibleName(m_accessoryLabel.isEmpty() ? m_label
                                                 : m_label + QStringLiteral(", ") + m_accessoryLabel);
    changedLayout();
}

void DefaultListItemRenderer::dataChanged()
{
    refreshContent();
}

void DefaultListItemRenderer::styleChanged()
{
    refreshContent();
}

void DefaultListItemRenderer::changeEvent(QEvent *e)
{
    ListItemRenderer::changeEvent(e);
    // Skin, text formats and fading all depend on the enabled state, so the row has to be drawn
    // again.
    if (e->type() == QEvent::EnabledChange)
        update();
}

// For changes that can alter the size. updateGeometry() makes a surrounding layout ask for the
// size hint again, and update() is needed as well because the row may keep its size while its
// content moves.
void DefaultListItemRenderer::changedLayout()
{
    updateGeometry();
    update();
}

// Stored but without effect while a label function is set; the function must be cleared for the
// field to count.
void DefaultListItemRenderer::setLabelField(const QString &field)
{
    m_labelField = field;
    refreshContent();
}

// Passing an empty function goes back to the field.
void DefaultListItemRenderer::setLabelFunction(LabelFunction fn)
{
    m_labelFn = std::move(fn);
    refreshContent();
}

void DefaultListItemRenderer::setAccessoryLabelField(const QString &field)
{
    m_accessoryLabelField = field;
    refreshContent();
}

void DefaultListItemRenderer::setAccessoryLabelFunction(LabelFunction fn)
{
    m_accessoryLabelFn = std::move(fn);
    refreshContent();
}

void DefaultListItemRenderer::setIconField(const QString &field)
{
    m_iconField = field;
    refreshContent();
}

void DefaultListItemRenderer::setIconFunction(IconFunction fn)
{
    m_iconFn = std::move(fn);
    refreshContent();
}

void DefaultListItemRenderer::setAccessoryIconField(const QString &field)
{
    m_accessoryIconField = field;
    refreshContent();
}

void DefaultListItemRenderer::setAccessoryIconFunction(IconFunction fn)
{
    m_accessoryIconFn = std::move(fn);
    refreshContent();
}

// Measuring and painting both have to use this choice, not the stored icons directly, or the space
// reserved would not match the icon drawn.
Skin DefaultListItemRenderer::currentIcon() const
{
    return m_itemIcon.isNone() ? m_icon : m_itemIcon;
}

Skin DefaultListItemRenderer::currentAccessoryIcon() const
{
    return m_itemAccessoryIcon.isNone() ? m_accessoryIcon : m_itemAccessoryIcon;
}

void DefaultListItemRenderer::setIcon(const Skin &icon)
{
    m_icon = icon;
    changedLayout();
}

void DefaultListItemRenderer::setAccessoryIcon(const Skin &icon)
{
    m_accessoryIcon = icon;
    changedLayout();
}

void DefaultListItemRenderer::setIconSize(const QSizeF &size)
{
    m_iconSize = size;
    changedLayout();
}

void DefaultListItemRenderer::setAccessoryIconSize(const QSizeF &size)
{
    m_accessoryIconSize = size;
    changedLayout();
}

// An empty result means that the icon is not shown. An explicit size wins and also makes skins
// without a texture visible; without one, only image skins have a size of their own.
QSizeF DefaultListItemRenderer::iconDrawSize(const Skin &icon, const QSizeF &size) const
{
    if (icon.isNone())
        return {};
    if (!size.isEmpty())
        return size;
    if (icon.kind == Skin::Image)
        return icon.texture.scaledSize();
    return {};
}

// ---- skins and formats -----------------------------------------------------------------------------------

void DefaultListItemRenderer::setDefaultSkin(const Skin &skin)
{
    // Setting any one skin turns the whole fallback look off, including its pressed and selected
    // colours. The default skin needs no flag of its own, since it is the last choice anyway.
    m_skinsSet = true;
    m_defaultSkin = skin;
    update();
}

void DefaultListItemRenderer::setDownSkin(const Skin &skin)
{
    // The extra flag tells a state skin that was set from one never given, so an intentionally
    // empty skin is still honoured.
    m_skinsSet = true;
    m_downSkin = skin;
    m_hasDownSkin = true;
    update();
}

void DefaultListItemRenderer::setSelectedSkin(const Skin &skin)
{
    m_skinsSet = true;
    m_selectedSkin = skin;
    m_hasSelectedSkin = true;
    update();
}

void DefaultListItemRenderer::setDisabledSkin(const Skin &skin)
{
    m_skinsSet = true;
    m_disabledSkin = skin;
    m_hasDisabledSkin = true;
    update();
}

Skin DefaultListItemRenderer::currentSkin() const
{
    if (!m_skinsSet) {
        // Fallback look: no background, a light grey while pressed, a light blue while selected.
        if (isSelected())
            return Skin::color(0xDCE6F2);
        if (isDown() && isEnabled())
            return Skin::color(0xE6E6E6);
        return {};
    }
    // The first state that holds and has a skin wins: disabled, selected, then pressed. A disabled
    // and selected row without a disabled skin therefore shows the selected one.
    if (!isEnabled() && m_hasDisabledSkin)
        return m_disabledSkin;
    if (isSelected() && m_hasSelectedSkin)
        return m_selectedSkin;
    if (isDown() && isEnabled() && m_hasDownSkin)
        return m_downSkin;
    return m_defaultSkin;
}

void DefaultListItemRenderer::setTextFormat(const TextFormat &format)
{
    m_format = format;
    changedLayout();
}

void DefaultListItemRenderer::setSelectedTextFormat(const TextFormat &format)
{
    m_selectedFormat = format;
    changedLayout();
}

void DefaultListItemRenderer::setDisabledTextFormat(const TextFormat &format)
{
    m_disabledFormat = format;
    changedLayout();
}

void DefaultListItemRenderer::setAccessoryTextFormat(const TextFormat &format)
{
    m_accessoryFormat = format;
    changedLayout();
}

void DefaultListItemRenderer::setAccessorySelectedTextFormat(const TextFormat &format)
{
    m_accessorySelectedFormat = format;
    changedLayout();
}

void DefaultListItemRenderer::setAccessoryDisabledTextFormat(const TextFormat &format)
{
    m_accessoryDisabledFormat = format;
    changedLayout();
}

// Follows the same order as currentSkin(), with no format for the pressed state. The fallback at
// the end applies only when no matching format was set.
TextFormat DefaultListItemRenderer::currentTextFormat() const
{
    if (!isEnabled() && m_disabledFormat)
        return *m_disabledFormat;
    if (isSelected() && m_selectedFormat)
        return *m_selectedFormat;
    if (m_format)
        return *m_format;
    return TextFormat(QString(), 18 * Kit::scale(), 0x333333);
}

// Chosen from the accessory's formats alone; formats set for the label do not carry over.
TextFormat DefaultListItemRenderer::currentAccessoryTextFormat() const
{
    if (!isEnabled() && m_accessoryDisabledFormat)
        return *m_accessoryDisabledFormat;
    if (isSelected() && m_accessorySelectedFormat)
        return *m_accessorySelectedFormat;
    if (m_accessoryFormat)
        return *m_accessoryFormat;
    return TextFormat(QString(), 14 * Kit::scale(), 0x777777);
}

void DefaultListItemRenderer::setWordWrap(bool wrap)
{
    m_wordWrap = wrap;
    changedLayout();
}

// ---- layout settings -------------------------------------------------------------------------------------

void DefaultListItemRenderer::setIconPosition(Position position)
{
    m_iconPosition = position;
    changedLayout();
}

void DefaultListItemRenderer::setAccessoryPosition(Position position)
{
    m_accessoryPosition = position;
    changedLayout();
}

void DefaultListItemRenderer::setLayoutOrder(LayoutOrder order)
{
    m_layoutOrder = order;
    changedLayout();
}

void DefaultListItemRenderer::setGap(qreal gap)
{
    // INFINITE_GAP is a valid value here. Sizes are then computed with the minimum gap, and the
    // extra distance appears only when the row is arranged.
    m_gap = gap;
    changedLayout();
}

void DefaultListItemRenderer::setMinGap(qreal gap)
{
    m_minGap = gap;
    changedLayout();
}

void DefaultListItemRenderer::setAccessoryGap(qreal gap)
{
    m_accessoryGap = gap;
    changedLayout();
}

void DefaultListItemRenderer::setMinAccessoryGap(qreal gap)
{
    m_minAccessoryGap = gap;
    changedLayout();
}

void DefaultListItemRenderer::setHorizontalAlign(Qt::Alignment align)
{
    // The mask drops vertical flags, so Qt::AlignCenter leaves only Qt::AlignHCenter. Alignment
    // moves the content without changing its size, so a repaint is enough.
    m_hAlign = align & Qt::AlignHorizontal_Mask;
    update();
}

void DefaultListItemRenderer::setVerticalAlign(Qt::Alignment align)
{
    m_vAlign = align & Qt::AlignVertical_Mask;
    update();
}

void DefaultListItemRenderer::setPadding(qreal all)
{
    setPaddings(all, all, all, all);
}

// The order is clockwise from the top. The other padding setters all end here, so a single place
// triggers the new layout.
void DefaultListItemRenderer::setPaddings(qreal top, qreal right, qreal bottom, qreal left)
{
    m_padTop = top;
    m_padRight = right;
    m_padBottom = bottom;
    m_padLeft = left;
    changedLayout();
}

void DefaultListItemRenderer::setPaddingTop(qreal v)
{
    setPaddings(v, m_padRight, m_padBottom, m_padLeft);
}
void DefaultListItemRenderer::setPaddingRight(qreal v)
{
    setPaddings(m_padTop, v, m_padBottom, m_padLeft);
}
void DefaultListItemRenderer::setPaddingBottom(qreal v)
{
    setPaddings(m_padTop, m_padRight, v, m_padLeft);
}
void DefaultListItemRenderer::setPaddingLeft(qreal v)
{
    setPaddings(m_padTop, m_padRight, m_padBottom, v);
}

void DefaultListItemRenderer::setMinWidth(qreal w)
{
    // Counts in the size hint and in the height for a width. minimumSizeHint() stays zero, so a
    // parent can still make the row smaller.
    m_minWidth = w;
    changedLayout();
}

void DefaultListItemRenderer::setMinHeight(qreal h)
{
    m_minHeight = h;
    changedLayout();
}

void DefaultListItemRenderer::setMinTouchWidth(qreal w)
{
    m_minTouchWidth = w;
    changedLayout();
}

void DefaultListItemRenderer::setMinTouchHeight(qreal h)
{
    m_minTouchHeight = h;
    changedLayout();
}

// ---- geometry --------------------------------------------------------------------------------------------

DefaultListItemRenderer::Geometry DefaultListItemRenderer::computeGeometry(qreal width, qreal height) const
{
    // Works in two passes. First the parts are measured and composed from the inside out, which
    // gives the row's size; then the available area is split from the outside in, and each part is
    // placed in its share. Both passes must use the same grouping, gaps and positions, or parts
    // would overlap.
    Geometry g;
    // -1 is passed on as "no limit" to textSize(). A width smaller than the paddings gives 0
    // instead, which is a real limit.
    const qreal contentWidth = width >= 0 ? qMax(0.0, width - m_padLeft - m_padRight) : -1;

    Part icon, accessory, label;
    const Skin ic = currentIcon();
    const QSizeF icSize = iconDrawSize(ic, m_iconSize);
    icon.on = !icSize.isEmpty();
    icon.size = icSize;

    const Skin acc = currentAccessoryIcon();
    const QSizeF accSize = iconDrawSize(acc, m_accessoryIconSize);
    // An accessory icon takes precedence, and the accessory text shows only without one.
    if (!accSize.isEmpty()) {
        accessory.on = true;
        accessory.size = accSize;
    } else if (!m_accessoryLabel.isEmpty()) {
        accessory.on = true;
        // The accessory is measured before the label and may take the whole content width, so the
        // label is what gives way when space is short.
        accessory.size = textSize(m_accessoryLabel, currentAccessoryTextFormat(), contentWidth, false);
    }

    label.on = !m_label.isEmpty();
    if (label.on) {
        qreal maxLabel = contentWidth;
        // Only parts beside the label take width from it. In a row 300 wide with paddings of 16,
        // 268 remain; an icon of 24 and an accessory of 40, each with a gap of 8, leave 268 - 32 -
        // 48 = 188.
        if (maxLabel >= 0) {
            if (icon.on && isHorizontal(m_iconPosition))
                maxLabel -= icon.size.width() + effectiveGap(m_gap, m_minGap);
            if (accessory.on && isHorizontal(m_accessoryPosition))
                maxLabel -= accessory.size.width() + effectiveGap(m_accessoryGap, m_minAccessoryGap);
            maxLabel = qMax(0.0, maxLabel);
        }
        label.size = textSize(m_label, currentTextFormat(), maxLabel, m_wordWrap);
    }

    Part inner, outer;
    const bool iconFirst = m_layoutOrder == LayoutOrder::LabelIconAccessory;
    if (iconFirst) {
        inner = compose(label, icon, m_iconPosition, m_gap, m_minGap);
        outer = compose(inner, accessory, m_accessoryPosition, m_accessoryGap, m_minAccessoryGap);
    } else {
        inner = compose(label, accessory, m_accessoryPosition, m_accessoryGap, m_minAccessoryGap);
        outer = compose(inner, icon, m_iconPosition, m_gap, m_minGap);
    }
    // The minimums apply to the whole row with its paddings, not to the content: a 20 high label
    // with paddings of 8 makes 36, which a minimum of 44 raises to 44.
    QSizeF size = outer.size + QSizeF(m_padLeft + m_padRight, m_padTop + m_padBottom);
    size = size.expandedTo(QSizeF(qMax(m_minWidth, m_minTouchWidth), qMax(m_minHeight, m_minTouchHeight)));
    g.size = size;

    // Arrange within the row's rectangle when it has one, else within the natural size.
    const qreal w = width >= 0 ? width : size.width();
    // For a negative height the computed one is used, so the parts are arranged in the height the
    // row asks for.
    const qreal h = height >= 0 ? height : size.height();
    const QRectF area(m_padLeft, m_padTop, qMax(0.0, w - m_padLeft - m_padRight),
                      qMax(0.0, h - m_padTop - m_padBottom));
    const qreal hf = hFactor(m_hAlign), vf = vFactor(m_vAlign);
    QRectF innerArea, outerB, areaLabel, innerB;
    if (iconFirst)
        split(area, inner, accessory, m_accessoryPosition, m_accessoryGap, m_minAccessoryGap, hf, vf,
              innerArea, outerB);
    else
        split(area, inner, icon, m_iconPosition, m_gap, m_minGap, hf, vf, innerArea, outerB);
    // The inner group is split within its own share only. With a finite outer gap that share is
    // just the group's composed size, so an infinite inner gap finds no free space to fill; it
    // spreads when the outer part is absent or has an infinite gap too.
    if (iconFirst)
        split(innerArea, label, icon, m_iconPosition, m_gap, m_minGap, hf, vf, areaLabel, innerB);
    else
        split(innerArea, label, accessory, m_accessoryPosition, m_accessoryGap, m_minAccessoryGap, hf, vf,
              areaLabel, innerB);
    // Translates inner and outer back to icon and accessory, since the layout order decides which
    // is which.
    const QRectF iconArea = iconFirst ? innerB : outerB;
    const QRectF accessoryArea = iconFirst ? outerB : innerB;

    g.hasLabel = label.on;
    g.hasIcon = icon.on;
    g.hasAccessory = accessory.on;
    if (label.on)
        g.label = place(areaLabel, label.size, hf, vf, true);
    // Icons land on whole pixels to stay sharp and are not narrowed, as that would distort them.
    if (icon.on)
        g.icon = snapped(place(iconArea, icon.size, hf, vf, false));
    // Only an accessory text may be cut to its area, because painting can elide it; an accessory
    // icon keeps its size.
    if (accessory.on)
        g.accessory = place(accessoryArea, accessory.size, hf, vf, accSize.isEmpty());
    return g;
}

// Rounded up, since rounding down could cut off the last fraction of a text.
QSize DefaultListItemRenderer::sizeHint() const
{
    const QSizeF s = computeGeometry(-1, -1).size;
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
}

QSize DefaultListItemRenderer::minimumSizeHint() const
{
    // Lets layouts shrink the row below its hint; the label is then elided or wrapped to what is
    // left.
    return QSize(0, 0);
}

int DefaultListItemRenderer::heightForWidth(int width) const
{
    // The width limits the label, so with word wrap a narrower row gives more lines and a larger
    // height.
    return int(std::ceil(computeGeometry(width, -1).size.height()));
}

QRectF DefaultListItemRenderer::labelRect() const
{
    return computeGeometry(width(), height()).label;
}
QRectF DefaultListItemRenderer::iconRect() const
{
    return computeGeometry(width(), height()).icon;
}
QRectF DefaultListItemRenderer::accessoryRect() const
{
    return computeGeometry(width(), height()).accessory;
}

// ---- painting --------------------------------------------------------------------------------------------

void DefaultListItemRenderer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal alpha = Kit::effectiveAlpha(this);
    // The background gets the plain alpha, so a disabled row fades its content but not its skin.
    Kit::drawSkin(p, backgroundRect(), currentSkin(), alpha);
    const Geometry g = computeGeometry(width(), height());
    // Without a disabled format of their own, disabled rows show their normal look faded.
    const qreal contentAlpha = (!isEnabled() && !m_disabledFormat) ? alpha * 0.5 : alpha;
    // `contentAlpha` depends on the label's disabled format alone, and the same value applies to
    // the icon and the accessory.
    if (g.hasIcon)
        Kit::drawSkin(p, g.icon, currentIcon(), contentAlpha);
    p.setOpacity(contentAlpha);
    const int hAlign = int(m_hAlign);
    if (g.hasLabel) {
        const TextFormat f = currentTextFormat();
        p.setFont(f.font());
        p.setPen(f.qcolor());
        // The rectangle is already placed vertically and as high as the wrapped text, so the lines
        // start at its top.
        if (m_wordWrap) {
            p.drawText(g.label, Qt::TextWordWrap | hAlign | Qt::AlignTop, m_label);
        } else {
            // The half unit of slack keeps rounding differences from eliding a text that just
            // fits.
            const QFontMetricsF fm(p.font());
            p.drawText(g.label, hAlign | Qt::AlignVCenter,
                       fm.elidedText(m_label, Qt::ElideRight, g.label.width() + 0.5));
        }
    }
    if (g.hasAccessory) {
        const Skin acc = currentAccessoryIcon();
        // Has to be the same test as in computeGeometry(), which sized this rectangle for either
        // an icon or a text.
        if (!iconDrawSize(acc, m_accessoryIconSize).isEmpty()) {
            // The fade goes in through the alpha argument, so the opacity set for the label text
            // is reset first.
            p.setOpacity(1.0);
            Kit::drawSkin(p, snapped(g.accessory), acc, contentAlpha);
        } else {
            const TextFormat f = currentAccessoryTextFormat();
            p.setFont(f.font());
            p.setPen(f.qcolor());
            const QFontMetricsF fm(p.font());
            p.drawText(g.accessory, hAlign | Qt::AlignVCenter,
                       fm.elidedText(m_accessoryLabel, Qt::ElideRight, g.accessory.width() + 0.5));
        }
    }
}
