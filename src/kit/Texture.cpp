/*
 * Describes images and fills and draws them with a painter. A Skin selects nothing, a fill or a
 * texture; drawSkin() passes textures on to drawTexture(), which tints the pixmap if asked and
 * then draws it sliced or stretched. Tinted copies are kept in one cache shared by all callers.
 * The remaining functions place an image within a rectangle, turn URLs into local paths and read
 * image files.
 */
#include "kit/Texture.h"

#include <QCache>
#include <QImageReader>
#include <QPainter>
#include <QUrl>
#include <qdrawutil.h>

// Like the other with functions, returns a changed copy and leaves this texture alone; the copy
// shares the pixel data until one side changes it.
Texture Texture::withGrid(const QRect &g) const
{
    Texture t = *this;
    t.grid = g;
    return t;
}

Texture Texture::withThreeSlice(int start, int length, bool horizontal) const
{
    Texture t = *this;
    t.threeSliceStart = start;
    t.threeSliceLength = length;
    t.threeSliceHorizontal = horizontal;
    return t;
}

Texture Texture::withScale(qreal s) const
{
    Texture t = *this;
    t.scale = s;
    return t;
}

Skin Skin::color(quint32 rgb, qreal alpha)
{
    Skin s;
    s.kind = Fill;
    s.fill = Kit::rgb24(rgb);
    // The opacity is kept apart from the fill colour, which rgb24() makes opaque; drawSkin()
    // multiplies it in.
    s.alpha = alpha;
    return s;
}

Skin Skin::image(const Texture &t, std::optional<quint32> tint, qreal alpha)
{
    Skin s;
    // A null texture becomes an empty skin, so isNone() also tells callers that an image is
    // absent.
    s.kind = t.isNull() ? None : Image;
    s.texture = t;
    s.tint = tint;
    s.alpha = alpha;
    return s;
}

namespace Kit {

QColor rgb24(quint32 value) { return QColor(QRgb(0xFF000000u | (value & 0xFFFFFFu))); }

QPixmap tinted(const QPixmap &white, quint32 rgb)
{
    static QCache<QString, QPixmap> cache(400);
    // The high byte is masked off, so values that differ only there share an entry. A pixmap's
    // cache key changes with its content, so a modified pixmap gets a new entry.
    const QString key = QStringLiteral("%1/%2").arg(white.cacheKey()).arg(rgb & 0xFFFFFFu);
    if (QPixmap *hit = cache.object(key))
        return *hit;
    QImage img = white.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QColor c = rgb24(rgb);
    // Multiply: a white texture becomes the colour, grey becomes a darker colour, alpha stays.
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = line[x];
            // Grey 200 times a channel of 128 gives 200 * 128 / 255 = 100. The factor is at most
            // 1, so no channel exceeds its alpha and the premultiplied format stays valid.
            line[x] = qRgba(qRed(px) * c.red() / 255, qGreen(px) * c.green() / 255, qBlue(px) * c.blue() / 255,
                            qAlpha(px));
        }
    }
    auto *pm = new QPixmap(QPixmap::fromImage(img));
    // The cache takes ownership of pm. An entry costs 1 of 400, so it is not dropped on insertion
    // and can still be copied below.
    cache.insert(key, pm);
    return *pm;
}

void drawTexture(QPainter &p, const QRectF &target, const Texture &t, std::optional<quint32> tint, qreal alpha)
{
    if (t.isNull() || target.isEmpty())
        return;
    const QPixmap pm = tint ? tinted(t.pixmap, *tint) : t.pixmap;
    p.save();
    // Multiplying keeps an opacity that the caller has already set on the painter.
    p.setOpacity(p.opacity() * alpha);
    p.setRenderHint(QPainter::SmoothPixmapTransform, t.smoothing);
    const QRect src(QPoint(0, 0), pm.size());
    if (!t.grid.isNull()) {
        // QRect::right() is the last column inside, hence the minus one: a 30 wide texture with a
        // grid from 10, 10 wide, has right() 19 and a right margin of 10.
        const QMargins srcM(t.grid.left(), t.grid.top(), src.width() - t.grid.right() - 1,
                            src.height() - t.grid.bottom() - 1);
        // Corners are drawn at the texture's scale and only the middle stretches: a margin of 10
        // at scale 2 takes 20 units of the target.
        const QMargins dstM(qRound(srcM.left() * t.scale), qRound(srcM.top() * t.scale),
                            qRound(srcM.right() * t.scale), qRound(srcM.bottom() * t.scale));
        qDrawBorderPixmap(&p, target.toAlignedRect(), dstM, pm, src, srcM);
    } else if (t.threeSliceStart >= 0 && t.threeSliceLength > 0) {
        const int a = t.threeSliceStart, l = t.threeSliceLength;
        QMargins srcM, dstM;
        if (t.threeSliceHorizontal) {
            // A span of 2 starting at 5 in a 12 wide texture leaves 5 on either side. The zero
            // margins make the other direction stretch as a whole.
            srcM = QMargins(a, 0, src.width() - a - l, 0);
            dstM = QMargins(qRound(a * t.scale), 0, qRound((src.width() - a - l) * t.scale), 0);
        } else {
            srcM = QMargins(0, a, 0, src.height() - a - l);
            dstM = QMargins(0, qRound(a * t.scale), 0, qRound((src.height() - a - l) * t.scale));
        }
        qDrawBorderPixmap(&p, target.toAlignedRect(), dstM, pm, src, srcM);
    } else {
        p.drawPixmap(target, pm, QRectF(src));
    }
    p.restore();
}

void drawSkin(QPainter &p, const QRectF &target, const Skin &skin, qreal alpha)
{
    switch (skin.kind) {
    case Skin::None:
        return;
    case Skin::Fill:
        p.save();
        p.setOpacity(p.opacity() * alpha * skin.alpha);
        p.fillRect(target, skin.fill);
        p.restore();
        return;
    case Skin::Image:
        drawTexture(p, target, skin.texture, skin.tint, alpha * skin.alpha);
        return;
    }
}

QRectF coverRect(const QSizeF &source, const QRectF &target)
{
    if (source.isEmpty())
        return target;
    // The larger factor wins: 100 by 50 in 200 by 200 gives factors 2 and 4, so the result is 400
    // by 200, centred. It reaches past the target, and clipping is left to the caller.
    const qreal s = qMax(target.width() / source.width(), target.height() / source.height());
    QSizeF size = source * s;
    return QRectF(target.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

QRectF fitRect(const QSizeF &source, const QRectF &target)
{
    if (source.isEmpty())
        return target;
    // The smaller factor wins: 100 by 50 in 200 by 200 becomes 200 by 100, centred with a gap
    // above and below.
    const qreal s = qMin(target.width() / source.width(), target.height() / source.height());
    QSizeF size = source * s;
    return QRectF(target.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

QString localPathOf(const QUrl &url)
{
    if (url.isLocalFile())
        return url.toLocalFile();
    // Qt's file classes expect resource paths with a leading colon, so the path /a.png becomes
    // :/a.png.
    if (url.scheme() == QLatin1String("qrc"))
        return QLatin1Char(':') + url.path();
    if (url.scheme().isEmpty())
        return url.path();
    return {};
}

Texture readTexture(const QString &path, QString *error)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage img = reader.read();
    Texture t;
    if (img.isNull()) {
        // The error text is optional and is written only on failure; after a success it keeps its
        // old content.
        if (error)
            *error = reader.errorString();
        return t;
    }
    t.pixmap = QPixmap::fromImage(img);
    return t;
}

} // namespace Kit
