/*
 * Each logged entry gets a number and a UTC time, and is stored as one line both in memory and at
 * the end of a file. Readers are served from memory.
 */
#include "RequestLog.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>

RequestLog::RequestLog(const QString &filePath) : m_filePath(filePath) {}

bool RequestLog::isSecret(const QString &name)
{
    // `apidata` carries the password digest as well.
    return name.compare(u"pw", Qt::CaseInsensitive) == 0 ||
           name.compare(u"password", Qt::CaseInsensitive) == 0 ||
           name.compare(u"apidata", Qt::CaseInsensitive) == 0;
}

qint64 RequestLog::append(QJsonObject entry)
{
    // One lock spans numbering and storing, so the order of lines matches their numbers.
    std::lock_guard lock(m_mutex);
    const qint64 seq = ++m_seq;
    entry.insert(QStringLiteral("seq"), seq);
    entry.insert(QStringLiteral("time"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    QByteArray line = QJsonDocument(entry).toJson(QJsonDocument::Compact);
    line.append('\n');
    m_lines.append({seq, line});
    QFile file(m_filePath);
    // If opening fails, the line still stays in memory and its number is returned.
    if (file.open(QIODevice::Append)) {
        file.write(line);
    }
    return seq;
}

QByteArray RequestLog::linesSince(qint64 since) const
{
    std::lock_guard lock(m_mutex);
    QByteArray out;
    for (const auto &[seq, line] : m_lines) {
        if (seq > since)
            out.append(line);
    }
    return out;
}
