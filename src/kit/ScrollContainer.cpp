/*
 * Scrolls one content widget by moving it within the container. An application-wide event filter
 * watches the left button, picks one container for each drag and drives it through beginDrag(),
 * dragBy() and endDrag(). Drags, wheel steps and tweens all reach setScrollPositionInternal(),
 * which clamps the position, moves the content and reports the change. m_serial rises when a
 * scroll starts or is stopped, so completion callbacks of an earlier scroll lapse. Layout requests
 * from the content lead back to a new measurement.
 */
#include "kit/ScrollContainer.h"

#include "kit/KitWidget.h"
#include "kit/Tween.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

// Follows every press, move and release of the left button in the application and hands a drag to the
// scroll container it belongs to. One instance serves all containers: a press inside nested containers
// must go to exactly one of them, chosen by the direction of the movement (the direction lock).
class ScrollDragTracker : public QObject
{
public:
    // The application owns the tracker. The guarded pointer turns null when the application goes,
    // so a later one would get a new tracker; without an application the result is null.
    static ScrollDragTracker *instance()
    {
        static QPointer<ScrollDragTracker> tracker;
        if (!tracker && qApp) {
            tracker = new ScrollDragTracker(qApp);
            qApp->installEventFilter(tracker);
        }
        return tracker;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // The release made by cancelPress() passes through this same filter; handled as a real
        // one, it would reset the drag that is just starting.
        if (m_sending)
            return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            return press(watched, static_cast<QMouseEvent *>(e));
        case QEvent::MouseMove:
            return move(static_cast<QMouseEvent *>(e));
        case QEvent::MouseButtonRelease:
            return release(static_cast<QMouseEvent *>(e));
        default:
            return false;
        }
    }

