/*
 * Keeps a panel's geometry and its time on the pop-up layer in step with a small state machine.
 * open() sizes the drawer just below the stage, adds it to the layer and lets slide() bring it in;
 * close() runs the same animation outwards and finishClose() takes it off the layer. Both raise
 * m_serial, and deferred callbacks compare it with the value they captured, so one left over from
 * an earlier transition does nothing. Placement, inset and stage changes end in layoutDrawer(),
 * which takes its target from restingGeometry() and leaves the vertical position to the animation
 * while m_sliding is set.
 */
#include "kit/BottomDrawer.h"

#include "kit/Header.h"
#include "kit/PopUpManager.h"
#include "kit/Tween.h"

#include <QAbstractButton>
#include <QTimer>
#include <QVariantAnimation>

BottomDrawer::BottomDrawer(QWidget *parent) : Panel(parent)
{
    setAccessibleName(QStringLiteral("drawer"));
    connect(PopUpManager::instance(), &PopUpManager::touchBegan, this,
            [this](QWidget *target, const QPoint &) { touchBegan(target); });
}

BottomDrawer::~BottomDrawer()
{
    // The step callback captures this drawer, so the animation must not tick once destruction has
    // begun.
    if (m_slide)
        m_slide->stop();
}

void BottomDrawer::setDoneButton(QAbstractButton *button)
{
    // Without this check, setting the same button again would schedule the very button being kept
    // for deletion.
    if (button == m_doneButton)
        return;
    // Deferred, because the replacement may be made from the old button's own click handler.
    if (m_doneButton)
        m_doneButton->deleteLater();
    m_doneButton = button;
    header()->setRightItems(button ? QList<QWidget *>{button} : QList<QWidget *>{});
    if (button)
        connect(button, &QAbstractButton::clicked, this, [this]() {
            // Listeners hear of the click before it starts the closing; if one of them calls
            // close() itself, the call below returns at once.
            emit doneTriggered();
            close();
        });
}

void BottomDrawer::setPlacement(Placement p)
{
    m_placement = p;
    // A closed drawer is not laid out: open() works out its geometry afresh.
    if (m_state != State::Closed)
        layoutDrawer();
}

void BottomDrawer::setPanelWidth(int width)
{
    m_panelWidth = qMax(0, width);
    if (m_state != State::Closed)
        layoutDrawer();
}

void BottomDrawer::setFillStageHeight(bool fill)
{
    if (fill == m_fillStageHeight)
        return;
    m_fillStageHeight = fill;
    setContentFillsHeight(fill);
    if (m_state != State::Closed)
        layoutDrawer();
}

void BottomDrawer::setTopInset(int inset)
{
    m_topInset = qMax(0, inset);
    if (m_state != State::Closed)
        layoutDrawer();
}

void BottomDrawer::setBottomInset(int inset)
{
    m_bottomInset = qMax(0, inset);
    if (m_state != State::Closed)
        layoutDrawer();
}

QSize BottomDrawer::stageSize() const
{
    // Once the state has left Closed the parent counts as the stage; a drawer without a parent, as
    // it may be in open() before addPopUp(), uses the manager's size.
    if (m_state != State::Closed && parentWidget())
        return parentWidget()->size();
    return PopUpManager::stageSize();
}

// On a 400x800 stage with insets 40 and 60 the height limit is 700. At the bottom, a panel that
// wants 300 gets y = 800 - 300 - 60 = 440. Centred with panelWidth 300, the same panel gets x = 50
// and y = 250, or y = 40 while the keyboard shows.
QRect BottomDrawer::restingGeometry() const
{
    const QSize stage = stageSize();
    const int maxH = qMax(0, stage.height() - m_topInset - m_bottomInset);
    int w = stage.width();
    if (m_placement == Placement::Centered && m_panelWidth > 0)
        w = qMin(m_panelWidth, stage.width());
    const int h = m_fillStageHeight ? maxH : qMin(preferredHeight(w), maxH);
    if (m_placement == Placement::Bottom)
        return QRect(0, stage.height() - h - m_bottomInset, w, h);
    const int x = qRound((stage.width() - w) / 2.0);
    const int y = m_keyboardVisible ? m_topInset : qRound((stage.height() - h) / 2.0);
    return QRect(x, y, w, h);
}

void BottomDrawer::layoutDrawer()
{
    // Drops a nested call that setGeometry() may set off. The flag is cleared before laidOut(), so
    // a handler of that signal can lay the drawer out again.
    if (m_layingOutDrawer)
        return;
    m_layingOutDrawer = true;
    const QRect r = restingGeometry();
    if (m_sliding)
        setGeometry(r.x(), y(), r.width(), r.height());
    else
        setGeometry(r);
    m_layingOutDrawer = false;
    emit laidOut();
}

