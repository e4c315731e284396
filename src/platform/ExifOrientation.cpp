/*
 * Finds the EXIF segment of a JPEG and reads tag 0x0112 from the TIFF directory inside it, or
 * builds a copy of the JPEG with a fresh EXIF segment. Both directions step over the header
 * segments by their big-endian length, which counts its own two bytes but not the two of the
 * marker. The reader checks offsets against the data size before using them and answers malformed
 * input with an empty string.
 */
#include "platform/ExifOrientation.h"

#include <QtEndian>

#include <cstring>

namespace {
bool isJpeg(const QByteArray &data)
{
    return data.size() >= 4 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8;
}

// Reads a TIFF structure (the APP1 payload after "Exif\0\0").
QString orientationInTiff(const uchar *tiff, qsizetype size)
{
    if (size < 8)
        return {};
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    const bool big = tiff[0] == 'M' && tiff[1] == 'M';
    if (!little && !big)
        return {};
    auto u16 = [&](qsizetype at) -> quint32 {
        return little ? qFromLittleEndian<quint16>(tiff + at) : qFromBigEndian<quint16>(tiff + at);
    };
    auto u32 = [&](qsizetype at) -> quint32 {
        return little ? qFromLittleEndian<quint32>(tiff + at) : qFromBigEndian<quint32>(tiff + at);
    };
    if (u16(2) != 42)
        return {};
    // Offsets count from the start of the TIFF header, so one below 8 would point into the header
    // itself. The 64-bit type keeps the sum below from wrapping for an offset near 2^32.
    const qint64 ifd = u32(4);
    if (ifd < 8 || ifd + 2 > size)
        return {};
    const quint32 count = u16(ifd);
    for (quint32 i = 0; i < count; ++i) {
        // Entries of 12 bytes follow the two-byte count: with the directory at 8, entry 1 starts
        // at 8 + 2 + 12 = 22.
        const qint64 entry = ifd + 2 + qint64(i) * 12;
        if (entry + 12 > size)
            return {};
        if (u16(entry) != 0x0112)
            continue;
        // A SHORT fills the first two bytes of the four-byte value field in either byte order, so
        // the type decides the read: a big-endian 6 is stored as 00 06 00 00, which would give
        // 393216 as a LONG.
        const quint32 type = u16(entry + 2);
        // SHORT as written by every camera; LONG accepted too.
        if (type == 3)
            return QString::number(u16(entry + 8));
        if (type == 4)
            return QString::number(u32(entry + 8));
        return {};
    }
    return {};
}
} // namespace

namespace ExifOrientation {
QString read(const QByteArray &jpeg)
{
    if (!isJpeg(jpeg))
        return {};
    const auto *d = reinterpret_cast<const uchar *>(jpeg.constData());
    const qsizetype size = jpeg.size();
    qsizetype at = 2;
    while (at + 4 <= size) {
        if (d[at] != 0xFF)
            return {};
        const uchar marker = d[at + 1];
        // Fill bytes before a marker.
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        // Start of scan or end of image: the header segments are over.
        if (marker == 0xDA || marker == 0xD9)
            return {};
        const qsizetype length = qFromBigEndian<quint16>(d + at + 2);
        if (length < 2 || at + 2 + length > size)
            return {};
        // A length of 8 covers the length field and the six identifier bytes. The TIFF data starts
        // 2 + 2 + 6 = 10 bytes after the marker and has length - 8 bytes.
        if (marker == 0xE1 && length >= 8 && std::memcmp(d + at + 4, "Exif\0\0", 6) == 0)
            return orientationInTiff(d + at + 10, length - 8);
        at += 2 + length;
    }
    return {};
}

QByteArray withOrientation(const QByteArray &jpeg, int orientation)
{
    if (!isJpeg(jpeg))
        return jpeg;
    // "Exif\0\0", then a big-endian TIFF header and IFD0 with one SHORT entry, no next IFD.
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);
    QByteArray entry(12, '\0');
    qToBigEndian<quint16>(0x0112, entry.data());
    qToBigEndian<quint16>(3, entry.data() + 2);
    qToBigEndian<quint32>(1, entry.data() + 4);
    qToBigEndian<quint16>(quint16(orientation), entry.data() + 8);
    tiff += entry;
    tiff += QByteArray(4, '\0');
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    QByteArray length(2, '\0');
    // The payload is 6 + 8 + 2 + 12 + 4 = 32 bytes, so the length field holds 34.
    qToBigEndian<quint16>(quint16(payload.size() + 2), length.data());
    segment += length + payload;

    // Keep every segment but an earlier EXIF one.
    QByteArray out = jpeg.left(2) + segment;
    const auto *d = reinterpret_cast<const uchar *>(jpeg.constData());
    qsizetype at = 2;
    while (at + 4 <= jpeg.size() && d[at] == 0xFF && d[at + 1] != 0xDA) {
        const qsizetype len = qFromBigEndian<quint16>(d + at + 2);
        if (len < 2 || at + 2 + len > jpeg.size())
            break;
        const bool exif = d[at + 1] == 0xE1 && len >= 8 && std::memcmp(d + at + 4, "Exif\0\0", 6) == 0;
        if (!exif)
            out += jpeg.mid(at, 2 + len);
        at += 2 + len;
    }
    // The rest is copied unparsed, from the start of scan or from the first place where the walk
    // could not go on.
    out += jpeg.mid(at);
    return out;
}
} // namespace ExifOrientation
