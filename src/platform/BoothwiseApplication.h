#pragma once

#include <QApplication>
#include <exception>

// The application object. An exception that escapes an event handler is logged with a stack and the
// application goes on with the next event.
class BoothwiseApplication : public QApplication
{
    Q_OBJECT
public:
    BoothwiseApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // The log lines of an uncaught exception: its message, then the stack.
    static void logUncaught(const std::exception &error);
    static void logUncaughtUnknown();
    // The current call stack, one frame per line; "(no stack)" when none can be taken.
    static QString backtraceText();
};
