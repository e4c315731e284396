/*
 * Turns encoded bytes, a file or a drawn image into the bytes to keep plus a source for the
 * thumbnail, and lets writePair put both on disk. Pixels stay as stored until thumbnail(), which
 * alone applies the orientation text, so the sizes given to the decoder are those before turning.
 * No state is kept between calls; the async forms run the same functions on the thread pool.
 */
#include "platform/PictureStore.h"

#include "platform/ExifOrientation.h"
#include "utils/FileNames.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrent>

namespace PictureStore {
namespace {
// The two quarter turns, after which width and height change places.
bool turnsSideways(const QString &orientation)
{
    return orientation == QLatin1String("6") || orientation == QLatin1String("8");
}

// The scaled picture's size before turning.
QSize scaledSize(const QSize &size)
{
    // The invalid size returned here makes decode() deliver the picture unscaled.
    if (size.isEmpty())
        return {};
    // 1024x333 gives s = 0.5 and 512x166, the half pixel cut. Smaller pictures are enlarged:
    // 256x128 becomes 512x256.
    const double s = size.width() >= size.height() ? double(THUMB_SIZE) / size.width()
                                                   : double(THUMB_SIZE) / size.height();
    // A very thin picture keeps at least one pixel: 2048x2 gives 512 by 0.5, which would be cut to
    // 0.
    return QSize(qMax(1, int(size.width() * s)), qMax(1, int(size.height() * s)));
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // QSaveFile collects the bytes in a temporary file and puts it at `path` only in commit(), so
    // a failed open, short write or failed commit leaves `path` as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error =
            QDir::toNativeSeparators(QFileInfo(path).fileName()) + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

// Writes the picture bytes and the thumbnail made from `forThumb` (already at the scaled size, or null).
Result writePair(const QString &folder, const QByteArray &imageBytes, const QSize &imageSize,
                 const QImage &forThumb, const QString &orientation)
{
    Result r;
    r.imageSize = imageSize;
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        r.failure = Result::Failure::WriteFailed;
        r.error = QStringLiteral("the picture folder cannot be made");
        return r;
    }
    QByteArray thumbBytes;
    if (!forThumb.isNull()) {
        const QImage thumb = thumbnail(forThumb, orientation);
        // A thumbnail that cannot be encoded is no failure of the whole: the empty bytes lead to
        // the picture being stored alone, with the reason left in r.error.
        thumbBytes = encodeJpeg(thumb, THUMB_QUALITY, &r.error);
        r.thumbSize = thumb.size();
    }
    r.imageName = FileNames::nextImageFileName(folder);
    const QString imagePath = QDir(folder).filePath(r.imageName);
    if (!writeFile(imagePath, imageBytes, &r.error)) {
        r.failure = Result::Failure::WriteFailed;
        r.imageName.clear();
        return r;
    }
    if (thumbBytes.isEmpty()) {
        // Reset so that no thumbnail size is reported without a thumbnail name.
        r.thumbSize = QSize();
        return r;
    }
    r.thumbName = FileNames::nextImageFileName(folder);
    if (!writeFile(QDir(folder).filePath(r.thumbName), thumbBytes, &r.error)) {
        // Both or neither: the picture just written goes again.
        QFile::remove(imagePath);
        r.failure = Result::Failure::WriteFailed;
        r.imageName.clear();
        r.thumbName.clear();
    }
    return r;
}

// The reader's idea of the stored size; invalid when it can't tell without decoding.
QSize storedSize(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Sides as stored, the same frame that decode() and scaledSize() work in.
    reader.setAutoTransform(false);
    return reader.size();
}
} // namespace

QSize thumbnailSize(const QSize &size, const QString &orientation)
{
    // 2048x1024 scales to 512x256; orientation "6" then makes it 256x512.
    const QSize s = scaledSize(size);
    return turnsSideways(orientation) ? s.transposed() : s;
}

QImage thumbnail(const QImage &image, const QString &orientation)
{
    if (image.isNull())
        return {};
    // Sources decoded at the thumbnail's size pass through without resampling: 512x166 gives a
    // factor of 1. scaledSize() has already fixed the proportions, so the aspect ratio is ignored
    // here; keeping it would let the cut fraction shrink the longer side.
    const QSize size = scaledSize(image.size());
    QImage scaled =
        image.size() == size ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QTransform turn;
    if (orientation == QLatin1String("3"))
        turn.rotate(180);
    else if (orientation == QLatin1String("6"))
        turn.rotate(90);
    else if (orientation == QLatin1String("8"))
        turn.rotate(-90);
    if (!turn.isIdentity())
        scaled = scaled.transformed(turn);
    // Opaque: whatever is transparent shows white.
    QImage canvas(scaled.size(), QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(0, 0, scaled);
    p.end();
    return canvas;
}

QImage decode(const QByteArray &data, const QSize &targetSize, QString *error)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // thumbnail() does the turning; a reader that turned the pixels as well would have it applied
    // twice.
    reader.setAutoTransform(false);
    if (targetSize.isValid())
        reader.setScaledSize(targetSize);
    QImage image = reader.read();
    if (image.isNull() && error)
        *error = reader.errorString();
    return image;
}

QByteArray encodeJpeg(const QImage &image, int quality, QString *error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("no picture to encode");
        return {};
    }
    // JPEG holds no alpha: transparent parts show white.
    QImage rgb = image;
    if (image.hasAlphaChannel()) {
        rgb = QImage(image.size(), QImage::Format_RGB32);
        rgb.fill(Qt::white);
        QPainter p(&rgb);
        p.drawImage(0, 0, image);
    }
    // A fresh image over the same pixels: no text keys, no colour space, nothing of the source.
    const QImage bare =
        QImage(rgb.constBits(), rgb.width(), rgb.height(), rgb.bytesPerLine(), rgb.format()).copy();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(bare)) {
        if (error)
            *error = writer.errorString();
        return {};
    }
    return out;
}

