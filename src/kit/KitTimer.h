#pragma once

#include <QObject>
#include <QTimer>

// A timer with a tick count on the kit's clock: every `interval` milliseconds it counts one tick and emits
// tick(); with a repeat count above 0 it stops after that many ticks and then emits complete(). It follows
// the clock's pause. Started while the clock runs manual time, it fires only as the clock is advanced, so
// tests drive it without waiting.
class KitTimer : public QObject
{
    Q_OBJECT
public:
    explicit KitTimer(QObject *parent = nullptr);
    ~KitTimer() override;

    int interval() const { return m_interval; }
    // Takes effect at the next start().
    void setInterval(int ms);
    // 0: repeats until stopped.
    int repeatCount() const { return m_repeatCount; }
    void setRepeatCount(int count);
    int currentCount() const { return m_count; }
    bool isRunning() const { return m_running; }

    // Starts counting the next interval from now (a running timer starts its interval afresh).
    void start();
    // Stops; the tick count stays.
    void stop();
    // Stops and sets the tick count back to 0.
    void reset();

signals:
    void tick();
    void complete();

private:
    friend class KitClock;
    void fire();

    QTimer m_timer;
    int m_interval = 1000;
    int m_repeatCount = 0;
    int m_count = 0;
    bool m_running = false;
    bool m_manual = false;
    qint64 m_deadline = 0;
    quint64 m_generation = 0;
};
