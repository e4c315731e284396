/*
 * Loads an atlas image with an XML index and hands out named textures cut from it. fromFiles gets
 * the pixels, through readPixels or Qt's image reader, and passes them to the constructor, which
 * parses the index into m_regions. Nothing is cut at that point: getTexture cuts a region on its
 * first request and keeps the pixmap in m_pixmaps, which copies of the atlas share. A failure of
 * the whole atlas goes to m_error, while a bad entry is noted in m_skipped and parsing goes on.
 */
#include "kit/TextureAtlas.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QResource>
#include <QSysInfo>
#include <QXmlStreamReader>
#include <QtEndian>
#include <cstring>

namespace {

// Writes `out` only on success, so a caller's default survives a missing or non-numeric attribute.
// Fractions are rounded: "12.6" gives 13.
bool readInt(const QXmlStreamAttributes &a, QLatin1String name, int &out)
{
    if (!a.hasAttribute(name))
        return false;
    bool ok = false;
    // Tools write whole numbers, some as "12.0".
    const double v = a.value(name).toDouble(&ok);
    if (!ok)
        return false;
    out = qRound(v);
    return true;
}

} // namespace

TextureAtlas::TextureAtlas(const QImage &image, const QByteArray &indexXml) : m_image(image)
{
    if (m_image.isNull())
        m_error = QStringLiteral("The atlas image is empty");
    parse(indexXml);
}

QImage TextureAtlas::readPixels(const QString &path, QString *error)
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return QImage();
    };
    // A compiled-in resource stored uncompressed is used where it lies; anything else is read and copied.
    const QResource resource(path);
    QByteArray bytes;
    const uchar *data = nullptr;
    qint64 size = 0;
    // `bytes` stays null in this branch; the return at the end relies on that to tell resource
    // memory from a local buffer.
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression) {
        data = resource.data();
        size = resource.size();
    } else {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return failed(f.errorString());
        bytes = f.readAll();
        data = reinterpret_cast<const uchar *>(bytes.constData());
        size = bytes.size();
    }
    // The size test comes first so that neither the signature compare nor the three header reads
    // below run past the data.
    if (size < 16 || std::memcmp(data, "BWAT", 4) != 0)
        return failed(QStringLiteral("not an atlas pixel file"));
    const quint32 width = qFromLittleEndian<quint32>(data + 4);
    const quint32 height = qFromLittleEndian<quint32>(data + 8);
    const quint32 bytesPerLine = qFromLittleEndian<quint32>(data + 12);
    // The limits are checked before any pixel is touched. With width at most 16384, width * 4
    // cannot overflow, and the 64-bit product keeps a huge row length from wrapping. A 100 x 50
    // image at 400 bytes per line needs 20000 bytes after the 16-byte header.
    if (width == 0 || height == 0 || width > 16384 || height > 16384 || bytesPerLine < width * 4 ||
        qint64(bytesPerLine) * height > size - 16)
        return failed(QStringLiteral("bad atlas pixel file size"));
    // This QImage only refers to the memory and does not own it.
    const QImage inPlace(data + 16, int(width), int(height), qsizetype(bytesPerLine),
                         QImage::Format_ARGB32_Premultiplied);
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian) {
        QImage swapped(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < int(height); ++y)
            for (int x = 0; x < int(width); ++x)
                swapped.setPixel(x, y, qFromLittleEndian<quint32>(data + 16 + y * bytesPerLine + x * 4));
        return swapped;
    }
    // Used in place only while the bytes live as long as the program (a compiled-in resource).
    return bytes.isNull() ? inPlace : inPlace.copy();
}

TextureAtlas TextureAtlas::fromFiles(const QString &imagePath, const QString &indexPath)
{
    // Ready pixels where the build wrote them, else any image file Qt reads.
    QString error;
    QImage image;
    if (imagePath.endsWith(QLatin1String(".argb"))) {
        image = readPixels(imagePath, &error);
    } else {
        QImageReader reader(imagePath);
        image = reader.read();
        error = reader.errorString();
    }
    QFile f(indexPath);
    if (!f.open(QIODevice::ReadOnly)) {
        // The image is kept, but the error makes isValid() false.
        TextureAtlas a;
        a.m_image = image;
        a.m_error = QStringLiteral("Cannot read atlas index %1: %2").arg(indexPath, f.errorString());
        return a;
    }
    TextureAtlas a(image, f.readAll());
    // Set after the constructor has run, so this message with path and reason replaces the general
    // one about an empty image.
    if (image.isNull())
        a.m_error = QStringLiteral("Cannot read atlas image %1: %2").arg(imagePath, error);
    return a;
}

