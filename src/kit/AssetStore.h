#pragma once

#include "kit/Texture.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>
#include <functional>

// Textures loaded from files by URL and kept under names. Files are queued with enqueue() and read by
// loadQueue(), one file per turn of the event loop (EXIF orientation applied). The progress callback gets
// the share of the batch done after each file and 1.0 exactly once at the end, also for an empty queue
// (queued, never from inside loadQueue). A file that cannot be read is skipped and reported by `failed`;
// it still counts towards the progress. Loading a name again replaces its texture.
class AssetStore : public QObject
{
    Q_OBJECT
public:
    using ProgressCallback = std::function<void(qreal ratio)>;

    explicit AssetStore(QObject *parent = nullptr);
    ~AssetStore() override;

    // Queues a file ("file:" or "qrc:" URL, or a local path) under `name`.
    void enqueue(const QString &name, const QUrl &fileUrl);
    // Queues a file under its base name (the file name without its extension).
    void enqueue(const QUrl &fileUrl);
    int queueLength() const { return int(m_queue.size()); }

    // Loads what is queued now as one batch; a batch started while another is loading runs after it.
    void loadQueue(ProgressCallback onProgress);
    bool isLoading() const { return !m_batches.isEmpty(); }

    // A null Texture when there is none of that name.
    Texture getTexture(const QString &name) const { return m_textures.value(name); }
    bool hasTexture(const QString &name) const { return m_textures.contains(name); }
    QStringList textureNames() const;
    void addTexture(const QString &name, const Texture &texture);
    void removeTexture(const QString &name);
    // Drops every texture, the queue and every batch still loading (their callbacks are not called).
    void purge();

signals:
    void failed(const QString &name, const QString &error);

private:
    struct Pending
    {
        QString name;
        QUrl url;
    };
    struct Batch
    {
        QList<Pending> files;
        int done = 0;
        ProgressCallback callback;
    };
    void scheduleNext();
    void step(quint64 generation);
    bool loadFile(const Pending &file);

    QList<Pending> m_queue;
    QList<Batch> m_batches;
    QHash<QString, Texture> m_textures;
    quint64 m_generation = 0;
    bool m_scheduled = false;
};
