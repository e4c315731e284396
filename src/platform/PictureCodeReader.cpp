/*
 * Each read gets a watcher of its own that carries the worker's outcome to the event thread and is
 * then deleted; m_watcher points at the newest one. Starting another read or destroying the object
 * cuts the old watcher's connection, so a superseded worker runs to its end unheard.
 */
#include "platform/PictureCodeReader.h"

#include <QFutureWatcher>
#include <QImageReader>
#include <QtConcurrent>

PictureCodeReader::PictureCodeReader(std::shared_ptr<const CodeReader> reader, QObject *parent)
    : QObject(parent), m_reader(std::move(reader))
{
}

PictureCodeReader::~PictureCodeReader()
{
    // The worker holds its own share of the reader; its outcome has nobody to go to.
    if (m_watcher)
        m_watcher->disconnect(this);
}

bool PictureCodeReader::isBusy() const
{
    return m_watcher && m_watcher->isRunning();
}

PictureCodeReader::Outcome PictureCodeReader::readFileNow(const QString &path, const CodeReader &reader)
{
    Outcome out;
    QImageReader file(path);
    file.setAutoTransform(true);
    const QImage picture = file.read();
    if (picture.isNull())
        return out;
    out.isPicture = true;
    out.code = reader.read(picture);
    return out;
}

void PictureCodeReader::readFile(const QString &path)
{
    if (m_watcher) {
        m_watcher->disconnect(this);
        m_watcher->deleteLater();
    }
    auto *watcher = new QFutureWatcher<Outcome>(this);
    m_watcher = watcher;
    // Connected before setFuture(), so that a worker that ends at once is not missed.
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher] {
        const Outcome outcome = watcher->result();
        watcher->deleteLater();
        emit finished(outcome);
    });
    // The lambda takes a share of its own, as the worker may outlive this object.
    std::shared_ptr<const CodeReader> reader = m_reader;
    watcher->setFuture(QtConcurrent::run([path, reader] { return readFileNow(path, *reader); }));
}
