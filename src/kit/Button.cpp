/*
 * Measures, lays out and paints a button whose look depends on its state, and widens its touch
 * area where asked. Setters for looks store a value, then call changedLook() if the size may
 * change or just repaint if it cannot. The current...() methods choose what applies, with disabled
 * ahead of down and down ahead of selected. measureLabel() caches text sizes for contentSize(),
 * which feeds the size hints, and for layoutContent(), which places the parts for painting.
 * hitButton() and the filter on the parent share touchRect(), so both agree on how far the touch
 * area reaches.
 */
#include "kit/Button.h"

#include "kit/StyleRegistry.h"
#include "kit/TextRenderer.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {

// Tells only whether the current theme has a style for this widget, by its lookup key or one of
// its style names. Without a registry the answer is false, and the button may use its fallback
// look.
bool hasStyling(const StyleTarget *t)
{
    const StyleRegistry *reg = StyleRegistry::current();
    if (!reg)
        return false;
    const QString key = t->styleLookupKey();
    if (reg->hasDefault(key))
        return true;
    for (const QString &n : t->styleNames())
        if (reg->hasName(key, n))
            return true;
    return false;
}

} // namespace

Button::Button(QWidget *parent) : KitBase<QAbstractButton>(parent)
{
    m_textFormat.size = 16.0 * Kit::scale();
    m_textFormat.color = 0x333333;
    // Reachable by keyboard, but a tap does not pull the focus away from a text input.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { emit triggered(); });
}

Button::Button(const QString &label, QWidget *parent) : Button(parent)
{
    setLabel(label);
}

Button::~Button() = default;

void Button::changedLook()
{
    // The cache key leaves out the label and its leading, so a change of either has to come
    // through here or stale sizes would be returned.
    m_labelSizes.clear();
    updateGeometry();
    update();
}

void Button::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    // The label names the button for assistive technology unless its owner named it otherwise.
    if (accessibleName().isEmpty() || accessibleName() == m_label)
        setAccessibleName(label);
    // Replaced only after the test above, which needs the old label. A button labelled and named
    // "Save" follows a change to "Send", while one named "Save file" keeps its name.
    m_label = label;
    changedLook();
}

void Button::setDefaultSkin(const Skin &skin)
{
    m_defaultSkin = skin;
    // Even an empty skin counts as set and switches off the fallback in currentSkin().
    m_defaultSkinSet = true;
    update();
}

void Button::setDownSkin(const Skin &skin)
{
    m_downSkin = skin;
    update();
}

void Button::clearDownSkin()
{
    // Without a down skin, the pressed look is the normal or selected skin dimmed by m_downAlpha.
    m_downSkin.reset();
    update();
}

void Button::setDisabledSkin(const Skin &skin)
{
    m_disabledSkin = skin;
    update();
}

void Button::setSelectedSkin(const Skin &skin)
{
    m_selectedSkin = skin;
    update();
}

void Button::setDownAlpha(qreal alpha)
{
    m_downAlpha = alpha;
    update();
}

void Button::setDefaultIcon(const Skin &icon)
{
    m_defaultIcon = icon;
    changedLook();
}

void Button::setIcon(const Texture &texture, std::optional<quint32> tint)
{
    setDefaultIcon(Skin::image(texture, tint));
}

void Button::setDownIcon(const Skin &icon)
{
    m_downIcon = icon;
    changedLook();
}

void Button::setDisabledIcon(const Skin &icon)
{
    m_disabledIcon = icon;
    changedLook();
}

void Button::setSelectedIcon(const Skin &icon)
{
    m_selectedIcon = icon;
    changedLook();
}

void Button::setIconSize(const QSizeF &size)
{
    m_iconSize = size;
    changedLook();
}

void Button::setIconPosition(IconPosition position)
{
    m_iconPosition = position;
    changedLook();
}

void Button::setGap(qreal gap)
{
    m_gap = gap;
    changedLook();
}

