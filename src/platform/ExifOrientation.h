#pragma once

#include <QByteArray>
#include <QString>

// Reads the EXIF tag Orientation (0x0112) of the primary image directory (IFD0) of a JPEG. A small reader of
// our own rather than QImageReader::transformation(): pictures are turned only for 3, 6 and 8, and the
// mirrored orientations must be told apart from "none".
namespace ExifOrientation {
// The tag's value as decimal text ("1" ... "8", or any other number a file holds); "" when the data is no
// JPEG, has no EXIF segment, no such tag, or the segment is cut short.
QString read(const QByteArray &jpeg);
// `jpeg` with an EXIF segment holding only that orientation put right after its start marker (any EXIF
// segment it had is dropped). For sample pictures and tests. Returns `jpeg` unchanged when it is no JPEG.
QByteArray withOrientation(const QByteArray &jpeg, int orientation);
} // namespace ExifOrientation
