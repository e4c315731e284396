/*
 * Syncs finished files, renames them to their targets and syncs the target folders, away from the
 * caller's thread. syncAhead() puts early syncs on a pool and collects their results in a shared,
 * mutex-guarded record; start() queues a job on the sync lane that waits for that record, runs
 * commitAll() and sends the errors back. Calls to syncAhead() must come before start(), which
 * closes the object to further work.
 */
#include "platform/DurableCommit.h"

#include "platform/FileWorker.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {
// Guards the name below, which is set by the caller and read on the sync thread.
QMutex g_seamMutex;
QString g_failSyncName;

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool failsSyncForTests(const QString &target)
{
    QMutexLocker lock(&g_seamMutex);
    return !g_failSyncName.isEmpty() && QFileInfo(target).fileName() == g_failSyncName;
}

// Returns "" or why the file could not be synced.
QString syncFile(const QString &path, bool folder)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0)
        return errnoText();
    const int rc = ::fsync(fd);
    // The error text is taken before close(), which could overwrite errno.
    const QString why = rc != 0 ? errnoText() : QString();
    ::close(fd);
    return why;
}

// Keeps one error per move, in order, where an empty string means no failure so far. If the second
// of three syncs fails, the result is "", the reason, "", and only the first and third files are
// renamed.
QStringList commitAll(const QList<DurableCommit::Move> &moves, QHash<QString, QString> &synced)
{
    QStringList errors;
    errors.reserve(moves.size());
    for (const DurableCommit::Move &m : moves) {
        // An early result is used up by take(); a file without one is synced here.
        if (failsSyncForTests(m.to))
            errors.append(QStringLiteral("Input/output error"));
        else if (synced.contains(m.from))
            errors.append(synced.take(m.from));
        else
            errors.append(syncFile(m.from, false));
    }
    // A set, so ten files for one folder cost a single folder sync.
    QSet<QString> folders;
    for (qsizetype i = 0; i < moves.size(); ++i) {
        if (errors.at(i).isEmpty() && ::rename(QFile::encodeName(moves.at(i).from).constData(),
                                               QFile::encodeName(moves.at(i).to).constData()) != 0)
            errors[i] = errnoText();
        if (errors.at(i).isEmpty())
            folders.insert(QFileInfo(moves.at(i).to).absolutePath());
        else
            QFile::remove(moves.at(i).from);
    }
    for (const QString &folder : std::as_const(folders)) {
        const QString why = syncFile(folder, true);
        if (why.isEmpty())
            continue;
        // The rename may not survive a crash: those files are not durably in place.
        for (qsizetype i = 0; i < moves.size(); ++i)
            if (errors.at(i).isEmpty() && QFileInfo(moves.at(i).to).absolutePath() == folder)
                errors[i] = why;
    }
    return errors;
}
} // namespace

// Held by shared pointer, so queued work can still use it after the DurableCommit is gone.
struct DurableCommit::Synced
{
    QMutex mutex;
    QWaitCondition idle;
    int pending = 0;
    QHash<QString, QString> errors;

    // The results of every syncAhead() so far, once all of them have run.
    QHash<QString, QString> wait()
    {
        QMutexLocker lock(&mutex);
        while (pending > 0)
            idle.wait(&mutex);
        // Hands the results over and leaves the record empty.
        return std::exchange(errors, {});
    }
};

class DurableCommitJob : public QObject
{
    Q_OBJECT
public:
    void run(const QList<DurableCommit::Move> &moves, QHash<QString, QString> synced)
    {
        emit done(commitAll(moves, synced));
    }
signals:
    void done(const QStringList &errors);
};

DurableCommit::DurableCommit(QObject *parent) : QObject(parent), m_synced(std::make_shared<Synced>()) {}

void DurableCommit::syncAhead(const QString &path)
{
    if (m_started)
        return;
    {
        // Counted before the work is queued, so wait() cannot see zero while a sync is still to
        // run.
        QMutexLocker lock(&m_synced->mutex);
        ++m_synced->pending;
    }
    FileWorker::syncPool()->start([synced = m_synced, path] {
        const QString why = syncFile(path, false);
        QMutexLocker lock(&synced->mutex);
        synced->errors.insert(path, why);
        if (--synced->pending == 0)
            synced->idle.wakeAll();
    });
}

void DurableCommit::start(const QList<Move> &moves)
{
    if (m_started)
        return;
    m_started = true;
    auto *job = new DurableCommitJob();
    job->moveToThread(FileWorker::thread(FileWorker::Lane::Sync));
    // Queued, so finished() is emitted on this object's thread, and not at all once this object is
    // destroyed.
    connect(job, &DurableCommitJob::done, this, &DurableCommit::finished, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        job,
        [job, moves, synced = m_synced] {
            // Blocks the sync lane, not the caller, until the early syncs have ended.
            job->run(moves, synced->wait());
            // Deleted on the thread it lives in; the queued signal carries its own copy of the
            // errors.
            delete job;
        },
        Qt::QueuedConnection);
}

void DurableCommit::setFailSyncForTests(const QString &targetName)
{
    QMutexLocker lock(&g_seamMutex);
    g_failSyncName = targetName;
}

#include "DurableCommit.moc"