// Positive infinity marks a gap that takes up all free room. Size calculations go through
// measuredGap() instead, as an infinite gap would make the size infinite too.
bool Button::hasInfiniteGap() const
{
    return std::isinf(m_gap) && m_gap > 0;
}

void Button::setMinGap(qreal gap)
{
    m_minGap = gap;
    changedLook();
}

qreal Button::measuredGap() const
{
    return hasInfiniteGap() ? m_minGap : m_gap;
}

void Button::setDisabledIconAlpha(qreal alpha)
{
    m_disabledIconAlpha = alpha;
    update();
}

void Button::setPaddings(qreal top, qreal right, qreal bottom, qreal left)
{
    m_padTop = top;
    m_padRight = right;
    m_padBottom = bottom;
    m_padLeft = left;
    changedLook();
}

void Button::setHorizontalAlign(Qt::Alignment align)
{
    // Vertical flags are dropped; with no horizontal flag left, layoutContent() aligns to the
    // left.
    m_hAlign = align & Qt::AlignHorizontal_Mask;
    update();
}

void Button::setVerticalAlign(Qt::Alignment align)
{
    m_vAlign = align & Qt::AlignVertical_Mask;
    update();
}

void Button::setTextFormat(const TextFormat &format)
{
    m_textFormat = format;
    changedLook();
}

void Button::setDownTextFormat(const TextFormat &format)
{
    m_downTextFormat = format;
    changedLook();
}

void Button::setDisabledTextFormat(const TextFormat &format)
{
    m_disabledTextFormat = format;
    changedLook();
}

void Button::setSelectedTextFormat(const TextFormat &format)
{
    m_selectedTextFormat = format;
    changedLook();
}

void Button::setLabelAlpha(qreal alpha)
{
    m_labelAlpha = alpha;
    update();
}

void Button::setDownLabelAlpha(qreal alpha)
{
    m_downLabelAlpha = alpha;
    update();
}

void Button::setDisabledLabelAlpha(qreal alpha)
{
    m_disabledLabelAlpha = alpha;
    update();
}

void Button::setLabelWordWrap(bool on)
{
    m_labelWordWrap = on;
    // Qt layouts ask for heightForWidth() only if the size policy says so, hence the flag follows
    // word wrap.
    QSizePolicy sp = sizePolicy();
    sp.setHeightForWidth(on);
    setSizePolicy(sp);
    changedLook();
}

void Button::setLabelLeading(qreal leading)
{
    m_labelLeading = leading;
    changedLook();
}

void Button::setMinWidth(qreal w)
{
    m_minWidth = w;
    updateGeometry();
}

void Button::setMinHeight(qreal h)
{
    m_minHeight = h;
    updateGeometry();
}

void Button::setMinSize(qreal w, qreal h)
{
    m_minWidth = w;
    m_minHeight = h;
    updateGeometry();
}

void Button::setMinTouchWidth(qreal w)
{
    m_minTouchWidth = w;
    // The touch minimum changes neither size nor look; it only decides whether the parent's events
    // have to be watched.
    watchParent();
}

void Button::setMinTouchHeight(qreal h)
{
    m_minTouchHeight = h;
    watchParent();
}

void Button::setMinTouchSize(qreal w, qreal h)
{
    m_minTouchWidth = w;
    m_minTouchHeight = h;
    watchParent();
}

QRectF Button::touchRect() const
{
    QRectF r(rect());
    // The missing size is split evenly over both sides. A 30x60 button with a touch minimum of
    // 44x44 gets dx = 7 and dy = 0, so it reacts from x = -7 to 37 at its own height; a larger
    // button is never shrunk.
    const qreal dx = qMax<qreal>(0, m_minTouchWidth - r.width()) / 2;
    const qreal dy = qMax<qreal>(0, m_minTouchHeight - r.height()) / 2;
    return r.adjusted(-dx, -dy, dx, dy);
}

Skin Button::fallbackSkin() const
{
    return Skin::color(0xE3E5E8);
}