private:
    using QObject::QObject;
    // Pressed waits for the threshold and Dragging has a container. Rejected means that no
    // container could take the direction; it lasts until the release or the next press, so later
    // movement cannot start a drag.
    enum State
    {
        Idle,
        Pressed,
        Dragging,
        Rejected
    };
    struct Sample
    {
        quint64 time;
        QPointF pos;
    };

    // Records the press but lets it through, so the control under the pointer works normally
    // unless a drag starts.
    bool press(QObject *watched, QMouseEvent *me)
    {
        if (me->button() != Qt::LeftButton || !watched->isWidgetType())
            return false;
        // A press that no widget accepts travels up the parents and passes here once per parent.
        if (m_state != Idle && me->timestamp() == m_pressTime && me->globalPosition() == m_pressGlobal)
            return false;
        reset();
        auto *w = static_cast<QWidget *>(watched);
        // Collects containers from the innermost outwards and stops at the window; move() relies
        // on this order.
        for (QWidget *p = w; p; p = p->parentWidget()) {
            if (auto *sc = qobject_cast<ScrollContainer *>(p))
                m_chain.append(sc);
            if (p->isWindow())
                break;
        }
        if (m_chain.isEmpty())
            return false;
        m_state = Pressed;
        m_target = w;
        m_pressTime = me->timestamp();
        m_pressGlobal = me->globalPosition();
        m_samples.append({me->timestamp(), me->globalPosition()});
        return false;
    }

    bool move(QMouseEvent *me)
    {
        if (m_state == Idle || m_state == Rejected)
            return false;
        if (!(me->buttons() & Qt::LeftButton)) {
            // The release went elsewhere (another window, a grab); forget the press.
            if (m_state == Dragging && m_captured)
                m_captured->endDrag(0);
            reset();
            return false;
        }
        m_samples.append({me->timestamp(), me->globalPosition()});
        const QPointF delta = me->globalPosition() - m_pressGlobal;
        if (m_state == Pressed) {
            const qreal threshold = qMax(2.0, ScrollContainer::DRAG_THRESHOLD * Kit::scale());
            if (qMax(qAbs(delta.x()), qAbs(delta.y())) < threshold)
                return false;
            // The larger component decides and a tie counts as vertical: a movement of (9, 4) is
            // horizontal, (6, 6) is vertical.
            m_axis = qAbs(delta.x()) > qAbs(delta.y()) ? Qt::Horizontal : Qt::Vertical;
            // The innermost container that can scroll this way wins. A horizontal strip in a
            // vertical page therefore leaves vertical drags to the page.
            for (const QPointer<ScrollContainer> &sc : std::as_const(m_chain))
                if (sc && sc->canDragAlong(m_axis)) {
                    m_captured = sc;
                    break;
                }
            if (!m_captured) {
                m_state = Rejected;
                return false;
            }
            m_state = Dragging;
            // The container and axis now stay fixed until the button is released, even if the
            // pointer turns.
            m_captured->beginDrag(m_axis);
            cancelPress(me);
        }
        // The container can be deleted during the drag, also by a handler that cancelPress()
        // triggers. The event is still consumed, as it belonged to the drag.
        if (!m_captured) {
            reset();
            return true;
        }
        // The full distance since the press is passed, not the last step, with the other axis set
        // to zero.
        m_captured->dragBy(m_axis == Qt::Horizontal ? QPointF(delta.x(), 0) : QPointF(0, delta.y()));
        return true;
    }

    bool release(QMouseEvent *me)
    {
        if (me->button() != Qt::LeftButton)
            return false;
        // Without a drag the release goes on to the control, which can then finish its click.
        if (m_state != Dragging) {
            reset();
            return false;
        }
        m_samples.append({me->timestamp(), me->globalPosition()});
        // Container and velocity are saved before reset() wipes them; endDrag() runs last, so its
        // handlers find the tracker idle.
        QPointer<ScrollContainer> sc = m_captured;
        const qreal v = velocity();
        reset();
        if (sc)
            sc->endDrag(v);
        return true;
    }

    // The pressed control gets a release far outside itself, so it ends its press without a click.
    void cancelPress(QMouseEvent *me)
    {
        QWidget *target = m_target;
        if (!target || target == m_captured)
            return;
        // Far outside on both axes, so the release cannot fall within the control.
        const QPointF outside(-1e6, -1e6);
        QMouseEvent cancel(QEvent::MouseButtonRelease, outside, target->mapToGlobal(outside), Qt::LeftButton,
                           Qt::NoButton, me->modifiers(), me->pointingDevice());
        m_sending = true;
        QCoreApplication::sendEvent(target, &cancel);
        m_sending = false;
    }

    // Speed along the drag axis over the last 100 ms before the release (0 when the pointer rested).
    qreal velocity() const
    {
        if (m_samples.size() < 2)
            return 0;
        const Sample &last = m_samples.last();
        const Sample *oldest = &last;
        for (const Sample &s : m_samples)
            if (s.time + 100 >= last.time) {
                oldest = &s;
                break;
            }
        // Covers a pointer that rested over 100 ms, where the release is the only recent sample,
        // and equal timestamps, which would divide by zero.
        if (oldest->time >= last.time)
            return 0;
        const QPointF d = last.pos - oldest->pos;
        return (m_axis == Qt::Horizontal ? d.x() : d.y()) / qreal(last.time - oldest->time);
    }

    void reset()
    {
        m_state = Idle;
        m_chain.clear();
        m_captured.clear();
        m_target.clear();
        m_samples.clear();
    }

    State m_state = Idle;
    // Containers around the pressed widget, innermost first; guarded because they may go before
    // the release.
    QList<QPointer<ScrollContainer>> m_chain;
    QPointer<ScrollContainer> m_captured;
    QPointer<QWidget> m_target;
    Qt::Orientation m_axis = Qt::Vertical;
    quint64 m_pressTime = 0;
    QPointF m_pressGlobal;
    QList<Sample> m_samples;
    bool m_sending = false;
};

ScrollContainer::ScrollContainer(QWidget *parent) : KitBase<QWidget>(parent)
{
    // Makes sure the shared filter is installed before the first press on a container.
    ScrollDragTracker::instance();
    setContent(new KitWidget(this));
}

