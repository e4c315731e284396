// atlasgen: draws every named image of the application's texture atlas and packs them
// into one PNG with an XML index. Runs at build time, headless (offscreen platform).
//
// Usage: atlasgen --icon-font MaterialIcons-Regular.ttf --bold-font SourceSansPro-Bold.ttf
//                 --out-dir DIR
// Writes DIR/atlas.png, DIR/atlas.xml and DIR/atlas.argb (the same pixels ready to use, see writePixels).
//
// Index format (atlas.xml):
//
//   <TextureAtlas imagePath="atlas.png" width="W" height="H">
//     <SubTexture name="button-bg-white" x="2" y="2" width="14" height="14"
//                 gridX="6" gridY="6" gridWidth="2" gridHeight="2"/>
//     <SubTexture name="tab_left" x=".." y=".." width="128" height="88"
//                 threeSliceStart="34" threeSliceLength="60"/>
//     <SubTexture name="icon_home_64" x=".." y=".." width="64" height="64"/>
//     ...
//   </TextureAtlas>
//
//   imagePath           the atlas image, relative to the index
//   width, height       (root) pixel size of the atlas image
//   name                the texture name the screens and the theme ask for
//   x, y, width, height the texture's rectangle in the atlas image, in pixels
//   gridX gridY gridWidth gridHeight
//                       optional nine-slice grid: the stretchable centre region,
//                       relative to the texture's own top-left corner
//   threeSliceStart threeSliceLength
//                       optional horizontal three-slice: the stretchable middle column
//                       starts threeSliceStart pixels from the texture's left edge and is
//                       threeSliceLength pixels wide; the left cap is threeSliceStart wide,
//                       the right cap takes the rest of the width
//
// SubTexture elements are sorted by name. Textures are separated (and kept off the image
// border) by at least PADDING fully transparent pixels. Every pixel is white (0xFFFFFF)
// with some alpha, or fully transparent: the theme tints the images when it draws them.
// The output depends only on the input fonts, so repeated builds give identical files.

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

constexpr int PADDING = 2;
constexpr int ATLAS_WIDTH = 1024;

struct Sprite
{
    QString name;
    QImage image;
    std::optional<QRect> grid;
    std::optional<std::pair<int, int>> threeSlice; // start, length
    QPoint position;
};

[[noreturn]] void fail(const QString &message)
{
    std::fprintf(stderr, "atlasgen: %s\n", qPrintable(message));
    std::exit(1);
}

