#include "kit/ImageLoader.h"

#include <QFileInfo>
#include <QImageReader>
#include <QTimer>

namespace {

// Local path of a file, resource or plain path URL; empty for anything else.
QString localPathOf(const QUrl &url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    if (url.scheme().isEmpty())
        return url.path();
    return {};
}

} // namespace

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
    const QString path = localPathOf(m_url);
    if (path.isEmpty()) {
        emit ioError(
            QStringLiteral("Unsupported image location: %1").arg(m_url.toDisplayString(QUrl::RemoveQuery)));
        return;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage img = reader.read();
    if (img.isNull()) {
        emit ioError(
            QStringLiteral("Cannot read image %1: %2").arg(QFileInfo(path).fileName(), reader.errorString()));
        return;
    }
    Texture t;
    t.pixmap = QPixmap::fromImage(img);
    setTexture(t);
    emit complete();
}