ScrollContainer::~ScrollContainer()
{
    if (m_anim)
        m_anim->stop();
}

void ScrollContainer::setOrientation(Qt::Orientation o)
{
    if (o == m_orientation)
        return;
    m_orientation = o;
    stopScrolling();
    // The old offset belongs to the other axis, so scrolling starts again from the beginning.
    m_pos = {};
    layoutContent();
    updateGeometry();
}

void ScrollContainer::setContent(QWidget *content)
{
    if (content == m_content)
        return;
    if (m_content) {
        m_content->removeEventFilter(this);
        // The container owns its content and deletes the old one at once, not deferred, so
        // pointers to it dangle after this call.
        delete m_content.data();
    }
    m_content = content;
    if (m_content) {
        m_content->setParent(this);
        // The filter catches the content's layout requests. The explicit show() is needed because
        // setParent() hides a widget.
        m_content->installEventFilter(this);
        m_content->show();
    }
    layoutContent();
    updateGeometry();
}

void ScrollContainer::setPaddings(int top, int right, int bottom, int left)
{
    m_padTop = top;
    m_padRight = right;
    m_padBottom = bottom;
    m_padLeft = left;
    layoutContent();
    updateGeometry();
}

// Across the scroll direction the content fills the space between the paddings; along it, the
// content is measured. A vertical container 300 wide with side paddings of 10 asks for the height
// at a width of 280.
QSize ScrollContainer::contentExtent() const
{
    if (!m_content)
        return {0, 0};
    auto extentOf = [](const QWidget *c, bool height, int other) {
        // -1 means not known yet: height for width is tried first, then the size hint, then the
        // children. The widget's minimum size applies in every case.
        int v = -1;
        if (height && c->hasHeightForWidth())
            v = c->heightForWidth(other);
        if (v < 0) {
            const QSize hint = c->sizeHint();
            v = height ? hint.height() : hint.width();
        }
        if (v < 0) {
            // Content without a layout: its children decide.
            const QRect r = c->childrenRect();
            // QRect::bottom() and right() name the last pixel inside, hence the added 1.
            v = height ? r.bottom() + 1 : r.right() + 1;
        }
        return qMax(v, height ? c->minimumHeight() : c->minimumWidth());
    };
    if (m_orientation == Qt::Vertical) {
        const int w = qMax(0, width() - m_padLeft - m_padRight);
        return {w, extentOf(m_content, true, w)};
    }
    const int h = qMax(0, height() - m_padTop - m_padBottom);
    return {extentOf(m_content, false, h), h};
}

qreal ScrollContainer::maxHorizontalScrollPosition() const
{
    if (m_orientation != Qt::Horizontal)
        return 0;
    return qMax(0, contentExtent().width() + m_padLeft + m_padRight - width());
}

qreal ScrollContainer::maxVerticalScrollPosition() const
{
    if (m_orientation != Qt::Vertical)
        return 0;
    // Content 900 high with paddings of 10 and 10 in a container 400 high gives 520; content that
    // fits gives 0.
    return qMax(0, contentExtent().height() + m_padTop + m_padBottom - height());
}

QPointF ScrollContainer::clampPosition(QPointF p) const
{
    return {qBound(0.0, p.x(), maxHorizontalScrollPosition()),
            qBound(0.0, p.y(), maxVerticalScrollPosition())};
}

// Places the content at the padding minus the scroll position. The position is not clamped here
// during a drag or tween, whose next step clamps it anyway.
void ScrollContainer::layoutContent()
{
    // Setting the geometry can trigger events that lead back here; the flag ends that recursion.
    if (!m_content || m_layingOut)
        return;
    m_layingOut = true;
    // Content that shrank leaves the position inside the new bounds.
    if (!m_dragging && !m_anim)
        m_pos = clampPosition(m_pos);
    const QSize ext = contentExtent();
    m_content->setGeometry(qRound(m_padLeft - m_pos.x()), qRound(m_padTop - m_pos.y()), ext.width(),
                           ext.height());
    m_layingOut = false;
}

