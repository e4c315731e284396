#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

// Puts finished files in their places durably, off the event thread (FileWorker's sync lane and pool):
// every file is fsync'ed, then renamed over its target, then each target folder is fsync'ed once. Only after
// finished() may a caller record that the files are there. A file whose sync or rename fails is removed (its
// target stays as it was) and reported; the others go on.
//
// syncAhead() lets the fsync of a file that is complete run while later files still arrive (several at
// once: each mostly waits for the disk's cache flush); start() then only waits for what is left.
class DurableCommit : public QObject
{
    Q_OBJECT
public:
    struct Move
    {
        QString from;
        QString to;
    };

    explicit DurableCommit(QObject *parent = nullptr);

    // `path` is complete and will not change any more: its fsync may start now.
    void syncAhead(const QString &path);
    // Once per object.
    void start(const QList<Move> &moves);

    // Test seam for a disk that fails to sync: while set, the sync of every file whose target has this
    // file name fails. Empty turns it off.
    static void setFailSyncForTests(const QString &targetName);

signals:
    // One entry per move, in order: "" when the file is in place and durable, else why it is not.
    void finished(const QStringList &errors);

private:
    struct Synced;
    // The syncAhead() jobs under way and their results by path, shared with the threads that run them.
    std::shared_ptr<Synced> m_synced;
    bool m_started = false;
};
