#pragma once

#include <QString>
#include <QStringList>

// Storage for secrets (the login digest and the configured passwords), apart from the settings store.
// Calls are synchronous; implementations that talk to a service wait for its answer without dispatching
// events of the calling thread, so a save that writes a secret is complete when it returns.
class ProtectedStorage
{
public:
    enum class Status
    {
        Ok,
        // The storage answered: there is no value under the key.
        NotFound,
        // The storage did not answer or refused; the value, if any, cannot be known.
        Failed,
    };
    struct ReadResult
    {
        Status status = Status::Failed;
        QString value;
        QString error;
    };

    // The keys held here.
    static const QStringList &keys();

    virtual ~ProtectedStorage() = default;
    virtual ReadResult read(const QString &key) = 0;
    virtual bool write(const QString &key, const QString &value, QString *error) = 0;
    // Removing a key that holds nothing succeeds.
    virtual bool remove(const QString &key, QString *error) = 0;
};
