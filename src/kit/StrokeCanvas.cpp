#include "kit/StrokeCanvas.h"

#include "kit/Texture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>

namespace {

QPen strokePen(const StrokeCanvas::Stroke &s)
{
    return QPen(Kit::rgb24(s.color), s.thickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

StrokeCanvas::StrokeCanvas(QWidget *parent) : KitBase<QWidget>(parent)
{
    m_thickness = 6 * Kit::scale();
    setAttribute(Qt::WA_StaticContents);
}

StrokeCanvas::~StrokeCanvas() = default;

QPainterPath StrokeCanvas::shape() const
{
    QPainterPath all;
    for (const Stroke &s : m_strokes) {
        QPainterPathStroker stroker(strokePen(s));
        all.addPath(stroker.createStroke(s.path));
    }
    return all;
}

void StrokeCanvas::clear()
{
    if (m_strokes.isEmpty() && !m_drawing)
        return;
    m_strokes.clear();
    m_drawing = false;
    update();
    emit strokesChanged();
}

void StrokeCanvas::paintEvent(QPaintEvent *)
{
    if (m_strokes.isEmpty())
        return;
    const qreal a = Kit::effectiveAlpha(this);
    if (a <= 0)
        return;
    QPainter p(this);
    p.setOpacity(a);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(rect());
    for (const Stroke &s : std::as_const(m_strokes)) {
        p.setPen(strokePen(s));
        p.setBrush(Qt::NoBrush);
        if (s.path.elementCount() == 1) {
            // A tap: a round dot of the line's thickness.
            p.setPen(Qt::NoPen);
            p.setBrush(Kit::rgb24(s.color));
            p.drawEllipse(s.path.currentPosition(), s.thickness / 2, s.thickness / 2);
        } else {
            p.drawPath(s.path);
        }
    }
}

void StrokeCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (m_drawing)
        finishStroke();
    Stroke s;
    s.color = m_color;
    s.thickness = m_thickness;
    s.path.moveTo(event->position());
    m_strokes.append(s);
    m_drawing = true;
    m_moved = false;
    update();
    emit strokeStarted();
    emit strokesChanged();
}

void StrokeCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_drawing || m_strokes.isEmpty())
        return;
    Stroke &s = m_strokes.last();
    const QPointF from = s.path.currentPosition();
    const QPointF to = event->position();
    if (from == to)
        return;
    s.path.lineTo(to);
    m_moved = true;
    const qreal pad = s.thickness / 2 + 2;
    update(QRectF(from, to).normalized().adjusted(-pad, -pad, pad, pad).toAlignedRect());
    emit strokesChanged();
}

void StrokeCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_drawing) {
        event->ignore();
        return;
    }
    const QPointF p = event->position();
    if (!m_strokes.isEmpty() && m_strokes.last().path.currentPosition() != p) {
        m_strokes.last().path.lineTo(p);
        update();
        emit strokesChanged();
    }
    finishStroke();
}

void StrokeCanvas::finishStroke()
{
    m_drawing = false;
    emit strokeFinished();
}
