/*
 * Runs two timers one after the other: an inactivity period, then a countdown of one-second ticks
 * that ends by deleting the selected lead. start() reads both periods from Model and starts only
 * the first timer; inactivityHandler() hands over to the second, and resetFromPopup() or
 * deleteTimerComplete() leads out of it. m_running and m_warning tell the phases apart and decide
 * which calls do nothing.
 */
#include "controller/TimerController.h"

#include "Model.h"
#include "controller/StorageController.h"
#include "kit/KitTimer.h"
#include "kit/PopUpManager.h"
#include "kit/ScreenNavigator.h"
#include "utils/Logger.h"

#include <QWidget>
#include <cmath>

namespace {
void log(const QString &line)
{
    Logger::getInstance().log(line);
}

// Infinity passes v > 0, so the finite test is what keeps it out of the llround and floor
// conversions in start().
bool positive(double v)
{
    return std::isfinite(v) && v > 0;
}
} // namespace

TimerController &TimerController::getInstance()
{
    static TimerController instance;
    return instance;
}

TimerController::TimerController()
{
    qRegisterMetaType<TimerControllerEvent>();
    m_timer = new KitTimer(this);
    m_deleteTimer = new KitTimer(this);
    connect(m_timer, &KitTimer::tick, this, &TimerController::inactivityHandler);
    connect(m_deleteTimer, &KitTimer::tick, this, &TimerController::deleteTimerTick);
    connect(m_deleteTimer, &KitTimer::complete, this, &TimerController::deleteTimerComplete);
}

double TimerController::inactivityPeriod(double configured)
{
    return positive(configured) ? configured : DEFAULT_SECONDS;
}

// A value of 0.5 would give floor(0.5) = 0 ticks in start(), so it falls back to 10, while 2.7 is
// kept and gives two ticks.
double TimerController::countdownPeriod(double configured)
{
    return positive(configured) && configured >= 1 ? configured : DEFAULT_SECONDS;
}

void TimerController::start()
{
    // Without this, a second touch connection would be added and the handle of the first one lost.
    if (m_running)
        stop();
    const Model &m = Model::getInstance();
    m_inactivitySeconds = inactivityPeriod(m.customerModeTimer1);
    if (m_inactivitySeconds != m.customerModeTimer1)
        log(QStringLiteral("TimerController: customerModeTimer1 is not a positive number (") +
            QString::number(m.customerModeTimer1) + QStringLiteral("), using ") +
            QString::number(DEFAULT_SECONDS) + QStringLiteral(" seconds"));
    m_countdownSeconds = countdownPeriod(m.customerModeTimer2);
    if (m_countdownSeconds != m.customerModeTimer2)
        log(QStringLiteral("TimerController: customerModeTimer2 holds no whole tick (") +
            QString::number(m.customerModeTimer2) + QStringLiteral("), using ") +
            QString::number(DEFAULT_SECONDS) + QStringLiteral(" seconds"));

    m_touchWatch = connect(PopUpManager::instance(), &PopUpManager::touchBegan, this,
                           [this](QWidget *target, const QPoint &) { touchHandler(target); });
    m_timer->reset();
    m_timer->setInterval(int(std::llround(m_inactivitySeconds * 1000)));
    m_timer->start();
    m_deleteTimer->reset();
    m_deleteTimer->setInterval(1000);
    m_deleteTimer->setRepeatCount(int(std::floor(m_countdownSeconds)));
    m_running = true;
}

void TimerController::stop()
{
    if (m_touchWatch)
        disconnect(m_touchWatch);
    m_touchWatch = {};
    m_timer->reset();
    m_deleteTimer->reset();
    m_running = false;
    endWarning();
}

void TimerController::endWarning()
{
    if (!m_warning)
        return;
    // Cleared before the signal, so a listener that calls stop() finds no warning left and the
    // signal is not sent twice.
    m_warning = false;
    emit warningEnded();
}

void TimerController::touchHandler(QWidget *target)
{
    // Once the warning is up, touches no longer restart the period; the countdown goes on until
    // resetFromPopup(), stop() or its own end.
    if (!m_running || m_warning || !target)
        return;
    const QWidget *root = Model::getInstance().main;
    if (!root || PopUpManager::isInPopUp(target) || (target != root && !root->isAncestorOf(target)))
        return;
    m_timer->reset();
    m_timer->start();
}

void TimerController::inactivityHandler()
{
    m_timer->stop();
    log(QStringLiteral("TimerController: inactivity"));
    emit timerControllerEvent(TimerControllerEvent{TimerControllerEvent::INACTIVITY});
    // A listener may have stopped the controller.
    if (!m_running)
        return;
    m_warning = true;
    emit warningStarted(countText());
    m_deleteTimer->reset();
    m_deleteTimer->start();
}

QString TimerController::countText() const
{
    // With 10 seconds and a current count of 3 this gives "7".
    return QString::number(m_countdownSeconds - m_deleteTimer->currentCount());
}

void TimerController::deleteTimerTick()
{
    emit countChanged(countText());
}

void TimerController::deleteTimerComplete()
{
    log(QStringLiteral("TimerController: countdown ended"));
    Model &m = Model::getInstance();
    if (m.leadSelected() != -1)
        StorageController::getInstance().deleteSelectedLead();
    // Clears m_warning, so the endWarning() inside stop() sends no second signal.
    endWarning();
    stop();
    if (m.nav)
        m.nav->show(QStringLiteral("home"));
}

void TimerController::resetFromPopup()
{
    if (!m_running)
        return;
    m_deleteTimer->reset();
    // While this flag is set touchHandler() ignores touches, so it has to be cleared before they
    // can extend the new period.
    m_warning = false;
    m_timer->reset();
    m_timer->start();
}
