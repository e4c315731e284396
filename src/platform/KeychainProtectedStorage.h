#pragma once

#include "platform/ProtectedStorage.h"

// Secrets in the system keychain (Secret Service on Linux) through QtKeychain, service "boothwise109".
// QtKeychain's plain-text fallback is never used: without a keychain every call fails. Each call waits for
// the keychain in a local event loop, at most `timeoutMs`.
class KeychainProtectedStorage : public ProtectedStorage
{
public:
    static inline const QString SERVICE = QStringLiteral("boothwise109");

    explicit KeychainProtectedStorage(const QString &service = SERVICE, int timeoutMs = 30000);
    ReadResult read(const QString &key) override;
    bool write(const QString &key, const QString &value, QString *error) override;
    bool remove(const QString &key, QString *error) override;

private:
    QString m_service;
    int m_timeoutMs;
};
