#include "kit/ImageLoader.h"

#include <QFileInfo>
#include <QTimer>

ImageLoader::ImageLoader(QWidget *parent) : Image(parent)
{
    setScaleMode(ScaleMode::ShowAll);
}

ImageLoader::~ImageLoader() = default;

void ImageLoader::setSource(const Texture &texture)
{
    ++m_generation;
    m_url.clear();
    setTexture(texture);
    const quint64 gen = m_generation;
    QTimer::singleShot(0, this, [this, gen] {
        if (gen == m_generation && hasTexture())
            emit complete();
    });
}

void ImageLoader::setSource(const QUrl &url)
{
    ++m_generation;
    m_url = url;
    setTexture(Texture());
    if (url.isEmpty())
        return;
    const quint64 gen = m_generation;
    QTimer::singleShot(0, this, [this, gen] { load(gen); });
}

void ImageLoader::clearSource()
{
    ++m_generation;
    m_url.clear();
    setTexture(Texture());
}

void ImageLoader::load(quint64 generation)
{
    if (generation != m_generation)
        return;
    const QString path = Kit::localPathOf(m_url);
    if (path.isEmpty()) {
        emit ioError(
            QStringLiteral("Unsupported image location: %1").arg(m_url.toDisplayString(QUrl::RemoveQuery)));
        return;
    }
    QString error;
    const Texture t = Kit::readTexture(path, &error);
    if (t.isNull()) {
        emit ioError(QStringLiteral("Cannot read image %1: %2").arg(QFileInfo(path).fileName(), error));
        return;
    }
    setTexture(t);
    emit complete();
}