void ScrollContainer::setScrollPositionInternal(QPointF p)
{
    p = clampPosition(p);
    // Compared after clamping, so pushing further against an edge emits no scrolled().
    if (p == m_pos)
        return;
    m_pos = p;
    layoutContent();
    emit scrolled();
}

// Call this before starting a new scroll: it ends the running tween and raises the serial, so
// neither that tween nor a queued completion can emit scrollCompleted() later.
int ScrollContainer::beginScroll()
{
    if (m_anim) {
        m_anim->stop();
        m_anim->deleteLater();
        m_anim = nullptr;
    }
    m_completionPending = false;
    return ++m_serial;
}

void ScrollContainer::completeScrollQueued()
{
    m_completionPending = true;
    const int serial = m_serial;
    // Emitted from the event loop, so a caller can connect or finish its own work after an
    // immediate scroll.
    QTimer::singleShot(0, this, [this, serial]() {
        if (serial != m_serial || !m_completionPending)
            return;
        m_completionPending = false;
        emit scrollCompleted();
    });
}

void ScrollContainer::animateTo(QPointF target, double seconds)
{
    target = clampPosition(target);
    beginScroll();
    // Nothing to animate: the position is set directly, and completion is still reported.
    if (seconds <= 0 || target == m_pos) {
        setScrollPositionInternal(target);
        completeScrollQueued();
        return;
    }
    const int serial = m_serial;
    m_anim = Tween::tween(
        this, m_pos, target, seconds, [this](const QVariant &v) { setScrollPositionInternal(v.toPointF()); },
        [this, serial]() {
            if (serial != m_serial)
                return;
            // Cleared before the signal, so a handler can start another scroll without meeting the
            // finished tween.
            m_anim = nullptr;
            emit scrollCompleted();
        },
        m_easing);
}

void ScrollContainer::scrollTo(qreal position, double seconds)
{
    if (m_orientation == Qt::Vertical)
        scrollToPosition(m_pos.x(), position, seconds);
    else
        scrollToPosition(position, m_pos.y(), seconds);
}

void ScrollContainer::scrollToPosition(qreal x, qreal y, double seconds)
{
    // Scrolling by call takes over from a drag: later dragBy() and endDrag() calls of that gesture
    // are ignored.
    m_dragging = false;
    animateTo(QPointF(x, y), seconds);
}

void ScrollContainer::stopScrolling()
{
    // Without a tween the serial stays as it is, so a completion already queued is still
    // delivered.
    if (!m_anim)
        return;
    m_anim->stop();
    m_anim->deleteLater();
    m_anim = nullptr;
    // The interrupted scroll never completes.
    ++m_serial;
}

void ScrollContainer::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
}
void ScrollContainer::setVerticalScrollLocked(bool locked)
{
    m_verticalLocked = locked;
}
void ScrollContainer::setHorizontalScrollLocked(bool locked)
{
    m_horizontalLocked = locked;
}

// Content that fits has a maximum of 0 and refuses the drag, which lets the tracker try the next
// container outwards.
bool ScrollContainer::canDragAlong(Qt::Orientation o) const
{
    if (!m_scrollEnabled || !isEnabled() || !isVisible() || o != m_orientation)
        return false;
    if (o == Qt::Vertical)
        return !m_verticalLocked && maxVerticalScrollPosition() > 0;
    return !m_horizontalLocked && maxHorizontalScrollPosition() > 0;
}

void ScrollContainer::beginDrag(Qt::Orientation)
{
    // Stops a running tween before the start position is taken; otherwise the content would keep
    // moving under the pointer.
    beginScroll();
    m_dragging = true;
    m_dragStartPos = m_pos;
}

void ScrollContainer::dragBy(QPointF delta)
{
    if (!m_dragging)
        return;
    // The content follows the pointer, so the position moves the opposite way: from 100, dragging
    // 30 down gives 70. Working from the start position keeps clamping and rounding from adding
    // up.
    setScrollPositionInternal(m_dragStartPos - delta);
}

