/*
 * Wraps event delivery so that an exception thrown by a handler ends in the log instead of leaving
 * the event loop. notify() catches it and hands it to one of the two log methods, depending on
 * whether it carries a message.
 */
#include "platform/BoothwiseApplication.h"

#include "utils/Logger.h"

#include <execinfo.h>

BoothwiseApplication::BoothwiseApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool BoothwiseApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        logUncaught(e);
    } catch (...) {
        logUncaughtUnknown();
    }
    // Reached only after an exception; the event is reported as not handled.
    return false;
}

void BoothwiseApplication::logUncaught(const std::exception &error)
{
    Logger::getInstance().log(QStringLiteral("uncaughtErrorHandler: ") + QString::fromUtf8(error.what()));
    Logger::getInstance().log(QStringLiteral("uncaughtErrorHandler: ") + backtraceText());
}

void BoothwiseApplication::logUncaughtUnknown()
{
    Logger::getInstance().log(QStringLiteral("uncaughtErrorHandler: unknown exception"));
}

QString BoothwiseApplication::backtraceText()
{
    void *frames[64];
    const int n = ::backtrace(frames, 64);
    if (n <= 0)
        return QStringLiteral("(no stack)");
    // The strings lie in the same allocation as the array, so a single free() releases them all,
    // after they have been copied into `lines`.
    char **symbols = ::backtrace_symbols(frames, n);
    if (!symbols)
        return QStringLiteral("(no stack)");
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines.append(QString::fromLocal8Bit(symbols[i]));
    ::free(symbols);
    return lines.join(u'\n');
}
