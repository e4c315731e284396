/*
 * Paints one opaque-colour rectangle over the whole widget; the stored size feeds only the size
 * hint and the first resize, never the painting.
 */
#include "kit/Quad.h"

#include "kit/Texture.h"

#include <QPainter>

Quad::Quad(QWidget *parent) : KitBase<QWidget>(parent) {}

Quad::Quad(qreal width, qreal height, quint32 color, QWidget *parent)
    : KitBase<QWidget>(parent), m_color(color), m_size(width, height)
{
    resize(m_size.toSize());
}

void Quad::setColor(quint32 color)
{
    m_color = color;
    update();
}

void Quad::setQuadSize(const QSizeF &size)
{
    // The widget keeps its present size here; updateGeometry() only tells a parent layout that the
    // hint changed.
    m_size = size;
    updateGeometry();
}

void Quad::paintEvent(QPaintEvent *)
{
    const qreal a = Kit::effectiveAlpha(this);
    if (a <= 0)
        return;
    QPainter p(this);
    p.setOpacity(a);
    p.fillRect(rect(), Kit::rgb24(m_color));
}
