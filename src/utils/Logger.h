#pragma once

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QString>

// The application's log: "boothwise.log" in the application storage folder, one line per entry:
// "Boothwise <version>\t<Www Mmm d yyyy> <hh:mm:ss GMT+hhmm>\t<message>\n". When the file grows beyond
// 500000 bytes it is cut down to its last 200000 characters. It sits at the foot of the layers and knows
// nothing above them: the version is handed to it at start, and upload() only asks for the upload, which
// LogUploader (connected at start) sends and reports.
class Logger : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 MAX_BYTES = 500000;
    static constexpr qsizetype KEEP_CHARS = 200000;
    static inline const QString FILE_NAME = QStringLiteral("boothwise.log");

    static Logger &getInstance();

    // Sets `file`. log() calls it when nothing has.
    void init();
    // Appends one line; reports nothing. Safe from any thread; a line logged while logging is dropped.
    void log(const QString &msg);
    // Sends the log file to the support script: emits uploadRequested, which the application connects to its
    // LogUploader at start. Unconnected, nothing is sent.
    void upload();
    // The application version every line carries; set at start.
    void setAppVersion(const QString &version);
    QString appVersion() const;

    // The log file's path; public because the backup upload sends it too.
    QString file;

    // The line for `msg` at local time `now` (C-locale English names, "GMT+0100"-style offset). Line breaks
    // in the message are written escaped (see oneLine), so one entry is always one line of the file.
    static QString formatLine(const QString &version, const QDateTime &now, const QString &msg);
    // `msg` with every line-ending character written as an escape: LF as "\\n", CR as "\\r", VT, FF, NEL and
    // the Unicode line and paragraph separators as "\\uXXXX".
    static QString oneLine(const QString &msg);
    // The last `keep` UTF-16 units of `text`, one fewer when the cut would split a surrogate pair; empty
    // when `keep` is 0 or less.
    static QString lastCharacters(const QString &text, qsizetype keep);

signals:
    void uploadRequested();

private:
    Logger() = default;
    ~Logger() override;
    void cutIfTooLarge();

    mutable QMutex m_mutex;
    QString m_appVersion;
};
