#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <mutex>

// The record of every request the app made: one JSON object per line in `requests.jsonl` of the store,
// and the same lines in memory for GET /_control/requests.
class RequestLog
{
public:
    explicit RequestLog(const QString &filePath);

    // Adds "seq" and "time" to the entry, writes it and returns its sequence number (from 1).
    qint64 append(QJsonObject entry);
    // The lines whose sequence number is above `since`, each ending in a line feed.
    QByteArray linesSince(qint64 since) const;

    // Values of these variables are never written; the entry holds their length instead.
    static bool isSecret(const QString &name);

private:
    QString m_filePath;
    mutable std::mutex m_mutex;
    qint64 m_seq = 0;
    QList<QPair<qint64, QByteArray>> m_lines;
};