Skin Button::currentSkin() const
{
    // The fallback is used only if neither the owner nor the theme supplied a look.
    const bool fallback = !m_defaultSkinSet && !m_themed;
    Skin normal = fallback ? fallbackSkin() : m_defaultSkin;
    // The fallback look marks a selected toggle by a darker shade.
    if (fallback && isSelectedState() && normal.kind == Skin::Fill)
        normal.fill = normal.fill.darker(118);
    // A selected skin takes precedence over the darkened fallback and is also the base for the
    // states below.
    const Skin base = (isSelectedState() && m_selectedSkin) ? *m_selectedSkin : normal;
    // Without a disabled skin, a disabled button looks like an enabled one that is not pressed.
    if (!isEnabled())
        return m_disabledSkin ? *m_disabledSkin : base;
    if (isDown()) {
        if (m_downSkin)
            return *m_downSkin;
        Skin s = base;
        // Multiplied, so a skin's own transparency is kept: alpha 0.8 with m_downAlpha 0.5 gives
        // 0.4.
        s.alpha *= m_downAlpha;
        return s;
    }
    return base;
}

Skin Button::currentIcon() const
{
    const Skin base = (isSelectedState() && m_selectedIcon) ? *m_selectedIcon : m_defaultIcon;
    // Unlike the skin, an icon without a variant of its own is dimmed when disabled and left
    // unchanged when pressed.
    if (!isEnabled()) {
        if (m_disabledIcon)
            return *m_disabledIcon;
        Skin s = base;
        s.alpha *= m_disabledIconAlpha;
        return s;
    }
    if (isDown() && m_downIcon)
        return *m_downIcon;
    return base;
}

TextFormat Button::currentTextFormat() const
{
    const TextFormat base =
        (isSelectedState() && m_selectedTextFormat) ? *m_selectedTextFormat : m_textFormat;
    if (!isEnabled())
        return m_disabledTextFormat ? *m_disabledTextFormat : base;
    if (isDown() && m_downTextFormat)
        return *m_downTextFormat;
    return base;
}

qreal Button::currentLabelAlpha() const
{
    // value_or() falls back only if no alpha was set, so an explicit 0 does hide the label in that
    // state.
    if (!isEnabled())
        return m_disabledLabelAlpha.value_or(m_labelAlpha);
    if (isDown())
        return m_downLabelAlpha.value_or(m_labelAlpha);
    return m_labelAlpha;
}

QSizeF Button::currentIconSize() const
{
    const Skin icon = currentIcon();
    if (icon.isNone())
        return {};
    // An explicit size wins over the artwork's own. Icons other than images have no natural size,
    // so without setIconSize() they take no room and are not painted.
    if (!m_iconSize.isEmpty())
        return m_iconSize;
    if (icon.kind == Skin::Image)
        return icon.texture.scaledSize();
    return {};
}

QSizeF Button::measureLabel(qreal maxWidth) const
{
    if (m_label.isEmpty())
        return {};
    // Layouts ask for size hints often; text layout is the costly part.
    const TextFormat f = currentTextFormat();
    // The width matters only when wrapping, otherwise -1 stands in for it. It is rounded to
    // quarter pixels: 100.05 and 100.1 both give 400 and share an entry, while 100.2 gives 401.
    const size_t key = qHashMulti(0, f.family, f.size, f.weight, f.italic,
                                  m_labelWordWrap && maxWidth >= 0 ? qRound(maxWidth * 4) : -1);
    auto hit = m_labelSizes.constFind(key);
    if (hit != m_labelSizes.constEnd())
        return *hit;
    const QSizeF size = TextRenderer::measurePlain(m_label, f, maxWidth, m_labelWordWrap, m_labelLeading);
    // Keeps the cache small when a wrapping label is resized through many widths: it is emptied as
    // a whole once it holds more than 32 sizes, then refilled on demand.
    if (m_labelSizes.size() > 32)
        m_labelSizes.clear();
    m_labelSizes.insert(key, size);
    return size;
}

