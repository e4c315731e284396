#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class KitTimer;
class QAbstractAnimation;
class QTimer;

// The kit's time. While it is paused, every animation and timer that follows it stands still and goes on
// from where it stood when the clock resumes: tweens, fades, delayed calls and whatever a control drives
// from pausedChanged(). The application decides when to pause (Kit::setPaused); the kit knows no reason.
class KitClock : public QObject
{
    Q_OBJECT
public:
    static KitClock &getInstance();

    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);

    // `animation` follows the clock from now on: a running one is paused with the clock and resumed with it
    // at the time where it stood. Call after start(); while the clock is paused it is held at once.
    void follow(QAbstractAnimation *animation);
    // The same for a timer: stopped with the clock and restarted with the time it had left when the clock
    // resumes (a single-shot timer fires once, late by the pause). Call after start().
    void follow(QTimer *timer);

    // Manual time, for tests: kit timers (KitTimer) started while it is on stand still until advance() moves
    // the time on; they then fire one after another in the order of their deadlines, each at its moment.
    void setManualTime(bool manual);
    bool isManualTime() const { return m_manual; }
    // The manual time in milliseconds (0 when it was switched on).
    qint64 manualNow() const { return m_now; }
    // Moves the manual time on by `ms`, firing every kit timer that falls due on the way.
    void advance(qint64 ms);

signals:
    void pausedChanged(bool paused);

private:
    friend class KitTimer;
    KitClock() = default;
    void addManualTimer(KitTimer *timer);
    void removeManualTimer(KitTimer *timer);

    bool m_paused = false;
    bool m_manual = false;
    qint64 m_now = 0;
    QList<QPointer<KitTimer>> m_manualTimers;
};
