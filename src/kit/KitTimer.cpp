/*
 * Counts ticks from one of two sources, the inner QTimer or the clock's manual time, which both
 * end in fire(). start() chooses the source, and it stays until the next start().
 */
#include "kit/KitTimer.h"

#include "kit/KitClock.h"

#include <QPointer>

KitTimer::KitTimer(QObject *parent) : QObject(parent)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &KitTimer::fire);
    KitClock::getInstance().follow(&m_timer);
}

KitTimer::~KitTimer()
{
    KitClock::getInstance().removeManualTimer(this);
}

void KitTimer::setInterval(int ms)
{
    m_interval = qMax(1, ms);
}

void KitTimer::setRepeatCount(int count)
{
    m_repeatCount = qMax(0, count);
}

void KitTimer::start()
{
    ++m_generation;
    KitClock &clock = KitClock::getInstance();
    m_timer.stop();
    m_running = true;
    m_manual = clock.isManualTime();
    if (m_manual) {
        m_deadline = clock.manualNow() + m_interval;
        clock.addManualTimer(this);
    } else {
        // An earlier start under manual time may have left this timer in the clock's list.
        clock.removeManualTimer(this);
        m_timer.start(m_interval);
    }
}

void KitTimer::stop()
{
    ++m_generation;
    m_running = false;
    m_timer.stop();
    KitClock::getInstance().removeManualTimer(this);
}

void KitTimer::reset()
{
    stop();
    m_count = 0;
}

void KitTimer::fire()
{
    if (!m_running)
        return;
    ++m_count;
    const bool last = m_repeatCount > 0 && m_count >= m_repeatCount;
    if (last) {
        // Settled before tick() is emitted, so a handler can start the timer again.
        m_running = false;
        m_timer.stop();
        KitClock::getInstance().removeManualTimer(this);
    } else if (m_manual) {
        // Counted from the old deadline: with interval 100, advance(250) from 0 fires at 100 and
        // 200.
        m_deadline += m_interval;
    }
    const quint64 generation = m_generation;
    // A tick() handler may delete this timer.
    QPointer<KitTimer> self = this;
    emit tick();
    // A handler that started, stopped or reset the timer has settled what comes next.
    if (last && self && generation == m_generation)
        emit complete();
}