// The gap counts only when both icon and label are present. With a 24x24 icon, a 60x20 label and a
// gap of 8, an icon on the left gives 92x24 and one on top gives 60x52.
QSizeF Button::contentSize(qreal labelMaxWidth) const
{
    const QSizeF is = currentIconSize();
    const QSizeF ls = measureLabel(labelMaxWidth);
    const bool both = !is.isEmpty() && !ls.isEmpty();
    const qreal gap = both ? measuredGap() : 0;
    if (m_iconPosition == IconPosition::Left || m_iconPosition == IconPosition::Right)
        return QSizeF(is.width() + gap + ls.width(), qMax(is.height(), ls.height()));
    return QSizeF(qMax(is.width(), ls.width()), is.height() + gap + ls.height());
}

// Treats icon, gap and label as one block: the block is measured, aligned within the paddings, and
// then the parts are placed inside it. The sums must match contentSize(), or the size hints would
// not fit what is painted.
Button::Layout Button::layoutContent(const QRectF &bounds) const
{
    Layout out;
    out.skin = bounds;
    const QRectF inner = bounds.adjusted(m_padLeft, m_padTop, -m_padRight, -m_padBottom);
    const QSizeF is = currentIconSize();
    const bool horizontal = m_iconPosition == IconPosition::Left || m_iconPosition == IconPosition::Right;
    const bool hasIcon = !is.isEmpty();
    // A negative limit means unlimited. A wrapping label gets what the icon leaves beside it: 100
    // inside the paddings, less an icon of 24 and a gap of 8, leaves 68.
    qreal labelMax = -1;
    if (m_labelWordWrap) {
        labelMax = inner.width();
        if (horizontal && hasIcon)
            labelMax -= is.width() + measuredGap();
        labelMax = qMax<qreal>(0, labelMax);
    }
    const QSizeF ls = measureLabel(labelMax);
    const bool both = hasIcon && !ls.isEmpty();
    qreal gap = both ? measuredGap() : 0;
    QSizeF block = horizontal ? QSizeF(is.width() + gap + ls.width(), qMax(is.height(), ls.height()))
                              : QSizeF(qMax(is.width(), ls.width()), is.height() + gap + ls.height());
    if (both && hasInfiniteGap()) {
        // The block fills the room along the icon's axis; the gap takes what the parts leave.
        if (horizontal) {
            // With 200 to fill, an icon of 24 and a label of 60, the gap grows to 116. With only
            // 80 the rest would be -4, so the minimum gap stays and the block overflows.
            gap = qMax(gap, inner.width() - is.width() - ls.width());
            block.setWidth(is.width() + gap + ls.width());
        } else {
            gap = qMax(gap, inner.height() - is.height() - ls.height());
            block.setHeight(is.height() + gap + ls.height());
        }
    }
    // Left and top are the defaults when no other flag is set. A block too large for the room
    // overflows away from the edge it is aligned to, or on both sides when centred.
    qreal bx = inner.left();
    if (m_hAlign & Qt::AlignRight)
        bx = inner.right() - block.width();
    else if (m_hAlign & Qt::AlignHCenter)
        bx = inner.left() + (inner.width() - block.width()) / 2;
    qreal by = inner.top();
    if (m_vAlign & Qt::AlignBottom)
        by = inner.bottom() - block.height();
    else if (m_vAlign & Qt::AlignVCenter)
        by = inner.top() + (inner.height() - block.height()) / 2;
    const QRectF b(bx, by, block.width(), block.height());

    // Cross-axis placement inside the block follows the button's alignment.
    auto crossX = [&](qreal w) {
        if (m_hAlign & Qt::AlignRight)
            return b.right() - w;
        if (m_hAlign & Qt::AlignHCenter)
            return b.left() + (b.width() - w) / 2;
        return b.left();
    };
    auto crossY = [&](qreal h) {
        if (m_vAlign & Qt::AlignBottom)
            return b.bottom() - h;
        if (m_vAlign & Qt::AlignVCenter)
            return b.top() + (b.height() - h) / 2;
        return b.top();
    };
    QRectF icon, label;
    // Along the icon's axis the parts follow each other from the block's left or top edge; the
    // helpers above place them on the other axis.
    switch (m_iconPosition) {
    case IconPosition::Left:
        icon = QRectF(b.left(), crossY(is.height()), is.width(), is.height());
        label = QRectF(b.left() + is.width() + gap, crossY(ls.height()), ls.width(), ls.height());
        break;
    case IconPosition::Right:
        label = QRectF(b.left(), crossY(ls.height()), ls.width(), ls.height());
        icon = QRectF(b.left() + ls.width() + gap, crossY(is.height()), is.width(), is.height());
        break;
    case IconPosition::Top:
        icon = QRectF(crossX(is.width()), b.top(), is.width(), is.height());
        label = QRectF(crossX(ls.width()), b.top() + is.height() + gap, ls.width(), ls.height());
        break;
    case IconPosition::Bottom:
        label = QRectF(crossX(ls.width()), b.top(), ls.width(), ls.height());
        icon = QRectF(crossX(is.width()), b.top() + ls.height() + gap, is.width(), is.height());
        break;
    }
    // Icons are drawn on whole pixels so thin artwork stays sharp.
    out.icon =
        hasIcon ? QRectF(std::round(icon.x()), std::round(icon.y()), icon.width(), icon.height()) : QRectF();
    // The label gets at least the width limit it was measured with, so that drawing has the same
    // room for wrapping as measuring had.
    if (m_labelWordWrap && horizontal)
        label.setWidth(qMax(label.width(), labelMax));
    // An empty rect tells paintEvent() to skip the label.
    out.label = ls.isEmpty() ? QRectF() : label;
    return out;
}

