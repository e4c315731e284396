/*
 * Keeps values in a hash and answers with the statuses of a real store. The failing flag is tested
 * before the hash is touched, so a failed call changes neither the values nor the write count.
 */
#include "platform/MemoryProtectedStorage.h"

namespace {
const QString FAILURE = QStringLiteral("protected storage not available");
}

ProtectedStorage::ReadResult MemoryProtectedStorage::read(const QString &key)
{
    if (m_failing)
        return {Status::Failed, QString(), FAILURE};
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return {Status::NotFound, QString(), QString()};
    return {Status::Ok, *it, QString()};
}

bool MemoryProtectedStorage::write(const QString &key, const QString &value, QString *error)
{
    if (m_failing) {
        if (error)
            *error = FAILURE;
        return false;
    }
    // Overwriting a key counts too, even with the same value.
    ++m_writes;
    m_values.insert(key, value);
    return true;
}

bool MemoryProtectedStorage::remove(const QString &key, QString *error)
{
    if (m_failing) {
        if (error)
            *error = FAILURE;
        return false;
    }
    // Removing an absent key succeeds as well.
    m_values.remove(key);
    return true;
}