QImage blank(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void beginPainter(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
}

// Material icons: the glyph's em square is the whole image; the font puts its own
// padding inside the em, like the icon set's design grid.
QImage iconImage(const QString &fontPath, char32_t codepoint, int size)
{
    QRawFont font(fontPath, size, QFont::PreferNoHinting);
    if (!font.isValid())
        fail(QStringLiteral("cannot read icon font %1").arg(fontPath));
    if (!font.supportsCharacter(static_cast<uint>(codepoint)))
        fail(QStringLiteral("icon font lacks U+%1").arg(uint(codepoint), 4, 16, QLatin1Char('0')));
    const QString text = QString::fromUcs4(&codepoint, 1);
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    if (glyphs.size() != 1)
        fail(QStringLiteral("icon font maps U+%1 to %2 glyphs")
                 .arg(uint(codepoint), 4, 16)
                 .arg(glyphs.size()));
    QPainterPath path = font.pathForGlyph(glyphs.first());
    const qreal advance = font.advancesForGlyphIndexes(glyphs).first().x();
    path.translate((size - advance) / 2.0, font.ascent() + (size - font.ascent() - font.descent()) / 2.0);

    QImage image = blank(size, size);
    QPainter painter(&image);
    beginPainter(painter);
    painter.drawPath(path);
    return image;
}

QImage roundedRect(int width, int height, qreal radius)
{
    QImage image = blank(width, height);
    QPainter painter(&image);
    beginPainter(painter);
    painter.drawRoundedRect(QRectF(0, 0, width, height), radius, radius);
    return image;
}

enum class Side
{
    Top,
    Right,
    Bottom,
    Left
};

// The arrow's base lies on the edge that touches the callout; its tip points away.
QImage calloutArrow(Side side)
{
    constexpr int LENGTH = 40; // along the callout edge
    constexpr int DEPTH = 20;  // away from it
    const bool vertical = side == Side::Top || side == Side::Bottom;
    QImage image = vertical ? blank(LENGTH, DEPTH) : blank(DEPTH, LENGTH);
    QPolygonF triangle;
    switch (side) {
    case Side::Top:
        triangle << QPointF(0, DEPTH) << QPointF(LENGTH / 2.0, 0) << QPointF(LENGTH, DEPTH);
        break;
    case Side::Bottom:
        triangle << QPointF(0, 0) << QPointF(LENGTH / 2.0, DEPTH) << QPointF(LENGTH, 0);
        break;
    case Side::Left:
        triangle << QPointF(DEPTH, 0) << QPointF(0, LENGTH / 2.0) << QPointF(DEPTH, LENGTH);
        break;
    case Side::Right:
        triangle << QPointF(0, 0) << QPointF(DEPTH, LENGTH / 2.0) << QPointF(0, LENGTH);
        break;
    }
    QPainter painter(&image);
    beginPainter(painter);
    painter.drawPolygon(triangle);
    return image;
}

QImage checkMark(int size)
{
    QImage image = blank(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const qreal u = size / 64.0;
    QPen pen(Qt::white, 8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    QPainterPath path;
    path.moveTo(16 * u, 33 * u);
    path.lineTo(27 * u, 44 * u);
    path.lineTo(48 * u, 21 * u);
    painter.drawPath(path);
    return image;
}

QImage disc(int size, qreal radius)
{
    QImage image = blank(size, size);
    QPainter painter(&image);
    beginPainter(painter);
    painter.drawEllipse(QPointF(size / 2.0, size / 2.0), radius, radius);
    return image;
}

// Tabs are three-sliced: caps of 34 px keep the rounded corners, the middle stretches.
// A tab leaves 2 px free on a side that meets a neighbour, so neighbours stay apart.
QImage tab(qreal leftRadius, qreal rightRadius, bool gapLeft, bool gapRight)
{
    constexpr int WIDTH = 128;
    constexpr int HEIGHT = 88;
    QImage image = blank(WIDTH, HEIGHT);
    const qreal left = gapLeft ? 2 : 0;
    const qreal right = gapRight ? WIDTH - 2 : WIDTH;
    QPainterPath path;
    path.moveTo(left, HEIGHT);
    path.lineTo(left, leftRadius);
    path.arcTo(QRectF(left, 0, 2 * leftRadius, 2 * leftRadius), 180, -90);
    path.lineTo(right - rightRadius, 0);
    path.arcTo(QRectF(right - 2 * rightRadius, 0, 2 * rightRadius, 2 * rightRadius), 90, -90);
    path.lineTo(right, HEIGHT);
    path.closeSubpath();
    QPainter painter(&image);
    beginPainter(painter);
    painter.drawPath(path);
    return image;
}

// Twelve spokes of rising opacity; the spinner turns the whole image.
QImage spinner(int size)
{
    QImage image = blank(size, size);
    QPainter painter(&image);
    beginPainter(painter);
    painter.translate(size / 2.0, size / 2.0);
    const qreal u = size / 64.0;
    for (int i = 0; i < 12; ++i) {
        QColor color(Qt::white);
        color.setAlphaF(0.15 + 0.85 * i / 11.0);
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(-3 * u, -30 * u, 6 * u, 16 * u), 3 * u, 3 * u);
        painter.rotate(30);
    }
    return image;
}

// Frame around image previews: an opaque outer line fading inwards, hollow centre.
QImage shade()
{
    constexpr int SIZE = 32;
    constexpr int BORDER = 10;
    QImage image = blank(SIZE, SIZE);
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            const int distance = std::min({x, y, SIZE - 1 - x, SIZE - 1 - y});
            int alpha = 0;
            if (distance < 2)
                alpha = 255;
            else if (distance < BORDER) {
                const qreal t = 1.0 - (distance - 1) / qreal(BORDER - 1);
                alpha = qRound(140 * t * t);
            }
            image.setPixel(x, y, qPremultiply(qRgba(255, 255, 255, alpha)));
        }
    }
    return image;
}