QSize Button::sizeHint() const
{
    // Measured without a width limit, so a wrapping label asks for its unwrapped width. Fractions
    // are rounded up, 91.2 to 92, so that the content is not cut off.
    const QSizeF c = contentSize(-1);
    const qreal w = qMax(m_minWidth, c.width() + m_padLeft + m_padRight);
    const qreal h = qMax(m_minHeight, c.height() + m_padTop + m_padBottom);
    return QSize(qMax(0, qCeil(w)), qMax(0, qCeil(h)));
}

QSize Button::minimumSizeHint() const
{
    // Owners may size a button below its content (the label then overflows its paddings).
    return QSize(qCeil(m_minWidth), qCeil(m_minHeight));
}

int Button::heightForWidth(int width) const
{
    const bool horizontal = m_iconPosition == IconPosition::Left || m_iconPosition == IconPosition::Right;
    const QSizeF is = currentIconSize();
    // The label width is derived as in layoutContent() and has to stay in step with it. At width
    // 200 with side paddings of 10, an icon of 24 and a gap of 8, the label wraps at 148; an icon
    // above or below takes nothing from it.
    qreal labelMax = width - m_padLeft - m_padRight;
    if (horizontal && !is.isEmpty())
        labelMax -= is.width() + measuredGap();
    const QSizeF c = contentSize(qMax<qreal>(0, labelMax));
    return qMax(0, qCeil(qMax(m_minHeight, c.height() + m_padTop + m_padBottom)));
}

void Button::styleChanged()
{
    // Looked up once per style change and kept, so painting does not search the registry.
    m_themed = hasStyling(this);
    changedLook();
}

void Button::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal alpha = Kit::effectiveAlpha(this);
    if (alpha <= 0)
        return;
    const Layout l = layoutContent(QRectF(rect()));
    // Painted from back to front: the skin first, then the icon, then the label.
    paintSkin(p, l.skin, currentSkin(), alpha);
    if (!l.icon.isEmpty())
        paintIcon(p, l.icon, currentIcon(), alpha);
    if (!l.label.isEmpty())
        paintLabel(p, l.label, alpha * currentLabelAlpha());
}

void Button::paintSkin(QPainter &p, const QRectF &rect, const Skin &skin, qreal alpha)
{
    Kit::drawSkin(p, rect, skin, alpha);
}

