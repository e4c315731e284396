#pragma once

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QSize>
#include <QString>

// Stores pictures of the photo, card, sketch and signature fields as files in one folder, with their upright
// thumbnails. The work is done off the event thread (the *Async forms, one task each, so a caller takes only
// the result of the task it started); nothing here knows the lead documents.
//
// Files are written atomically under new names (FileNames::nextImageFileName) and never replace a file of
// another picture; the caller records the names and only then deletes the files they replace.
namespace PictureStore {
constexpr int THUMB_SIZE = 512;
// JPEG qualities (0-100) of a re-encoded picture and of a thumbnail.
constexpr int IMAGE_QUALITY = 80;
constexpr int THUMB_QUALITY = 70;

struct Result
{
    enum class Failure
    {
        None,
        // The data is no picture that can be decoded; nothing was written.
        NotDecoded,
        // The JPEG encoder failed; nothing was written.
        EncodeFailed,
        // A file could not be written; nothing was left behind.
        WriteFailed,
    };
    Failure failure = Failure::None;
    QString error;
    // The names written in the folder; thumbName is empty when the stored picture could not be decoded
    // again for its thumbnail (the picture is kept).
    QString imageName;
    QString thumbName;
    // The stored picture's pixel size as stored, and the thumbnail's.
    QSize imageSize;
    QSize thumbSize;
    bool ok() const { return failure == Failure::None; }
};

// The thumbnail's size for a picture of `size` turned by `orientation` (the EXIF text): the longer side is
// THUMB_SIZE, the other scaled alike with the fraction cut; "6" and "8" swap the sides.
QSize thumbnailSize(const QSize &size, const QString &orientation);
// An opaque thumbnail of `image` (pixels as stored, any size): scaled so that the longer side is THUMB_SIZE,
// then turned by 180 degrees for "3", a quarter turn clockwise for "6", anticlockwise for "8"; any other
// orientation, the mirrored ones included, is not turned.
QImage thumbnail(const QImage &image, const QString &orientation);
// Decodes `data` with its pixels as stored (no orientation applied). When `targetSize` is valid the decoder
// delivers that size (JPEG decoders scale while decoding). Null when it does not decode.
QImage decode(const QByteArray &data, const QSize &targetSize = QSize(), QString *error = nullptr);
// JPEG bytes of `image` at `quality`, carrying no metadata (no text, no colour profile); empty with `error`
// on failure.
QByteArray encodeJpeg(const QImage &image, int quality, QString *error = nullptr);

// A picture from the camera or the photo library: `media` decoded, re-encoded as JPEG (IMAGE_QUALITY,
// pixels as stored, no metadata) and written; that JPEG decoded again for the thumbnail, turned by the
// orientation of `media`.
Result storeEncoded(const QByteArray &media, const QString &folder);
// A file chosen by the user: its bytes are decoded first (nothing is written when they are no picture),
// then copied byte for byte under a ".jpg" name, and the thumbnail made from them.
Result storeCopy(const QString &sourcePath, const QString &folder);
// A drawn picture (sketch, signature): `image` written as JPEG (IMAGE_QUALITY) with its thumbnail.
Result storeImage(const QImage &image, const QString &folder);

QFuture<Result> storeEncodedAsync(const QByteArray &media, const QString &folder);
QFuture<Result> storeCopyAsync(const QString &sourcePath, const QString &folder);
QFuture<Result> storeImageAsync(const QImage &image, const QString &folder);
} // namespace PictureStore
