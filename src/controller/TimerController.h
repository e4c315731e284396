#pragma once

#include "events/TimerControllerEvent.h"

#include <QMetaObject>
#include <QObject>
#include <QString>

class KitTimer;
class QWidget;

// The customer-mode inactivity timer. From start() on, every touch on a screen of the application's root
// object (`main` of Model; touches on pop-ups do not count, nor key presses) restarts the inactivity period
// of `customerModeTimer1` seconds. When the period runs out it dispatches "INACTIVITY", opens the warning
// (warningStarted) and counts `customerModeTimer2` one-second ticks (countChanged); the warning's keep
// button (resetFromPopup) restarts the period. After the last tick the open lead is deleted, the warning
// closes, the timer stops and the shell shows "home". Both timers run on the kit's clock.
//
// A period that is not a positive number counts as 10 seconds (logged); so does a countdown without a
// whole tick, so that no lead is ever deleted without a warning to keep it.
class TimerController : public QObject
{
    Q_OBJECT
public:
    static constexpr double DEFAULT_SECONDS = 10;

    static TimerController &getInstance();

    // Starts watching; a running controller first stops its earlier timers and touch watch.
    void start();
    // Stops the touch watch and both timers; a warning still shown closes. Harmless when nothing runs.
    void stop();
    // True from start() until stop().
    bool isRunning() const { return m_running; }
    // The warning is shown and the countdown runs.
    bool isWarning() const { return m_warning; }

    // The warning's keep button: the countdown goes back to its full length and the period restarts.
    void resetFromPopup();

    // The periods of the current (or last) start, after the fallback rule.
    double inactivitySeconds() const { return m_inactivitySeconds; }
    double countdownSeconds() const { return m_countdownSeconds; }
    // What the warning's count shows now.
    QString countText() const;

    // The seconds a configured value stands for: itself when it is a positive number (and, for the
    // countdown, holds at least one whole tick), else DEFAULT_SECONDS.
    static double inactivityPeriod(double configured);
    static double countdownPeriod(double configured);

signals:
    // TimerControllerEvent "INACTIVITY": the period ran out; sent before the warning opens.
    void timerControllerEvent(const TimerControllerEvent &event);
    // The warning is to open with `count` as its first count.
    void warningStarted(const QString &count);
    // The warning's count changed.
    void countChanged(const QString &count);
    // The warning is to close (kept, stopped, or the countdown ended).
    void warningEnded();

private:
    TimerController();
    void touchHandler(QWidget *target);
    void inactivityHandler();
    void deleteTimerTick();
    void deleteTimerComplete();
    void endWarning();

    KitTimer *m_timer = nullptr;
    KitTimer *m_deleteTimer = nullptr;
    QMetaObject::Connection m_touchWatch;
    bool m_running = false;
    bool m_warning = false;
    double m_inactivitySeconds = DEFAULT_SECONDS;
    double m_countdownSeconds = DEFAULT_SECONDS;
};
