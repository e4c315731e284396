#include "platform/KeychainProtectedStorage.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <qt6keychain/keychain.h>

namespace {
// Filled on the keychain thread; read by the caller only after `done` was acquired.
struct Outcome
{
    QSemaphore done;
    std::atomic_bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QString text;
};
} // namespace

struct KeychainProtectedStorage::Answer
{
    bool answered = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString = QStringLiteral("keychain did not answer");
    QString text;
};

namespace {
// The keychain thread and the object its jobs hang from. Used from the event thread only.
struct KeychainThread
{
    QThread thread;
    QObject *context = nullptr;
    // The last job that did not answer in time, while it is still outstanding.
    std::shared_ptr<Outcome> stalled;
};
KeychainThread *keychainThread = nullptr;

void stopKeychainThread()
{
    if (!keychainThread)
        return;
    // The jobs are asynchronous, so the thread's loop is free to stop at once.
    keychainThread->thread.quit();
    keychainThread->thread.wait();
    delete keychainThread;
    keychainThread = nullptr;
}

// Started on first use and stopped when the application object goes; nullptr without one.
KeychainThread *sharedThread()
{
    if (!keychainThread && QCoreApplication::instance()) {
        keychainThread = new KeychainThread;
        keychainThread->thread.setObjectName(QStringLiteral("keychain"));
        // Owned by the thread: deleted, with any job still outstanding, when the thread ends.
        keychainThread->context = new QObject();
        keychainThread->context->moveToThread(&keychainThread->thread);
        QObject::connect(&keychainThread->thread, &QThread::finished, keychainThread->context,
                         &QObject::deleteLater);
        keychainThread->thread.start();
        qAddPostRoutine(stopKeychainThread);
    }
    return keychainThread;
}
} // namespace

KeychainProtectedStorage::KeychainProtectedStorage(const QString &service, int timeoutMs)
    : m_service(service), m_timeoutMs(timeoutMs)
{
}

KeychainProtectedStorage::Answer KeychainProtectedStorage::run(Kind kind, const QString &key,
                                                               const QString &value)
{
    Answer answer;
    KeychainThread *shared = sharedThread();
    if (!shared) {
        answer.errorString = QStringLiteral("keychain used without an application");
        return answer;
    }
    if (shared->stalled && !shared->stalled->finished.load()) {
        answer.errorString = QStringLiteral("keychain did not answer an earlier call");
        return answer;
    }
    shared->stalled.reset();

    auto outcome = std::make_shared<Outcome>();
    QObject *context = shared->context;
    const QString service = m_service;
    QMetaObject::invokeMethod(
        context,
        [outcome, context, service, kind, key, value] {
            QKeychain::Job *job = nullptr;
            switch (kind) {
            case Kind::Read:
                job = new QKeychain::ReadPasswordJob(service, context);
                break;
            case Kind::Write: {
                auto *write = new QKeychain::WritePasswordJob(service, context);
                write->setTextData(value);
                job = write;
                break;
            }
            case Kind::Remove:
                job = new QKeychain::DeletePasswordJob(service, context);
                break;
            }
            job->setAutoDelete(true);
            job->setInsecureFallback(false);
            job->setKey(key);
            QObject::connect(job, &QKeychain::Job::finished, context, [outcome](QKeychain::Job *j) {
                outcome->error = j->error();
                outcome->errorString = j->errorString();
                if (auto *r = qobject_cast<QKeychain::ReadPasswordJob *>(j))
                    outcome->text = r->textData();
                outcome->finished.store(true);
                outcome->done.release();
            });
            job->start();
        },
        Qt::QueuedConnection);

    // A plain wait: this thread dispatches nothing until the keychain has answered or the time is up.
    if (!outcome->done.tryAcquire(1, m_timeoutMs)) {
        shared->stalled = outcome;
        return answer;
    }
    answer.answered = true;
    answer.error = outcome->error;
    answer.errorString = outcome->errorString;
    answer.text = outcome->text;
    return answer;
}

ProtectedStorage::ReadResult KeychainProtectedStorage::read(const QString &key)
{
    const Answer a = run(Kind::Read, key, QString());
    if (a.answered && a.error == QKeychain::NoError)
        return {Status::Ok, a.text, QString()};
    if (a.answered && a.error == QKeychain::EntryNotFound)
        return {Status::NotFound, QString(), QString()};
    return {Status::Failed, QString(), a.errorString};
}

bool KeychainProtectedStorage::write(const QString &key, const QString &value, QString *error)
{
    const Answer a = run(Kind::Write, key, value);
    if (a.answered && a.error == QKeychain::NoError)
        return true;
    if (error)
        *error = a.errorString;
    return false;
}

bool KeychainProtectedStorage::remove(const QString &key, QString *error)
{
    const Answer a = run(Kind::Remove, key, QString());
    if (a.answered && (a.error == QKeychain::NoError || a.error == QKeychain::EntryNotFound))
        return true;
    if (error)
        *error = a.errorString;
    return false;
}
