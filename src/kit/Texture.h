#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QRectF>
#include <optional>

class QPainter;
class QUrl;

// A named image of the atlas or the asset store. Sizes are in texture pixels; `scale` says how large one
// texture pixel is drawn (the theme draws atlas skins at SCALE).
struct Texture
{
    QPixmap pixmap;
    // Nine-slice centre in texture pixels (null: none).
    QRect grid;
    // Three-slice: the stretchable span along `threeSliceHorizontal` (start, length in texture pixels).
    int threeSliceStart = -1;
    int threeSliceLength = -1;
    bool threeSliceHorizontal = true;
    qreal scale = 1.0;
    bool smoothing = true;

    bool isNull() const { return pixmap.isNull(); }
    // Texture pixels.
    QSize size() const { return pixmap.size(); }
    // Drawn size (texture pixels times scale).
    QSizeF scaledSize() const { return QSizeF(pixmap.size()) * scale; }

    Texture withGrid(const QRect &g) const;
    Texture withThreeSlice(int start, int length, bool horizontal = true) const;
    Texture withScale(qreal s) const;
};

// A skin is what a control's background or icon draws: nothing, a plain rectangle, or a texture that may be
// tinted (white textures multiplied by a colour; only the low 24 bits of a colour value count).
struct Skin
{
    enum Kind { None, Fill, Image };
    Kind kind = None;
    QColor fill;
    Texture texture;
    std::optional<quint32> tint;
    qreal alpha = 1.0;

    static Skin none() { return {}; }
    static Skin color(quint32 rgb, qreal alpha = 1.0);
    static Skin image(const Texture &t, std::optional<quint32> tint = std::nullopt, qreal alpha = 1.0);
    bool isNone() const { return kind == None; }
};

namespace Kit {
QColor rgb24(quint32 value);
// The texture tinted with the colour (cached by pixmap and colour).
QPixmap tinted(const QPixmap &white, quint32 rgb);
// Draws a texture into `target`: nine-slice when it has a grid, three-slice when it has one, else stretched.
void drawTexture(QPainter &p, const QRectF &target, const Texture &t, std::optional<quint32> tint = std::nullopt,
                 qreal alpha = 1.0);
void drawSkin(QPainter &p, const QRectF &target, const Skin &skin, qreal alpha = 1.0);
// Scales a texture to cover the target completely (cropping what overflows), keeping its aspect ratio.
QRectF coverRect(const QSizeF &source, const QRectF &target);
QRectF fitRect(const QSizeF &source, const QRectF &target);
// Local path of a file, resource or plain path URL; empty for anything else.
QString localPathOf(const QUrl &url);
// Reads the image file at `path` (EXIF orientation applied); a null texture and the reader's error in
// `error` when it cannot be read.
Texture readTexture(const QString &path, QString *error);
} // namespace Kit