void BottomDrawer::open()
{
    if (m_state != State::Closed)
        return;
    // Polishing applies the style, which has to be in place before restingGeometry() measures the
    // panel.
    ensurePolished();
    ensureInitialized();
    stopSlide();
    const int serial = ++m_serial;
    m_state = State::Opening;
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // Sized before it is added, so the pop-up layer leaves its size to the drawer; it starts below the
    // bottom edge.
    const QRect r = restingGeometry();
    setGeometry(r.x(), stageSize().height(), r.width(), r.height());
    // Set before the drawer is added, so a layout during addPopUp() keeps it below the edge
    // instead of jumping to the resting place.
    m_sliding = true;
    PopUpManager::addPopUp(this, m_modal, false);
    if (!PopUpManager::isPopUp(this)) {
        // No stage to show it on.
        m_sliding = false;
        // A failed open emits neither opened() nor closed(); callers recognise it by state() being
        // Closed on return.
        m_state = State::Closed;
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        if (m_disposeOnClose)
            deleteLater();
        return;
    }
    watchParent();
    layoutDrawer();
    if (m_duration > 0) {
        slide(Slide::In);
        return;
    }
    m_sliding = false;
    layoutDrawer();
    m_state = State::Open;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    // Queued so that opened() arrives after open() has returned; the serial drops it if the drawer
    // was closed or reopened in between.
    QTimer::singleShot(0, this, [this, serial]() {
        if (serial == m_serial && m_state == State::Open)
            emit opened();
    });
}

void BottomDrawer::close()
{
    if (m_state == State::Closed || m_state == State::Closing)
        return;
    stopSlide();
    const int serial = ++m_serial;
    m_state = State::Closing;
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // With nothing on screen to animate, closed() is emitted before close() returns.
    if (!parentWidget() || !isVisible()) {
        finishClose();
        return;
    }
    if (m_duration > 0) {
        slide(Slide::Out);
        return;
    }
    // Queued even without a slide: close() may run inside a handler of the drawer's own content.
    QTimer::singleShot(0, this, [this, serial]() {
        if (serial == m_serial && m_state == State::Closing)
            finishClose();
    });
}

void BottomDrawer::finishClose()
{
    stopSlide();
    // The state changes before the pop-up is removed, so a close() or layout request caused by the
    // removal does nothing.
    m_state = State::Closed;
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    m_watchedParent = nullptr;
    PopUpManager::removePopUp(this, m_disposeOnClose);
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    emit closed();
}

void BottomDrawer::stopSlide()
{
    m_sliding = false;
    if (m_slide) {
        m_slide->stop();
        // Deferred, as this can run from within the animation's own callback.
        m_slide->deleteLater();
        m_slide = nullptr;
    }
}

void BottomDrawer::slide(Slide kind)
{
    stopSlide();
    m_sliding = true;
    const int serial = m_serial;
    const int from = y();
    // The end is worked out at every step, so a layout change during the slide is followed.
    m_slide = Tween::tween(
        this, 0.0, 1.0, m_duration,
        [this, kind, from](const QVariant &v) {
            const QRect r = restingGeometry();
            const int to = kind == Slide::Out ? stageSize().height() : r.y();
            move(r.x(), qRound(from + (to - from) * v.toReal()));
        },
        [this, kind, serial]() {
            // Forgotten first, so that a handler which closes the drawer from opened() does not
            // stop or delete the ended animation again.
            m_slide = nullptr;
            m_sliding = false;
            if (serial != m_serial)
                return;
            if (kind == Slide::Out) {
                finishClose();
                return;
            }
            // Settles on the exact resting geometry. A Move slide ends here, as its state stayed
            // Open throughout.
            layoutDrawer();
            if (kind == Slide::In) {
                m_state = State::Open;
                setAttribute(Qt::WA_TransparentForMouseEvents, false);
                emit opened();
            }
        },
        m_easing);
}

void BottomDrawer::setKeyboardVisible(bool visible)
{
    if (visible == m_keyboardVisible)
        return;
    m_keyboardVisible = visible;
    // Only an open centred panel follows the keyboard; an opening one heads for the new place anyway.
    if (m_placement != Placement::Centered || m_state != State::Open)
        return;
    if (m_duration > 0)
        slide(Slide::Move);
    else
        layoutDrawer();
}

void BottomDrawer::touchBegan(QWidget *target)
{
    if (!m_closeOnTouchOutside || m_state != State::Open)
        return;
    if (PopUpManager::isTouchOutside(this, target))
        close();
}

void BottomDrawer::watchParent()
{
    Kit::watchParent(this, m_watchedParent);
}

bool BottomDrawer::event(QEvent *e)
{
    const bool r = Panel::event(e);
    // Panel has handled the request by now, so the new size hint is measured after its own work.
    if (e->type() == QEvent::LayoutRequest && m_state != State::Closed)
        layoutDrawer(); // the content changed its size hint
    return r;
}

bool BottomDrawer::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_watchedParent && e->type() == QEvent::Resize && m_state != State::Closed)
        layoutDrawer(); // the stage changed size
    return Panel::eventFilter(watched, e);
}
