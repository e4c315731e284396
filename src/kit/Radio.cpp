/*
 * Adapts the check box to radio behaviour: a tap can only select, and the fallback mark is round.
 * Styled icons still go through Check::paintIcon().
 */
#include "kit/Radio.h"

#include <QPainter>

Radio::Radio(QWidget *parent) : Check(parent) {}

Radio::Radio(const QString &label, QWidget *parent) : Radio(parent)
{
    setLabel(label);
}

void Radio::nextCheckState()
{
    // Tapping a radio that is already checked changes nothing, so a tap cannot leave it
    // unselected.
    if (isToggle() && !isChecked())
        setChecked(true);
}

void Radio::paintIcon(QPainter &p, const QRectF &rect, const Skin &icon, qreal alpha)
{
    if (!usesFallbackMark()) {
        Check::paintIcon(p, rect, icon, alpha);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(p.opacity() * alpha * (isEnabled() ? 1.0 : 0.5) * (isDown() ? 0.5 : 1.0));
    const qreal pen = qMax<qreal>(1, 2 * Kit::scale());
    // The pen is centred on the outline, so half its width is taken off each side to keep the ring
    // inside rect.
    const QRectF ring = rect.adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    p.setPen(QPen(QColor(0x80, 0x86, 0x8E), pen));
    p.setBrush(Qt::white);
    p.drawEllipse(ring);
    if (isSelected()) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x33, 0x33, 0x33));
        // For a rect 20 wide the inset is 5.6, which leaves a dot 8.8 wide.
        const qreal inset = rect.width() * 0.28;
        p.drawEllipse(rect.adjusted(inset, inset, -inset, -inset));
    }
    p.restore();
}