Result storeEncoded(const QByteArray &media, const QString &folder)
{
    Result r;
    QString error;
    const QImage decoded = decode(media, QSize(), &error);
    if (decoded.isNull()) {
        r.failure = Result::Failure::NotDecoded;
        r.error = error;
        return r;
    }
    const QByteArray jpeg = encodeJpeg(decoded, IMAGE_QUALITY, &error);
    if (jpeg.isEmpty()) {
        r.failure = Result::Failure::EncodeFailed;
        r.error = error;
        return r;
    }
    // The thumbnail comes from the bytes as stored, decoded again.
    const QImage again = decode(jpeg, scaledSize(decoded.size()));
    // The orientation has to come from `media`, since the re-encoded JPEG carries none. Should
    // `again` be null, writePair keeps the picture without a thumbnail.
    return writePair(folder, jpeg, decoded.size(), again, ExifOrientation::read(media));
}

Result storeCopy(const QString &sourcePath, const QString &folder)
{
    Result r;
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) {
        r.failure = Result::Failure::NotDecoded;
        r.error = source.errorString();
        return r;
    }
    const QByteArray bytes = source.readAll();
    source.close();
    // Only the size is asked for here; when it is unknown, scaledSize() returns an invalid size
    // and the decode below runs at full size.
    const QSize size = storedSize(bytes);
    QString error;
    // Decoded once, straight to the thumbnail's size: this is both the check that the file is a picture
    // and the thumbnail's source.
    const QImage forThumb = decode(bytes, scaledSize(size), &error);
    if (forThumb.isNull()) {
        r.failure = Result::Failure::NotDecoded;
        r.error = error;
        return r;
    }
    // Without a size from the reader the decode was unscaled, so forThumb has the stored size.
    return writePair(folder, bytes, size.isValid() ? size : forThumb.size(), forThumb,
                     ExifOrientation::read(bytes));
}

Result storeImage(const QImage &image, const QString &folder)
{
    Result r;
    QString error;
    // A null image ends here as EncodeFailed, before anything is written.
    const QByteArray jpeg = encodeJpeg(image, IMAGE_QUALITY, &error);
    if (jpeg.isEmpty()) {
        r.failure = Result::Failure::EncodeFailed;
        r.error = error;
        return r;
    }
    // The drawn image itself serves as the thumbnail's source, scaled in thumbnail(); the empty
    // orientation means no turn.
    return writePair(folder, jpeg, image.size(), image, QString());
}

QFuture<Result> storeEncodedAsync(const QByteArray &media, const QString &folder)
{
    // Captured by value, so the task does not depend on the caller's objects staying alive.
    return QtConcurrent::run([media, folder] { return storeEncoded(media, folder); });
}

QFuture<Result> storeCopyAsync(const QString &sourcePath, const QString &folder)
{
    return QtConcurrent::run([sourcePath, folder] { return storeCopy(sourcePath, folder); });
}

QFuture<Result> storeImageAsync(const QImage &image, const QString &folder)
{
    return QtConcurrent::run([image, folder] { return storeImage(image, folder); });
}
} // namespace PictureStore
