/*
 * Appends lines to one log file and shortens it when it grows too large. log holds the mutex while
 * it sets the path through init if needed, writes the line from formatLine and calls
 * cutIfTooLarge. A per-thread flag makes a log call from inside log return at once, before it
 * would wait for the mutex its own thread holds. upload just emits a signal.
 */
#include "utils/Logger.h"

#include "platform/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

namespace {
// One flag per thread, so an entry being written on one thread does not drop those of others.
thread_local bool t_inLog = false;
}

Logger &Logger::getInstance()
{
    static Logger instance;
    return instance;
}

Logger::~Logger() = default;

void Logger::setAppVersion(const QString &version)
{
    QMutexLocker lock(&m_mutex);
    m_appVersion = version;
}

QString Logger::appVersion() const
{
    QMutexLocker lock(&m_mutex);
    return m_appVersion;
}

// Takes no lock: log calls it with m_mutex held, and locking that non-recursive mutex again would
// block for good.
void Logger::init()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    file = QDir(dir).filePath(FILE_NAME);
}

QString Logger::oneLine(const QString &msg)
{
    // Texts from outside (server replies, scanned codes, file names) must not forge entries of their own:
    // every character that ends a line in some reader is written as a visible escape instead.
    QString out;
    out.reserve(msg.size());
    for (const QChar c : msg) {
        switch (c.unicode()) {
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case 0x0B:
        case 0x0C:
        case 0x85:
        case 0x2028:
        case 0x2029:
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString Logger::formatLine(const QString &version, const QDateTime &now, const QString &msg)
{
    const QLocale c = QLocale::c();
    // Minutes east of UTC. The sign is taken from the offset and the digits from its absolute
    // value: -210 gives "GMT-0330".
    const int offset = now.offsetFromUtc() / 60;
    const int absOffset = qAbs(offset);
    const QString zone = QStringLiteral("GMT%1%2%3")
                             .arg(QChar(offset < 0 ? u'-' : u'+'))
                             .arg(absOffset / 60, 2, 10, QLatin1Char('0'))
                             .arg(absOffset % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("Boothwise ") + version + u'\t' +
           c.toString(now.date(), QStringLiteral("ddd MMM d yyyy")) + u' ' +
           c.toString(now.time(), QStringLiteral("HH:mm:ss")) + u' ' + zone + u'\t' + oneLine(msg) + u'\n';
}

QString Logger::lastCharacters(const QString &text, qsizetype keep)
{
    // Nothing to keep: the surrogate check below would look past the end.
    if (keep <= 0)
        return QStringLiteral("");
    if (text.size() <= keep)
        return text;
    // The text is longer than keep here, so start is at least 1 and start - 1 is a valid index.
    qsizetype start = text.size() - keep;
    if (text.at(start).isLowSurrogate() && text.at(start - 1).isHighSurrogate())
        ++start;
    return text.mid(start);
}

void Logger::log(const QString &msg)
{
    if (t_inLog)
        return;
    t_inLog = true;
    {
        QMutexLocker lock(&m_mutex);
        if (file.isEmpty())
            init();
        QFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::Append)) {
            f.write(formatLine(m_appVersion, QDateTime::currentDateTime(), msg).toUtf8());
            // Closing flushes the new line, so the size check that follows counts it.
            f.close();
            cutIfTooLarge();
        }
    }
    t_inLog = false;
}

// Runs with m_mutex held by log. The cut ignores line ends, so the first line kept may be a
// partial one.
void Logger::cutIfTooLarge()
{
    if (QFileInfo(file).size() <= MAX_BYTES)
        return;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QString kept = lastCharacters(QString::fromUtf8(in.readAll()), KEEP_CHARS);
    in.close();
    AtomicFile::write(file, kept.toUtf8());
}

void Logger::upload()
{
    emit uploadRequested();
}