QImage spinnerListSelectionOverlay()
{
    constexpr int SIZE = 32;
    QImage image = blank(SIZE, SIZE);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, SIZE, SIZE), QColor(255, 255, 255, 40));
    painter.fillRect(QRect(0, 0, SIZE, 2), Qt::white);
    painter.fillRect(QRect(0, SIZE - 2, SIZE, 2), Qt::white);
    return image;
}

// The mark of the logo: a rounded square with a check mark cut out of it.
void drawMark(QPainter &painter, const QRectF &box)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const qreal r = box.width() * 0.22;
    painter.drawRoundedRect(box, r, r);
    painter.setCompositionMode(QPainter::CompositionMode_Clear);
    const qreal u = box.width() / 64.0;
    QPen pen(Qt::black, 8 * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(box.left() + 17 * u, box.top() + 33 * u);
    path.lineTo(box.left() + 28 * u, box.top() + 44 * u);
    path.lineTo(box.left() + 48 * u, box.top() + 21 * u);
    painter.drawPath(path);
    painter.restore();
}

QPainterPath textPath(const QString &fontPath, qreal pixelSize, const QString &text, qreal *width)
{
    QRawFont font(fontPath, pixelSize, QFont::PreferNoHinting);
    if (!font.isValid())
        fail(QStringLiteral("cannot read font %1").arg(fontPath));
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    QPainterPath path;
    qreal x = 0;
    for (int i = 0; i < glyphs.size(); ++i) {
        QPainterPath glyph = font.pathForGlyph(glyphs.at(i));
        glyph.translate(x, 0);
        path.addPath(glyph);
        x += advances.at(i).x();
    }
    *width = x;
    return path;
}

QImage logo(const QString &boldFont)
{
    constexpr int WIDTH = 320;
    constexpr int HEIGHT = 96;
    QImage image = blank(WIDTH, HEIGHT);
    QPainter painter(&image);
    beginPainter(painter);
    drawMark(painter, QRectF(8, 12, 72, 72));

    // Fit the word mark into the space right of the mark.
    const QString name = QStringLiteral("Boothwise");
    const qreal available = WIDTH - 96 - 8;
    qreal width = 0;
    textPath(boldFont, 100, name, &width);
    const qreal pixelSize = std::floor(std::min<qreal>(60, 100 * available / width));
    QPainterPath path = textPath(boldFont, pixelSize, name, &width);
    const QRectF bounds = path.boundingRect();
    path.translate(96, HEIGHT / 2.0 - bounds.center().y());
    painter.drawPath(path);
    return image;
}

// Stand-in cover for the tablet home screen: a row of stylised fair booths.
QImage coverFallback()
{
    constexpr int WIDTH = 960;
    constexpr int HEIGHT = 360;
    QImage image = blank(WIDTH, HEIGHT);
    QPainter painter(&image);
    beginPainter(painter);

    QLinearGradient glow(0, 0, 0, HEIGHT);
    glow.setColorAt(0, QColor(255, 255, 255, 0));
    glow.setColorAt(1, QColor(255, 255, 255, 90));
    painter.fillRect(QRect(0, 0, WIDTH, HEIGHT), glow);

    constexpr int BOOTHS = 5;
    const qreal boothWidth = WIDTH / qreal(BOOTHS);
    for (int i = 0; i < BOOTHS; ++i) {
        const qreal left = i * boothWidth + 24;
        const qreal right = (i + 1) * boothWidth - 24;
        const qreal roof = 96 + (i % 2) * 24;
        // awning
        QPainterPath awning;
        awning.moveTo(left - 8, roof + 28);
        awning.lineTo(left + 16, roof);
        awning.lineTo(right - 16, roof);
        awning.lineTo(right + 8, roof + 28);
        awning.closeSubpath();
        painter.setBrush(QColor(255, 255, 255, 230));
        painter.drawPath(awning);
        // counter
        painter.setBrush(QColor(255, 255, 255, 160));
        painter.drawRoundedRect(QRectF(left, HEIGHT - 120, right - left, 72), 8, 8);
        // posts
        painter.setBrush(QColor(255, 255, 255, 200));
        painter.drawRect(QRectF(left + 4, roof + 28, 8, HEIGHT - 120 - roof - 28));
        painter.drawRect(QRectF(right - 12, roof + 28, 8, HEIGHT - 120 - roof - 28));
    }
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(0, HEIGHT - 48, WIDTH, 6));
    return image;
}