void Button::paintIcon(QPainter &p, const QRectF &rect, const Skin &icon, qreal alpha)
{
    Kit::drawSkin(p, rect, icon, alpha);
}

void Button::paintLabel(QPainter &p, const QRectF &rect, qreal alpha)
{
    p.save();
    // Multiplied with the painter's opacity instead of replacing it; save() and restore() keep the
    // change to the label.
    p.setOpacity(p.opacity() * alpha);
    // The rect is already placed vertically by layoutContent(), so the text starts at its top
    // whatever the button's vertical alignment.
    TextRenderer::drawPlain(p, rect, m_label, currentTextFormat(), m_hAlign | Qt::AlignTop, m_labelWordWrap,
                            m_labelLeading);
    p.restore();
}

// QAbstractButton asks this on press and while the pointer moves, so a finger sliding into the
// enlarged margin keeps the button down.
bool Button::hitButton(const QPoint &pos) const
{
    return touchRect().contains(QPointF(pos));
}

void Button::watchParent()
{
    // The parent is filtered only while a touch minimum is set; setting both back to 0 removes the
    // filter.
    QWidget *want = (m_minTouchWidth > 0 || m_minTouchHeight > 0) ? parentWidget() : nullptr;
    if (want == m_watchedParent)
        return;
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    m_watchedParent = want;
    if (m_watchedParent)
        m_watchedParent->installEventFilter(this);
}

bool Button::event(QEvent *e)
{
    if (e->type() == QEvent::ParentChange) {
        // The filter has to leave the old parent explicitly. A touch being captured is given up
        // too, since its remaining events would come from that parent.
        if (m_watchedParent)
            m_watchedParent->removeEventFilter(this);
        m_watchedParent = nullptr;
        m_capturing = false;
        watchParent();
    }
    return KitBase<QAbstractButton>::event(e);
}

bool Button::eventFilter(QObject *watched, QEvent *e)
{
    // A touch area larger than the button: presses that reach the parent (because nothing else under them
    // took them) inside that area are handed to the button, and so is the rest of that touch.
    if (watched != m_watchedParent)
        return KitBase<QAbstractButton>::eventFilter(watched, e);
    const QEvent::Type t = e->type();
    if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease &&
        t != QEvent::MouseButtonDblClick)
        return false;
    // An event the button ignores propagates back to the parent; that one is the parent's.
    if (m_forwarding)
        return false;
    auto *me = static_cast<QMouseEvent *>(e);
    // The parent's event carries the parent's coordinates, while touchRect() and the forwarded
    // event use the button's own.
    const QPointF local = mapFromParent(me->position());
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) {
        // Only the margin around the button is taken over, as a press within its own rect is
        // delivered to it directly. With the 30 wide button above, x = -5 is captured and x = 12
        // is not.
        if (me->button() != Qt::LeftButton || !isVisible() || !isEnabled() || !touchRect().contains(local) ||
            rect().contains(local.toPoint()))
            return false;
        m_capturing = true;
    } else if (!m_capturing) {
        // Moves and releases of a touch that did not start in the margin stay with the parent.
        return false;
    }
    // The release ends the capture but is still forwarded, because the button needs it to click.
    if (t == QEvent::MouseButtonRelease)
        m_capturing = false;
    // A double click is passed on as a press, so the second of two quick taps presses the button
    // as well.
    QMouseEvent forwarded(t == QEvent::MouseButtonDblClick ? QEvent::MouseButtonPress : t, local,
                          me->scenePosition(), me->globalPosition(), me->button(), me->buttons(),
                          me->modifiers(), me->pointingDevice());
    m_forwarding = true;
    QCoreApplication::sendEvent(this, &forwarded);
    m_forwarding = false;
    // Consumed even if the button ignored it, so the parent does not act on the same touch.
    return true;
}

void Button::changeEvent(QEvent *e)
{
    KitBase<QAbstractButton>::changeEvent(e);
    // The disabled icon and text format can differ in size from the normal ones, so a repaint
    // alone would not be enough.
    if (e->type() == QEvent::EnabledChange)
        changedLook();
}
