#include "kit/KitClock.h"

#include "kit/KitTimer.h"

#include <QAbstractAnimation>
#include <QTimer>
#include <QVariant>

namespace {
// Set on what the clock holds, so that it resumes only what it paused itself.
constexpr char HELD[] = "kitClockHeld";
// The time a held timer had left, in milliseconds.
constexpr char REMAINING[] = "kitClockRemaining";
// A timer's own interval while it runs the shortened shot after a pause.
constexpr char INTERVAL[] = "kitClockInterval";

void holdAnimation(QAbstractAnimation *a, bool paused)
{
    if (paused) {
        if (a->state() == QAbstractAnimation::Running) {
            a->pause();
            a->setProperty(HELD, true);
        }
    } else if (a->property(HELD).toBool()) {
        a->setProperty(HELD, QVariant());
        if (a->state() == QAbstractAnimation::Paused)
            a->resume();
    }
}

void holdTimer(QTimer *t, bool paused)
{
    if (paused) {
        if (t->isActive()) {
            t->setProperty(REMAINING, qMax(0, t->remainingTime()));
            t->setProperty(HELD, true);
            t->stop();
        }
    } else if (t->property(HELD).toBool()) {
        const int remaining = t->property(REMAINING).toInt();
        t->setProperty(HELD, QVariant());
        t->setProperty(REMAINING, QVariant());
        // start(ms) changes the interval: after this first, shorter shot the timer gets its own back.
        if (remaining != t->interval() && !t->property(INTERVAL).isValid()) {
            t->setProperty(INTERVAL, t->interval());
            QObject::connect(
                t, &QTimer::timeout, t,
                [t] {
                    const int interval = t->property(INTERVAL).toInt();
                    t->setProperty(INTERVAL, QVariant());
                    t->setInterval(interval);
                },
                Qt::SingleShotConnection);
        }
        t->start(remaining);
    }
}
} // namespace

KitClock &KitClock::getInstance()
{
    static KitClock instance;
    return instance;
}

void KitClock::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    emit pausedChanged(paused);
}

void KitClock::follow(QAbstractAnimation *animation)
{
    if (!animation)
        return;
    // The connection goes with the animation.
    connect(this, &KitClock::pausedChanged, animation,
            [animation](bool paused) { holdAnimation(animation, paused); });
    if (m_paused)
        holdAnimation(animation, true);
}

void KitClock::follow(QTimer *timer)
{
    if (!timer)
        return;
    connect(this, &KitClock::pausedChanged, timer, [timer](bool paused) { holdTimer(timer, paused); });
    if (m_paused)
        holdTimer(timer, true);
}

void KitClock::setManualTime(bool manual)
{
    m_manual = manual;
    m_now = 0;
    m_manualTimers.clear();
}

void KitClock::addManualTimer(KitTimer *timer)
{
    if (!m_manualTimers.contains(timer))
        m_manualTimers.append(timer);
}

void KitClock::removeManualTimer(KitTimer *timer)
{
    m_manualTimers.removeAll(timer);
}

void KitClock::advance(qint64 ms)
{
    const qint64 target = m_now + qMax<qint64>(0, ms);
    for (;;) {
        m_manualTimers.removeAll(nullptr);
        // The earliest deadline first; of equal ones, the timer started first.
        KitTimer *next = nullptr;
        for (const QPointer<KitTimer> &t : std::as_const(m_manualTimers))
            if (t && t->m_deadline <= target && (!next || t->m_deadline < next->m_deadline))
                next = t;
        if (!next)
            break;
        m_now = qMax(m_now, next->m_deadline);
        next->fire();
    }
    m_now = target;
}
