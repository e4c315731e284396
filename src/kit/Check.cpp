/*
 * Lays out a toggle button as a mark with its label on the right, and paints a plain box and tick
 * when neither theme nor icons supply a mark. Size and painting both ask usesFallbackMark(), so
 * the space reserved matches what is drawn.
 */
#include "kit/Check.h"

#include <QPainter>
#include <QPainterPath>

Check::Check(QWidget *parent) : ToggleButton(parent)
{
    setIconPosition(IconPosition::Left);
    setHorizontalAlign(Qt::AlignLeft);
    setGap(8 * Kit::scale());
}

Check::Check(const QString &label, QWidget *parent) : Check(parent)
{
    setLabel(label);
}

bool Check::usesFallbackMark() const
{
    // The current icon is tested too, so an icon set for just one state, such as selected,
    // replaces the drawn mark while that state shows.
    return !isThemed() && defaultIcon().isNone() && currentIcon().isNone();
}

QSizeF Check::currentIconSize() const
{
    if (usesFallbackMark() && iconSize().isEmpty())
        return QSizeF(22, 22) * Kit::scale();
    if (usesFallbackMark())
        return iconSize();
    return ToggleButton::currentIconSize();
}

void Check::paintIcon(QPainter &p, const QRectF &rect, const Skin &icon, qreal alpha)
{
    if (!usesFallbackMark()) {
        ToggleButton::paintIcon(p, rect, icon, alpha);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(p.opacity() * alpha * (isEnabled() ? 1.0 : 0.5) * (isDown() ? 0.5 : 1.0));
    const qreal pen = qMax<qreal>(1, 2 * Kit::scale());
    // A pen is centred on its path. At scale 1 the 22 wide mark has pen 2, so a 20 wide box keeps
    // the whole outline inside rect.
    const QRectF box = rect.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    p.setPen(QPen(QColor(0x80, 0x86, 0x8E), pen));
    p.setBrush(Qt::white);
    p.drawRoundedRect(box, 3 * Kit::scale(), 3 * Kit::scale());
    if (isSelected()) {
        QPainterPath tick;
        tick.moveTo(box.left() + box.width() * 0.22, box.top() + box.height() * 0.52);
        tick.lineTo(box.left() + box.width() * 0.42, box.top() + box.height() * 0.72);
        tick.lineTo(box.left() + box.width() * 0.78, box.top() + box.height() * 0.30);
        p.setPen(QPen(QColor(0x33, 0x33, 0x33), pen * 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    }
    p.restore();
}