// Sample business card shown before a card has been photographed.
QImage sampleCard()
{
    constexpr int WIDTH = 400;
    constexpr int HEIGHT = 254; // ISO business card proportions, 85 x 54
    QImage image = blank(WIDTH, HEIGHT);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF card(2, 2, WIDTH - 4, HEIGHT - 4);
    painter.setPen(QPen(Qt::white, 4));
    painter.setBrush(QColor(255, 255, 255, 64));
    painter.drawRoundedRect(card, 16, 16);

    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    drawMark(painter, QRectF(28, 28, 56, 56));
    auto bar = [&painter](qreal x, qreal y, qreal w, qreal h) {
        painter.drawRoundedRect(QRectF(x, y, w, h), h / 2, h / 2);
    };
    bar(104, 34, 200, 18); // name
    bar(104, 64, 136, 12); // position
    painter.setBrush(QColor(255, 255, 255, 200));
    bar(28, 150, 240, 10); // company
    bar(28, 172, 190, 10); // street
    bar(28, 194, 160, 10); // town
    bar(28, 216, 210, 10); // phone and e-mail
    return image;
}

// Only white with some alpha, or fully transparent, so that tinting gives exact colours.
QImage whitened(const QImage &source)
{
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(line[x]);
            line[x] = alpha == 0 ? 0u : qRgba(255, 255, 255, alpha);
        }
    }
    return image;
}

std::vector<Sprite> drawSprites(const QString &iconFont, const QString &boldFont)
{
    std::vector<Sprite> sprites;
    auto add = [&sprites](const QString &name, const QImage &image) {
        sprites.push_back(Sprite{name, whitened(image), std::nullopt, std::nullopt, {}});
        return &sprites.back();
    };
    auto icon = [&](const char *name, char32_t codepoint, int size) {
        add(QString::fromLatin1(name), iconImage(iconFont, codepoint, size));
    };

    // Material Icons codepoints (glyph names as in the icon font's codepoint list).
    icon("icon_arrow_left_64", 0xe5c4, 64);                     // arrow_back
    icon("icon_arrow_right_64", 0xe5c8, 64);                    // arrow_forward
    icon("icon_cal_64", 0xe878, 64);                            // event
    icon("icon_cam_64", 0xe412, 64);                            // photo_camera
    icon("icon_cam_128", 0xe412, 128);                          // photo_camera
    icon("icon_close_64", 0xe5cd, 64);                          // close
    icon("icon_delete_64", 0xe872, 64);                         // delete
    icon("icon_edit_64", 0xe3c9, 64);                           // edit
    icon("icon_folder_64", 0xe2c8, 64);                         // folder_open
    icon("icon_fromcloud_64", 0xe2c0, 64);                      // cloud_download
    icon("icon_home_64", 0xe88a, 64);                           // home
    icon("icon_info_64", 0xe88e, 64);                           // info
    icon("icon_lead_64", 0xe85e, 64);                           // assignment_ind
    icon("icon_leads_64", 0xe7fb, 64);                          // people
    icon("icon_note_64", 0xe745, 64);                           // edit_note
    icon("icon_note_128", 0xe745, 128);                         // edit_note
    icon("icon_options_64", 0xe5d4, 64);                        // more_vert
    icon("icon_plus_64", 0xe145, 64);                           // add
    icon("icon_plus_128", 0xe148, 128);                         // add_circle_outline
    icon("icon_prefs_64", 0xe8b8, 64);                          // settings
    icon("icon_search_64", 0xe8b6, 64);                         // search
    icon("icon_upload_64", 0xe2c3, 64);                         // cloud_upload
    icon("icon_upload_128", 0xe2c3, 128);                       // cloud_upload
    icon("icon_validated_128", 0xe86c, 128);                    // check_circle
    icon("icon_warning_128", 0xe002, 128);                      // warning
    icon("ios-checked", 0xe86c, 48);                            // check_circle
    icon("button_picker_icon", 0xe5cf, 32);                     // expand_more
    icon("play-pause-toggle-button-play-up-icon", 0xe037, 64);  // play_arrow
    icon("play-pause-toggle-button-pause-up-icon", 0xe034, 64); // pause

    add(QStringLiteral("button-bg-white"), roundedRect(14, 14, 5))->grid = QRect(6, 6, 2, 2);
    add(QStringLiteral("input-bg-white"), roundedRect(32, 32, 8))->grid = QRect(10, 10, 12, 12);
    add(QStringLiteral("shade"), shade())->grid = QRect(10, 10, 12, 12);
    add(QStringLiteral("spinner-list-background-skin"), roundedRect(32, 32, 8))->grid = QRect(10, 10, 12, 12);
    add(QStringLiteral("spinner-list-selection-overlay-skin"), spinnerListSelectionOverlay())->grid =
        QRect(10, 10, 12, 12);

    add(QStringLiteral("callout-arrow-top-skin"), calloutArrow(Side::Top));
    add(QStringLiteral("callout-arrow-right-skin"), calloutArrow(Side::Right));
    add(QStringLiteral("callout-arrow-bottom-skin"), calloutArrow(Side::Bottom));
    add(QStringLiteral("callout-arrow-left-skin"), calloutArrow(Side::Left));

    add(QStringLiteral("check-checked"), checkMark(64));
    add(QStringLiteral("radio-default"), disc(64, 30));
    add(QStringLiteral("radio-selected"), disc(64, 14));

    const std::pair<int, int> tabSlices{34, 60};
    add(QStringLiteral("tab_cat_selected"), tab(12, 12, true, true))->threeSlice = tabSlices;
    add(QStringLiteral("tab_left"), tab(24, 12, false, true))->threeSlice = tabSlices;
    add(QStringLiteral("tab_right"), tab(12, 24, true, false))->threeSlice = tabSlices;

    add(QStringLiteral("loading-ani"), spinner(64));
    add(QStringLiteral("logo01"), logo(boldFont));
    add(QStringLiteral("cover_fallback"), coverFallback());
    add(QStringLiteral("musterkarte"), sampleCard());
    return sprites;
}