void TextureAtlas::parse(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    bool sawRoot = false;
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (r.name() == QLatin1String("TextureAtlas")) {
            sawRoot = true;
            m_imagePath = r.attributes().value(QLatin1String("imagePath")).toString();
            continue;
        }
        if (r.name() != QLatin1String("SubTexture"))
            continue;
        const QXmlStreamAttributes a = r.attributes();
        const QString name = a.value(QLatin1String("name")).toString();
        Region reg;
        int x = 0, y = 0, w = 0, h = 0;
        // Name, position and a positive size are required; an entry lacking one of them is
        // reported and skipped.
        if (name.isEmpty() || !readInt(a, QLatin1String("x"), x) || !readInt(a, QLatin1String("y"), y) ||
            !readInt(a, QLatin1String("width"), w) || !readInt(a, QLatin1String("height"), h) || w <= 0 ||
            h <= 0) {
            m_skipped.append(QStringLiteral("SubTexture \"%1\" at line %2: missing or bad position or size")
                                 .arg(name)
                                 .arg(r.lineNumber()));
            continue;
        }
        reg.rect = QRect(x, y, w, h);
        // Without an image there are no bounds to test, so the entries are still collected and
        // names() works, though getTexture returns a null Texture.
        if (!m_image.isNull() && !m_image.rect().contains(reg.rect)) {
            m_skipped.append(QStringLiteral("SubTexture \"%1\": outside the atlas image").arg(name));
            continue;
        }
        int fx = 0, fy = 0, fw = 0, fh = 0;
        // Both frame sizes must be positive, otherwise the frame stays null and the sprite counts
        // as untrimmed. Missing offsets stay 0.
        if (readInt(a, QLatin1String("frameWidth"), fw) && readInt(a, QLatin1String("frameHeight"), fh) &&
            fw > 0 && fh > 0) {
            readInt(a, QLatin1String("frameX"), fx);
            readInt(a, QLatin1String("frameY"), fy);
            reg.frame = QRect(fx, fy, fw, fh);
        }
        int gx = 0, gy = 0, gw = 0, gh = 0;
        if (readInt(a, QLatin1String("gridX"), gx) && readInt(a, QLatin1String("gridY"), gy) &&
            readInt(a, QLatin1String("gridW"), gw) && readInt(a, QLatin1String("gridH"), gh) && gw > 0 &&
            gh > 0)
            reg.grid = QRect(gx, gy, gw, gh);
        // -1 marks "no slice", because 0 is a valid start. Start and length are taken together or
        // not at all.
        int ss = -1, sl = -1;
        if (readInt(a, QLatin1String("sliceStart"), ss) && readInt(a, QLatin1String("sliceLength"), sl) &&
            ss >= 0 && sl > 0) {
            reg.sliceStart = ss;
            reg.sliceLength = sl;
            // A missing or unknown direction counts as horizontal.
            reg.sliceHorizontal = a.value(QLatin1String("sliceDirection")) != QLatin1String("vertical");
        }
        // For a duplicate name the last region wins, but the name is listed once, at its first
        // position.
        if (!m_regions.contains(name))
            m_names.append(name);
        m_regions.insert(name, reg);
    }
    // Regions read before the error stay in m_regions; only isValid() and errorString() show the
    // failure.
    if (r.hasError())
        m_error = QStringLiteral("Atlas index is not well-formed (line %1): %2")
                      .arg(r.lineNumber())
                      .arg(r.errorString());
    else if (!sawRoot)
        m_error = QStringLiteral("Atlas index has no TextureAtlas element");
}

Texture TextureAtlas::getTexture(const QString &name) const
{
    auto it = m_regions.constFind(name);
    if (it == m_regions.constEnd() || m_image.isNull())
        return {};
    // A new name inserts a null pixmap, which marks it as not cut yet. The hash sits behind a
    // shared pointer, so this const method can fill it for every copy of the atlas.
    QPixmap &pm = (*m_pixmaps)[name];
    if (pm.isNull()) {
        const QImage part = m_image.copy(it->rect);
        if (it->frame.isNull()) {
            pm = QPixmap::fromImage(part);
        } else {
            // Trimmed sprite: put it back into its full frame.
            QImage full(it->frame.size(), QImage::Format_ARGB32_Premultiplied);
            full.fill(Qt::transparent);
            QPainter p(&full);
            // Frame offsets are the negated position of the part in its frame: frameX -3 and
            // frameY -2 draw the part at (3, 2).
            p.drawImage(QPoint(-it->frame.x(), -it->frame.y()), part);
            p.end();
            pm = QPixmap::fromImage(full);
        }
    }
    Texture t;
    t.pixmap = pm;
    t.grid = it->grid;
    // Without a slice the Texture keeps its own default values for these fields.
    if (it->sliceStart >= 0) {
        t.threeSliceStart = it->sliceStart;
        t.threeSliceLength = it->sliceLength;
        t.threeSliceHorizontal = it->sliceHorizontal;
    }
    return t;
}
