#pragma once

#include "platform/ProtectedStorage.h"

#include <QHash>

// Secrets in memory, for tests; can be told to fail like an absent keychain.
class MemoryProtectedStorage : public ProtectedStorage
{
public:
    ReadResult read(const QString &key) override;
    bool write(const QString &key, const QString &value, QString *error) override;
    bool remove(const QString &key, QString *error) override;

    // While set, every call fails as a keychain that does not answer.
    void setFailing(bool failing) { m_failing = failing; }
    bool contains(const QString &key) const { return m_values.contains(key); }
    QString valueOf(const QString &key) const { return m_values.value(key); }
    int writeCount() const { return m_writes; }
    void clear() { m_values.clear(); }

private:
    QHash<QString, QString> m_values;
    bool m_failing = false;
    int m_writes = 0;
};
