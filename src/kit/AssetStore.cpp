/*
 * Reads queued image files into named textures without holding up the event loop for a whole
 * batch. loadQueue() moves the queue into a batch, and step() reads one file, reports progress and
 * schedules the next step until no batch is left. Signal handlers and callbacks may change the
 * store in between, so purge() raises m_generation and steps of an older generation stop.
 */
#include "kit/AssetStore.h"

#include <QFileInfo>
#include <QTimer>

AssetStore::AssetStore(QObject *parent) : QObject(parent) {}

AssetStore::~AssetStore() = default;

void AssetStore::enqueue(const QString &name, const QUrl &fileUrl)
{
    m_queue.append({name, fileUrl});
}

void AssetStore::enqueue(const QUrl &fileUrl)
{
    enqueue(QFileInfo(fileUrl.path()).completeBaseName(), fileUrl);
}

QStringList AssetStore::textureNames() const
{
    QStringList names = m_textures.keys();
    names.sort();
    return names;
}

void AssetStore::addTexture(const QString &name, const Texture &texture)
{
    m_textures.insert(name, texture);
}

void AssetStore::removeTexture(const QString &name)
{
    m_textures.remove(name);
}

void AssetStore::purge()
{
    ++m_generation;
    m_textures.clear();
    m_queue.clear();
    m_batches.clear();
    // A step still pending will return on its old generation, so a new load must be free to
    // schedule its own.
    m_scheduled = false;
}

void AssetStore::loadQueue(ProgressCallback onProgress)
{
    Batch b;
    b.files = std::move(m_queue);
    m_queue.clear();
    b.callback = std::move(onProgress);
    m_batches.append(std::move(b));
    scheduleNext();
}

void AssetStore::scheduleNext()
{
    if (m_scheduled || m_batches.isEmpty())
        return;
    m_scheduled = true;
    const quint64 gen = m_generation;
    QTimer::singleShot(0, this, [this, gen] { step(gen); });
}

void AssetStore::step(quint64 generation)
{
    if (generation != m_generation)
        return;
    m_scheduled = false;
    if (m_batches.isEmpty())
        return;
    Batch &b = m_batches.first();
    if (b.done < b.files.size()) {
        // Copied, since a failed handler that calls loadQueue() may reallocate m_batches; the
        // batch is fetched anew below for the same reason.
        const Pending file = b.files.at(b.done);
        loadFile(file);
        if (generation != m_generation)
            return; // a failure handler purged the store
        ++m_batches.first().done;
    }
    const Batch &cur = m_batches.first();
    const int total = int(cur.files.size());
    const bool finished = cur.done >= total;
    // Four files give 0.25, 0.5, 0.75 and 1.0; an empty batch counts as finished, which avoids
    // dividing by zero.
    const qreal ratio = finished ? 1.0 : qreal(cur.done) / total;
    const ProgressCallback cb = cur.callback;
    if (finished)
        m_batches.removeFirst();
    // The callback may enqueue, load or purge.
    if (cb)
        cb(ratio);
    if (generation != m_generation)
        return;
    scheduleNext();
}

bool AssetStore::loadFile(const Pending &file)
{
    const QString path = Kit::localPathOf(file.url);
    if (path.isEmpty()) {
        emit failed(
            file.name,
            QStringLiteral("Unsupported location %1").arg(file.url.toDisplayString(QUrl::RemoveQuery)));
        return false;
    }
    QString error;
    const Texture t = Kit::readTexture(path, &error);
    if (t.isNull()) {
        emit failed(file.name, QStringLiteral("Cannot read %1: %2").arg(QFileInfo(path).fileName(), error));
        return false;
    }
    // Reached only after a good read, so a failed reload keeps the earlier texture of that name.
    m_textures.insert(file.name, t);
    return true;
}