// Shelf packing, tallest first; ties are broken by name so the layout never changes.
int pack(std::vector<Sprite> &sprites)
{
    std::vector<Sprite *> order;
    for (Sprite &sprite : sprites)
        order.push_back(&sprite);
    std::sort(order.begin(), order.end(), [](const Sprite *a, const Sprite *b) {
        if (a->image.height() != b->image.height())
            return a->image.height() > b->image.height();
        if (a->image.width() != b->image.width())
            return a->image.width() > b->image.width();
        return a->name < b->name;
    });
    int x = PADDING;
    int y = PADDING;
    int shelfHeight = 0;
    for (Sprite *sprite : order) {
        const QSize size = sprite->image.size();
        if (size.width() + 2 * PADDING > ATLAS_WIDTH)
            fail(QStringLiteral("%1 is wider than the atlas").arg(sprite->name));
        if (x + size.width() + PADDING > ATLAS_WIDTH) {
            x = PADDING;
            y += shelfHeight + PADDING;
            shelfHeight = 0;
        }
        sprite->position = QPoint(x, y);
        x += size.width() + PADDING;
        shelfHeight = std::max(shelfHeight, size.height());
    }
    return y + shelfHeight + PADDING;
}

void writeIndex(const QString &path, const std::vector<Sprite> &sprites, QSize atlasSize)
{
    std::vector<const Sprite *> byName;
    for (const Sprite &sprite : sprites)
        byName.push_back(&sprite);
    std::sort(byName.begin(), byName.end(),
              [](const Sprite *a, const Sprite *b) { return a->name < b->name; });

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("TextureAtlas"));
    xml.writeAttribute(QStringLiteral("imagePath"), QStringLiteral("atlas.png"));
    xml.writeAttribute(QStringLiteral("width"), QString::number(atlasSize.width()));
    xml.writeAttribute(QStringLiteral("height"), QString::number(atlasSize.height()));
    for (const Sprite *sprite : byName) {
        xml.writeEmptyElement(QStringLiteral("SubTexture"));
        xml.writeAttribute(QStringLiteral("name"), sprite->name);
        xml.writeAttribute(QStringLiteral("x"), QString::number(sprite->position.x()));
        xml.writeAttribute(QStringLiteral("y"), QString::number(sprite->position.y()));
        xml.writeAttribute(QStringLiteral("width"), QString::number(sprite->image.width()));
        xml.writeAttribute(QStringLiteral("height"), QString::number(sprite->image.height()));
        if (sprite->grid) {
            xml.writeAttribute(QStringLiteral("gridX"), QString::number(sprite->grid->x()));
            xml.writeAttribute(QStringLiteral("gridY"), QString::number(sprite->grid->y()));
            xml.writeAttribute(QStringLiteral("gridWidth"), QString::number(sprite->grid->width()));
            xml.writeAttribute(QStringLiteral("gridHeight"), QString::number(sprite->grid->height()));
        }
        if (sprite->threeSlice) {
            xml.writeAttribute(QStringLiteral("threeSliceStart"), QString::number(sprite->threeSlice->first));
            xml.writeAttribute(QStringLiteral("threeSliceLength"),
                               QString::number(sprite->threeSlice->second));
        }
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError() || !file.commit())
        fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace

