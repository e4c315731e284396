#include "platform/KeychainProtectedStorage.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {
struct Outcome
{
    bool done = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString = QStringLiteral("keychain did not answer");
    QString text;
};

// Runs `job` (which deletes itself when it finishes) and waits for it.
std::shared_ptr<Outcome> runJob(QKeychain::Job *job, int timeoutMs)
{
    auto outcome = std::make_shared<Outcome>();
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QEventLoop loop;
    QPointer<QEventLoop> loopGuard(&loop);
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome, loopGuard](QKeychain::Job *j) {
        outcome->done = true;
        outcome->error = j->error();
        outcome->errorString = j->errorString();
        if (auto *r = qobject_cast<QKeychain::ReadPasswordJob *>(j))
            outcome->text = r->textData();
        if (loopGuard)
            loopGuard->quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!outcome->done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return outcome;
}
} // namespace

KeychainProtectedStorage::KeychainProtectedStorage(const QString &service, int timeoutMs)
    : m_service(service), m_timeoutMs(timeoutMs)
{
}

ProtectedStorage::ReadResult KeychainProtectedStorage::read(const QString &key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service); // deletes itself when finished
    job->setKey(key);
    const auto o = runJob(job, m_timeoutMs);
    if (o->done && o->error == QKeychain::NoError)
        return {Status::Ok, o->text, QString()};
    if (o->done && o->error == QKeychain::EntryNotFound)
        return {Status::NotFound, QString(), QString()};
    return {Status::Failed, QString(), o->errorString};
}

bool KeychainProtectedStorage::write(const QString &key, const QString &value, QString *error)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    const auto o = runJob(job, m_timeoutMs);
    if (o->done && o->error == QKeychain::NoError)
        return true;
    if (error)
        *error = o->errorString;
    return false;
}

bool KeychainProtectedStorage::remove(const QString &key, QString *error)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const auto o = runJob(job, m_timeoutMs);
    if (o->done && (o->error == QKeychain::NoError || o->error == QKeychain::EntryNotFound))
        return true;
    if (error)
        *error = o->errorString;
    return false;
}
