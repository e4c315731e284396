#pragma once

#include <QObject>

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

signals:
    void pausedChanged(bool paused);

private:
    KitClock() = default;
    bool m_paused = false;
};
