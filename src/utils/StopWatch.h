#pragma once

#include <QElapsedTimer>

// Measures elapsed milliseconds (the database search shows the duration of the last search with it).
class StopWatch
{
public:
    // Marks the current time; calling it again restarts the measurement.
    void start() { m_timer.start(); }
    // Whole milliseconds since the last start(); 0 before the first.
    qint64 elapsed() const { return m_timer.isValid() ? m_timer.elapsed() : 0; }
    bool isStarted() const { return m_timer.isValid(); }

private:
    QElapsedTimer m_timer;
};