void ScrollContainer::endDrag(qreal velocity)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    dragReleased(velocity);
}

void ScrollContainer::dragReleased(qreal velocity)
{
    // Velocity is in pixels per millisecond. A slower release leaves the content where it is and
    // only reports completion.
    if (qAbs(velocity) < FLICK_VELOCITY * Kit::scale()) {
        completeScrollQueued();
        return;
    }
    // A flick throws the content on by the distance it would cover in a quarter of a second.
    const qreal distance = -velocity * 250.0;
    // An upward release at -1.2 pixels per ms adds 300 to a vertical position; animateTo() then
    // clamps the target to the range.
    const QPointF target =
        m_orientation == Qt::Vertical ? m_pos + QPointF(0, distance) : m_pos + QPointF(distance, 0);
    animateTo(target, m_throwDuration);
}

bool ScrollContainer::event(QEvent *e)
{
    if (e->type() == QEvent::LayoutRequest) {
        layoutContent();
        updateGeometry();
    }
    return KitBase<QWidget>::event(e);
}

bool ScrollContainer::eventFilter(QObject *watched, QEvent *e)
{
    // The content's own layout changed: measure it again once that layout has run.
    if (watched == m_content && e->type() == QEvent::LayoutRequest)
        QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
    return KitBase<QWidget>::eventFilter(watched, e);
}

void ScrollContainer::resizeEvent(QResizeEvent *e)
{
    KitBase<QWidget>::resizeEvent(e);
    layoutContent();
}

// Presses on the container itself are taken, so they do not travel further up as unhandled.
void ScrollContainer::mousePressEvent(QMouseEvent *e)
{
    e->accept();
}
void ScrollContainer::mouseMoveEvent(QMouseEvent *e)
{
    e->accept();
}
void ScrollContainer::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
}

void ScrollContainer::wheelEvent(QWheelEvent *e)
{
    // Ignoring the event lets it travel on to the parent widgets.
    if (!m_scrollEnabled || (m_orientation == Qt::Vertical ? m_verticalLocked : m_horizontalLocked)) {
        e->ignore();
        return;
    }
    QPoint d = e->pixelDelta();
    // Devices without pixel deltas report 120 for a usual wheel notch, which becomes 48 pixels at
    // scale 1: one notch up moves from 200 to 152.
    if (d.isNull())
        d = e->angleDelta() / 120 * qRound(48 * Kit::scale());
    // A horizontal container also accepts a plain vertical wheel when there is no sideways
    // movement.
    const qreal step = m_orientation == Qt::Vertical ? d.y() : (d.x() != 0 ? d.x() : d.y());
    const qreal before = scrollPosition();
    const qreal max =
        m_orientation == Qt::Vertical ? maxVerticalScrollPosition() : maxHorizontalScrollPosition();
    const qreal target = qBound(0.0, before - step, max);
    // At an edge the event is passed on, so an enclosing container can continue the scroll.
    if (target == before) {
        e->ignore();
        return;
    }
    e->accept();
    scrollTo(target, 0);
}

QSize ScrollContainer::sizeHint() const
{
    if (!m_content)
        return {m_padLeft + m_padRight, m_padTop + m_padBottom};
    const QRect children = m_content->childrenRect();
    // Takes the larger of hint and children in each direction. Without children the rectangle is
    // empty, its right and bottom are -1, and both terms become 0.
    const QSize hint = m_content->sizeHint().expandedTo(QSize(children.right() + 1, children.bottom() + 1));
    int h = hint.height();
    // Once the container has a width, the height is asked for at the width the content really
    // gets.
    if (m_orientation == Qt::Vertical && m_content->hasHeightForWidth() && width() > 0)
        h = m_content->heightForWidth(qMax(0, width() - m_padLeft - m_padRight));
    return {hint.width() + m_padLeft + m_padRight, qMax(0, h) + m_padTop + m_padBottom};
}

QSize ScrollContainer::minimumSizeHint() const
{
    // Lets a layout make the container smaller than its content, which is what creates a range to
    // scroll.
    return {0, 0};
}
