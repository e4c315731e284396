#pragma once

#include "platform/ProtectedStorage.h"

#include <memory>

// Secrets in the system keychain (Secret Service on Linux) through QtKeychain, service "boothwise109".
// QtKeychain's plain-text fallback is never used: without a keychain every call fails.
//
// The keychain's jobs run on one thread of their own with its own event loop, shared by every instance
// for the life of the application (QtKeychain keeps its job queue on the thread that first used it); each
// call queues its job there and waits for it with a plain wait, at most `timeoutMs`. The calling thread
// dispatches no event meanwhile, so no timer, reply or notification runs in the middle of a save. Jobs run
// in the order of the calls. While a job that did not answer in time is still outstanding, later calls
// fail at once instead of queueing behind it.
class KeychainProtectedStorage : public ProtectedStorage
{
public:
    static inline const QString SERVICE = QStringLiteral("boothwise109");

    explicit KeychainProtectedStorage(const QString &service = SERVICE, int timeoutMs = 30000);

    ReadResult read(const QString &key) override;
    bool write(const QString &key, const QString &value, QString *error) override;
    bool remove(const QString &key, QString *error) override;

private:
    struct Answer;
    enum class Kind
    {
        Read,
        Write,
        Remove,
    };
    Answer run(Kind kind, const QString &key, const QString &value);

    QString m_service;
    int m_timeoutMs;
};
