/*
 * Writes a file and computes its MD5 on a worker thread while the event thread merely posts jobs.
 * StreamingFileWriter turns append, finish and discard into queued jobs on
 * StreamingFileWriterCore, which holds the file, the digest, the size and the first error. Jobs
 * run in posting order, so open precedes the writes, and finish or discard follows them. Results
 * come back as queued signals. The backlog counter is touched by both threads and is therefore
 * guarded by a mutex.
 */
#include "platform/StreamingFileWriter.h"

#include "platform/FileWorker.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Call it directly after the failing system call, since a later call may overwrite errno.
QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A rename changes the folder, not the file, so the folder needs an fsync of its own before the
// new name is durable.
bool syncFolderOf(const QString &path, QString *error)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The error text is taken before close(), which may itself change errno.
    if (fd < 0 || ::fsync(fd) != 0) {
        *error = errnoText();
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    return true;
}
} // namespace

// The worker half: owns the file and the digest; every member runs in the FileWorker thread, except the
// backlog counter, which both sides touch under the mutex.
class StreamingFileWriterCore : public QObject
{
    Q_OBJECT
public:
    explicit StreamingFileWriterCore(const QString &path) : m_file(path), m_md5(QCryptographicHash::Md5) {}

    void open()
    {
        // Unbuffered, so a full disk shows up in write() itself and Qt holds no bytes back when
        // commit() calls fsync on the handle.
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            setError(m_file.errorString());
    }

    void write(const QByteArray &bytes)
    {
        if (m_error.isEmpty()) {
            if (m_file.write(bytes) != bytes.size())
                setError(m_file.errorString());
            else {
                m_md5.addData(bytes);
                m_size += bytes.size();
            }
        }
        bool wake = false;
        {
            QMutexLocker lock(&m_mutex);
            // Bytes dropped after an error are subtracted too, so a waiting caller is still woken.
            // With 9 MiB queued in 1 MiB chunks, the fifth write brings the count to 4 MiB, half
            // the limit, and drained() is emitted.
            m_queued -= bytes.size();
            wake = m_waiting && m_queued <= StreamingFileWriter::BACKLOG_LIMIT / 2;
            if (wake)
                m_waiting = false;
        }
        if (wake)
            emit drained();
    }

    void finish(const QString &commitPath)
    {
        if (m_error.isEmpty())
            commitPath.isEmpty() ? close() : commit(commitPath);
        // Tested again rather than in an else, because close() or commit() may just have set the
        // error.
        if (!m_error.isEmpty()) {
            discard();
            emit finished(false, QString(), m_size, m_error);
            return;
        }
        emit finished(true, QString::fromLatin1(m_md5.result().toHex()), m_size, QString());
    }

    void discard()
    {
        m_file.close();
        QFile::remove(m_file.fileName());
    }

    // Counted on the event thread when the bytes are handed on.
    void queue(qint64 bytes)
    {
        QMutexLocker lock(&m_mutex);
        m_queued += bytes;
    }
    bool backlogged()
    {
        QMutexLocker lock(&m_mutex);
        if (m_queued <= StreamingFileWriter::BACKLOG_LIMIT)
            return false;
        // Asking arms the signal: drained() follows a call that returned true, once for each such
        // wait.
        m_waiting = true;
        return true;
    }

signals:
    void writeFailed(const QString &error);
    void drained();
    void finished(bool ok, const QString &md5, qint64 size, const QString &error);

private:
    void setError(const QString &error)
    {
        // The first error wins, so writeFailed() is emitted at most once and finish() reports the
        // original cause.
        if (!m_error.isEmpty())
            return;
        m_error = error;
        emit writeFailed(error);
    }

    void close()
    {
        m_file.close();
        if (m_file.error() != QFileDevice::NoError)
            setError(m_file.errorString());
    }

    void commit(const QString &target)
    {
        // The data must reach the disk before the rename, or a crash could leave the target name
        // on an incomplete file.
        if (::fsync(m_file.handle()) != 0) {
            setError(errnoText());
            return;
        }
        m_file.close();
        if (::rename(QFile::encodeName(m_file.fileName()).constData(),
                     QFile::encodeName(target).constData()) != 0) {
            setError(errnoText());
            return;
        }
        QString why;
        if (!syncFolderOf(target, &why))
            setError(why);
    }

    QFile m_file;
    QCryptographicHash m_md5;
    qint64 m_size = 0;
    QString m_error;
    QMutex m_mutex;
    qint64 m_queued = 0;
    bool m_waiting = false;
};

StreamingFileWriter::StreamingFileWriter(const QString &path, QObject *parent)
    : QObject(parent), m_path(path), m_core(new StreamingFileWriterCore(path))
{
    // The core is created without a parent, because a QObject that has one cannot be moved to
    // another thread.
    m_core->moveToThread(FileWorker::thread(FileWorker::Lane::Write));
    connect(m_core, &StreamingFileWriterCore::writeFailed, this, &StreamingFileWriter::writeFailed,
            Qt::QueuedConnection);
    connect(m_core, &StreamingFileWriterCore::drained, this, &StreamingFileWriter::drained,
            Qt::QueuedConnection);
    connect(m_core, &StreamingFileWriterCore::finished, this, &StreamingFileWriter::finished,
            Qt::QueuedConnection);
    StreamingFileWriterCore *core = m_core;
    QMetaObject::invokeMethod(
        core, [core] { core->open(); }, Qt::QueuedConnection);
}

StreamingFileWriter::~StreamingFileWriter()
{
    // The jobs capture the core and not the writer, which no longer exists when this last one
    // runs.
    StreamingFileWriterCore *core = m_core;
    const bool remove = !m_closed;
    // Jobs run in order: whatever is still queued for the core runs before it goes.
    QMetaObject::invokeMethod(
        core,
        [core, remove] {
            if (remove)
                core->discard();
            delete core;
        },
        Qt::QueuedConnection);
}

void StreamingFileWriter::append(const QByteArray &bytes)
{
    if (m_closed || bytes.isEmpty())
        return;
    StreamingFileWriterCore *core = m_core;
    // Counted before the job is posted, so write() cannot subtract bytes that were not yet added.
    core->queue(bytes.size());
    QMetaObject::invokeMethod(
        core, [core, bytes] { core->write(bytes); }, Qt::QueuedConnection);
}

void StreamingFileWriter::finish(const QString &commitPath)
{
    if (m_closed)
        return;
    m_closed = true;
    StreamingFileWriterCore *core = m_core;
    QMetaObject::invokeMethod(
        core, [core, commitPath] { core->finish(commitPath); }, Qt::QueuedConnection);
}

void StreamingFileWriter::discard()
{
    // Also after finish(): the file is then removed once that has run.
    m_closed = true;
    StreamingFileWriterCore *core = m_core;
    QMetaObject::invokeMethod(
        core, [core] { core->discard(); }, Qt::QueuedConnection);
}

bool StreamingFileWriter::isBacklogged() const
{
    return m_core->backlogged();
}

#include "StreamingFileWriter.moc"
