#pragma once

#include "kit/Image.h"

#include <QUrl>

// An Image whose source is a texture (atlas or asset store) or a file URL ("file:" or "qrc:"; a plain local
// path also works). Files are decoded on a later turn of the event loop with their EXIF orientation applied;
// `complete` follows when the picture is shown, `ioError` when the file cannot be read (the loader is then
// empty). A texture source also reports `complete`, queued, so listeners connected right after setSource
// see it. Setting another source drops a load still pending. Scale mode ShowAll unless set.
class ImageLoader : public Image
{
    Q_OBJECT
public:
    explicit ImageLoader(QWidget *parent = nullptr);
    ~ImageLoader() override;

    QString styleLookupKey() const override { return QStringLiteral("ImageLoader"); }

    void setSource(const Texture &texture);
    void setSource(const QUrl &url);
    // Empties the loader (no picture, pending load dropped).
    void clearSource();
    QUrl sourceUrl() const { return m_url; }
    bool isLoaded() const { return hasTexture(); }

signals:
    void complete();
    void ioError(const QString &message);

private:
    void load(quint64 generation);

    QUrl m_url;
    quint64 m_generation = 0;
};