// The atlas as the application uses it, so that starting needs no PNG decode: "BWAT", then width, height
// and bytes per line as 32-bit little-endian numbers, then the rows of premultiplied ARGB32 pixels as
// 32-bit little-endian words.
void writePixels(const QString &path, const QImage &atlas)
{
    const QImage pixels = atlas.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QByteArray out("BWAT");
    auto put32 = [&out](quint32 v) {
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    };
    put32(quint32(pixels.width()));
    put32(quint32(pixels.height()));
    put32(quint32(pixels.width() * 4));
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            put32(row[x]);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit())
        fail(QStringLiteral("cannot write %1").arg(path));
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws and packs the texture atlas."));
    parser.addHelpOption();
    const QCommandLineOption iconFontOption(QStringLiteral("icon-font"),
                                            QStringLiteral("Material Icons TTF."), QStringLiteral("file"));
    const QCommandLineOption boldFontOption(
        QStringLiteral("bold-font"), QStringLiteral("Bold UI font TTF (logo)."), QStringLiteral("file"));
    const QCommandLineOption outDirOption(QStringLiteral("out-dir"), QStringLiteral("Output folder."),
                                          QStringLiteral("dir"));
    parser.addOption(iconFontOption);
    parser.addOption(boldFontOption);
    parser.addOption(outDirOption);
    parser.process(app);
    if (!parser.isSet(iconFontOption) || !parser.isSet(boldFontOption) || !parser.isSet(outDirOption))
        fail(QStringLiteral("--icon-font, --bold-font and --out-dir are required"));

    const QString iconFont = parser.value(iconFontOption);
    const QString boldFont = parser.value(boldFontOption);
    for (const QString &font : {iconFont, boldFont}) {
        if (!QFile::exists(font))
            fail(QStringLiteral("font not found: %1").arg(font));
    }
    QDir outDir(parser.value(outDirOption));
    if (!outDir.mkpath(QStringLiteral(".")))
        fail(QStringLiteral("cannot create %1").arg(outDir.path()));

    std::vector<Sprite> sprites = drawSprites(iconFont, boldFont);
    const int height = pack(sprites);

    QImage atlas(ATLAS_WIDTH, height, QImage::Format_ARGB32);
    atlas.fill(0u);
    {
        QPainter painter(&atlas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const Sprite &sprite : sprites)
            painter.drawImage(sprite.position, sprite.image);
    }
    atlas = whitened(atlas);

    const QString imagePath = outDir.filePath(QStringLiteral("atlas.png"));
    QSaveFile imageFile(imagePath);
    if (!imageFile.open(QIODevice::WriteOnly) || !atlas.save(&imageFile, "PNG") || !imageFile.commit())
        fail(QStringLiteral("cannot write %1").arg(imagePath));
    writeIndex(outDir.filePath(QStringLiteral("atlas.xml")), sprites, atlas.size());
    writePixels(outDir.filePath(QStringLiteral("atlas.argb")), atlas);
    return 0;
}
