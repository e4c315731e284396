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
    // Moves without a button must reach the canvas too: they tell that the release went elsewhere.
    setMouseTracking(true);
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
    const bool wasDrawing = m_drawing;
    m_strokes.clear();
    m_drawing = false;
    update();
    emit strokesChanged();
    // Whoever waits for the stroke's end (a scroll lock) gets it.
    if (wasDrawing)
        emit strokeFinished();
}

void StrokeCanvas::endStroke()
{
    if (m_drawing)
        finishStroke();
}

bool StrokeCanvas::event(QEvent *e)
{
    switch (e->type()) {
    case QEvent::TouchCancel:
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        endStroke();
        break;
    case QEvent::EnabledChange:
        if (!isEnabled())
            endStroke();
        break;
    default:
        break;
    }
    return KitBase<QWidget>::event(e);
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
    if (!(event->buttons() & Qt::LeftButton)) {
        // The release went elsewhere: the stroke is over.
        finishStroke();
        return;
    }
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
    // The release ends the stroke where the last move took it: a release sent to cancel the press lies far
    // away and must not draw a line there.
    finishStroke();
}

void StrokeCanvas::finishStroke()
{
    m_drawing = false;
    emit strokeFinished();
}
