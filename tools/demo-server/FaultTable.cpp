/*
 * Keeps the switched-on faults by endpoint key and hands them to requests. set() stores or removes
 * a fault, take() gives a request its own copy, and waitForChange() parks a request until its
 * key's generation moves on. One mutex guards both hashes, and changes are announced after it is
 * released.
 */
#include "FaultTable.h"

#include <chrono>

const QStringList FaultTable::CONTENT_MODES = {
    QStringLiteral("wrong_md5"),     QStringLiteral("upper_md5"), QStringLiteral("wrong_lead_id"),
    QStringLiteral("empty_lead_id"), QStringLiteral("msg"),       QStringLiteral("count_mismatch"),
    QStringLiteral("bad_sql")};
const QStringList FaultTable::TRANSPORT_MODES = {
    QStringLiteral("http500"),    QStringLiteral("malformed_xml"), QStringLiteral("empty_body"),
    QStringLiteral("short_body"), QStringLiteral("reset"),         QStringLiteral("hang")};

QString Fault::transportMode() const
{
    for (const QString &m : modes) {
        if (FaultTable::TRANSPORT_MODES.contains(m))
            return m;
    }
    return {};
}

QString FaultTable::set(const QString &key, const QString &modes, const QString &text, int count)
{
    Fault fault;
    for (const QString &part : modes.split(u',', Qt::SkipEmptyParts)) {
        const QString m = part.trimmed();
        if (m == u"none")
            continue;
        // Returning here, before the lock, leaves the key's earlier fault in place when any mode
        // is unknown.
        if (!CONTENT_MODES.contains(m) && !TRANSPORT_MODES.contains(m))
            return QStringLiteral("unknown mode: ") + m;
        fault.modes.append(m);
    }
    fault.text = text;
    fault.remaining = count > 0 ? count : 0;
    fault.key = key;
    {
        std::lock_guard lock(m_mutex);
        if (fault.isNone())
            m_faults.remove(key);
        else
            m_faults.insert(key, fault);
        // Clearing counts as a change too, so the number rises on both branches and a waiter on
        // this key is released.
        ++m_generation[key];
    }
    m_changed.notify_all();
    return {};
}

void FaultTable::clear()
{
    {
        std::lock_guard lock(m_mutex);
        m_faults.clear();
        for (auto it = m_generation.begin(); it != m_generation.end(); ++it)
            ++it.value();
    }
    m_changed.notify_all();
}

Fault FaultTable::take(const QStringList &keys)
{
    std::lock_guard lock(m_mutex);
    for (const QString &key : keys) {
        auto it = m_faults.find(key);
        if (it == m_faults.end())
            continue;
        Fault fault = it.value();
        // Counting down does not touch the generation: a hanging request stays until a real change.
        if (it->remaining > 0 && --it->remaining == 0)
            m_faults.erase(it);
        return fault;
    }
    return {};
}

bool FaultTable::waitForChange(const QString &key, const std::atomic<bool> &stopping)
{
    std::unique_lock lock(m_mutex);
    const quint64 start = m_generation.value(key);
    // The flag is not guarded by m_mutex, so a wake-up could be missed; the 200 ms timeout makes
    // the loop look again.
    while (!stopping && m_generation.value(key) == start)
        m_changed.wait_for(lock, std::chrono::milliseconds(200));
    return !stopping;
}

void FaultTable::wakeAll()
{
    m_changed.notify_all();
}
