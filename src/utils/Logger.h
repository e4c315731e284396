#pragma once

#include <QDateTime>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

class ServicePopup;

// The application's log: "boothwise.log" in the application storage folder, one line per entry:
// "Boothwise <version>\t<Www Mmm d yyyy> <hh:mm:ss GMT+hhmm>\t<message>\n". When the file grows beyond
// 500000 bytes it is cut down to its last 200000 characters. upload() sends a copy to the support script.
class Logger : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 MAX_BYTES = 500000;
    static constexpr qsizetype KEEP_CHARS = 200000;
    static inline const QString FILE_NAME = QStringLiteral("boothwise.log");
    static inline const QString UPLOAD_PATH = QStringLiteral("/_qro_support/get_boothwise_log.php");

    static Logger &getInstance();

    // Sets `file`. log() calls it when nothing has.
    void init();
    // Appends one line; reports nothing. Safe from any thread; a line logged while logging is dropped.
    void log(const QString &msg);
    // Posts a snapshot of the log file (never the file being appended to) to the support script, showing
    // progress and the outcome in a new ServicePopup.
    void upload();

    // The log file's path; public because the backup upload sends it too.
    QString file;

    // The line for `msg` at local time `now` (C-locale English names, "GMT+0100"-style offset).
    static QString formatLine(const QString &version, const QDateTime &now, const QString &msg);
    // The last `keep` UTF-16 units of `text`, one fewer when the cut would split a surrogate pair; empty
    // when `keep` is 0 or less.
    static QString lastCharacters(const QString &text, qsizetype keep);
    // The popup of the latest upload (for owners and tests).
    ServicePopup *uploadPopup() const;

private:
    Logger() = default;
    ~Logger() override;
    void cutIfTooLarge();

    QMutex m_mutex;
    QPointer<ServicePopup> m_popup;
};
