#pragma once

class QObject;
class QThread;
class QThreadPool;

// The worker threads for file work that must stay off the event thread. Each lane runs its jobs in the
// order they were posted; results go back to the event thread only as queued signals of objects that live
// in the lane. Two lanes, so that waiting for the disk to sync one file never holds up writing and
// digesting the next one while it arrives.
class FileWorker
{
public:
    enum class Lane
    {
        Write, // writing and digesting downloads
        Sync   // fsync and rename
    };
    // Started on first use; stopped (after the jobs already posted) when the application object goes.
    static QThread *thread(Lane lane);
    // An object that lives in the lane's thread, for posting jobs that report nothing back.
    static QObject *context(Lane lane);
    // A few threads for fsyncs of separate files: a sync waits mostly for the disk's cache flush, and the
    // disk serves several at once about as fast as one.
    static QThreadPool *syncPool();
};
