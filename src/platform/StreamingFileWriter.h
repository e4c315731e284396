#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class StreamingFileWriterCore;

// A file written and MD5-digested on the FileWorker thread while its bytes arrive, so the event thread only
// hands the chunks on. Calls are carried out in order; results come back as queued signals.
//
// The file is created (replaced) at `path` by the first job. finish() closes it; with a `commitPath` it is
// also made durable there (fsync, rename, fsync of the folder). A writer destroyed before finish() removes
// its file.
class StreamingFileWriter : public QObject
{
    Q_OBJECT
public:
    // Bytes handed on but not yet written above which isBacklogged() holds; drained() comes once they are
    // down to half of it.
    static constexpr qint64 BACKLOG_LIMIT = 8 * 1024 * 1024;

    explicit StreamingFileWriter(const QString &path, QObject *parent = nullptr);
    ~StreamingFileWriter() override;

    QString path() const { return m_path; }

    void append(const QByteArray &bytes);
    // No more bytes; finished() follows. With `commitPath`, the file is moved there durably first.
    void finish(const QString &commitPath = QString());
    // No more bytes; the file is removed (after a finish() already asked for, once that has run).
    void discard();

    // More than BACKLOG_LIMIT bytes are waiting to be written: the caller should stop reading for now.
    bool isBacklogged() const;

signals:
    // Opening or writing failed; later bytes are dropped, and finish() reports the same error.
    void writeFailed(const QString &error);
    // The backlog went down again after isBacklogged().
    void drained();
    // `md5` is the lower-case hex digest of the `size` bytes written; on failure `error` says why and the
    // file is gone.
    void finished(bool ok, const QString &md5, qint64 size, const QString &error);

private:
    QString m_path;
    StreamingFileWriterCore *m_core = nullptr; // lives in the worker thread
    bool m_closed = false;
};
