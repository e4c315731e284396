/*
 * Creates two lane threads and a sync pool on first use, under one mutex, and ends them in a post
 * routine of the application object. Each lane pairs a thread with an object moved into it, so
 * work queued to that object runs in the lane's event loop.
 */
#include "platform/FileWorker.h"

#include <QCoreApplication>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QThreadPool>

namespace {
constexpr int SYNC_THREADS = 8;

QMutex g_mutex;
QThread *g_threads[2] = {nullptr, nullptr};
QObject *g_contexts[2] = {nullptr, nullptr};
QThreadPool *g_syncPool = nullptr;
bool g_routineAdded = false;

void stopWorkers()
{
    QMutexLocker lock(&g_mutex);
    // The Write lane ends first, so what its last jobs queue to the Sync lane still comes ahead of
    // that lane's quit. The pool is waited for last.
    for (int i = 0; i < 2; ++i) {
        if (!g_threads[i])
            continue;
        // Queued behind the jobs already posted, so those still run; quit() alone would drop them.
        QMetaObject::invokeMethod(
            g_contexts[i], [] { QThread::currentThread()->quit(); }, Qt::QueuedConnection);
        g_threads[i]->wait();
        delete g_contexts[i];
        delete g_threads[i];
        g_contexts[i] = nullptr;
        g_threads[i] = nullptr;
    }
    if (g_syncPool) {
        g_syncPool->waitForDone();
        delete g_syncPool;
        g_syncPool = nullptr;
    }
}

void addStopRoutine()
{
    // Without an application object nothing is registered and the flag stays false, so the next
    // lane or pool created tries again.
    if (!g_routineAdded && QCoreApplication::instance()) {
        g_routineAdded = true;
        qAddPostRoutine(stopWorkers);
    }
}

// The caller must hold g_mutex. Returns the lane's index into both arrays.
int ensureLane(FileWorker::Lane lane)
{
    const int i = lane == FileWorker::Lane::Write ? 0 : 1;
    if (g_threads[i])
        return i;
    g_threads[i] = new QThread();
    g_threads[i]->setObjectName(i == 0 ? QStringLiteral("FileWrite") : QStringLiteral("FileSync"));
    g_contexts[i] = new QObject();
    g_contexts[i]->moveToThread(g_threads[i]);
    g_threads[i]->start();
    addStopRoutine();
    return i;
}
} // namespace

QThread *FileWorker::thread(Lane lane)
{
    QMutexLocker lock(&g_mutex);
    return g_threads[ensureLane(lane)];
}

QObject *FileWorker::context(Lane lane)
{
    QMutexLocker lock(&g_mutex);
    return g_contexts[ensureLane(lane)];
}

QThreadPool *FileWorker::syncPool()
{
    QMutexLocker lock(&g_mutex);
    if (!g_syncPool) {
        g_syncPool = new QThreadPool();
        g_syncPool->setObjectName(QStringLiteral("FileSyncPool"));
        g_syncPool->setMaxThreadCount(SYNC_THREADS);
        addStopRoutine();
    }
    return g_syncPool;
}
