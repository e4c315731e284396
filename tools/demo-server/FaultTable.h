#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <mutex>

// One switchable misbehaviour of an endpoint, set by tests through POST /_control/fault.
struct Fault
{
    // Modes that change the content of the normal reply and can be combined (comma-separated):
    // wrong_md5, upper_md5, wrong_lead_id, empty_lead_id, msg, count_mismatch, bad_sql.
    // Modes that change the transport (the first one given wins): http500, malformed_xml, empty_body,
    // short_body, reset, hang.
    QStringList modes;
    QString text;      // the text of `msg`
    int remaining = 0; // requests left before the fault goes back to none; 0 = no limit
    QString key;       // the endpoint key it was found under ("" when none applies)

    bool has(const QString &mode) const { return modes.contains(mode); }
    bool isNone() const { return modes.isEmpty(); }
    QString transportMode() const;
};

// Faults by endpoint key ("get_lead.php", "get_config_db.php:getdata", "content/brochure-en.pdf", "content").
// Handlers run on the server's worker threads, so everything is guarded by one mutex.
class FaultTable
{
public:
    static const QStringList CONTENT_MODES;
    static const QStringList TRANSPORT_MODES;

    // Sets the fault of `key`; modes "none" or empty clear it. Wakes requests hanging on that key.
    // Returns an error text for unknown modes, "" on success.
    QString set(const QString &key, const QString &modes, const QString &text, int count);
    void clear();
    // The fault that applies to a request: the first key of `keys` that has one. Counts it down.
    Fault take(const QStringList &keys);
    // Blocks while the fault of `key` is unchanged and the server runs; true when released by a change.
    bool waitForChange(const QString &key, const std::atomic<bool> &stopping);
    // Releases every waiting request (server stop).
    void wakeAll();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QHash<QString, Fault> m_faults;
    QHash<QString, quint64> m_generation;
};
