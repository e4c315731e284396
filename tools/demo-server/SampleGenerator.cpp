// Draws the binary files of the sample customer (pictures and PDF documents) into the folder given as the
// only argument. Everything is drawn here, so the sample holds no picture or text of anyone else.

#include "platform/ExifOrientation.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QStringList>

#include <cmath>
#include <cstdio>

namespace {

const QColor BRAND(0x0B, 0x55, 0x63);
const QColor ACCENT(0xF2, 0xA5, 0x41);
const QColor LIGHT(0xEA, 0xF2, 0xF3);

// Sizes are in device pixels, not points, so text keeps its proportion to the hard-coded boxes on
// images and on the 150 dpi PDF pages alike. Qt substitutes another family when this one is not
// installed, and line breaks may then differ.
QFont font(int pixelSize, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// Draws a disc with a four-pointed star, the star sized by the width of `r`, so callers pass
// squares. On return the pen is off and the brush is ACCENT: set a pen before drawing text
// afterwards, or the text stays invisible.
void drawEmblem(QPainter &p, const QRectF &r)
{
    p.setPen(Qt::NoPen);
    p.setBrush(BRAND);
    p.drawEllipse(r);
    QPainterPath star;
    const QPointF c = r.center();
    const qreal outer = r.width() * 0.36;
    const qreal inner = outer * 0.38;
    for (int i = 0; i < 8; ++i) {
        // Eight corners in 45 degree steps, even ones on the outer radius and odd ones on the
        // inner. Since y grows downwards, starting at -90 degrees puts corner 0 at the top and
        // corner 2 on the right. A 200 wide emblem gives radii 72 and 27.36.
        const qreal a = i * M_PI / 4 - M_PI / 2;
        const qreal rad = (i % 2 == 0) ? outer : inner;
        const QPointF pt(c.x() + rad * std::cos(a), c.y() + rad * std::sin(a));
        // Starting with lineTo() would drag an edge in from the origin (0, 0).
        i == 0 ? star.moveTo(pt) : star.lineTo(pt);
    }
    star.closeSubpath();
    p.setBrush(ACCENT);
    p.drawPath(star);
}

// The format follows from the file suffix, as none is passed. JPEG gets quality 88; -1 leaves
// other formats at their default. Callers end their painter first, so the image is finished when
// it is encoded.
bool save(const QImage &image, const QString &path)
{
    const bool ok = image.save(path, nullptr, path.endsWith(QLatin1String(".jpg")) ? 88 : -1);
    if (!ok)
        fprintf(stderr, "demo-sample-gen: cannot write %s\n", qPrintable(path));
    return ok;
}

bool logo(const QString &path)
{
    // Needs an alpha channel, and a file format that keeps it such as PNG, for the area around
    // emblem and text to stay see-through. A new QImage holds arbitrary pixels, hence the fill
    // before painting.
    QImage img(720, 240, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    drawEmblem(p, QRectF(16, 20, 200, 200));
    p.setPen(BRAND);
    p.setFont(font(86, true));
    p.drawText(QRectF(240, 24, 480, 110), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("POLARIS"));
    p.setPen(QColor(0x55, 0x5F, 0x61));
    p.setFont(font(44));
    p.drawText(QRectF(244, 130, 480, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Lab Equipment"));
    p.end();
    return save(img, path);
}

// Paints the whole of `size`, so callers need not clear their image first. The circles look
// scattered but come from fixed arithmetic, which repeats the same picture on every run. Both
// sides of `size` must be above zero because they are used as divisors.
void backdrop(QPainter &p, const QSize &size)
{
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, BRAND);
    g.setColorAt(1, QColor(0x05, 0x2A, 0x33));
    p.fillRect(QRect(QPoint(0, 0), size), g);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 14; ++i) {
        QColor c = (i % 3 == 0) ? ACCENT : LIGHT;
        c.setAlpha(28 + (i * 11) % 40);
        p.setBrush(c);
        // Used as radius, not diameter, and within 120 to 539. Circle 5 on 2048 x 1152, for
        // example, is LIGHT with alpha 43, radius 185 and centre (1945, 133).
        const int d = 120 + (i * 97) % 420;
        p.drawEllipse(QPoint((i * 389) % size.width(), (i * 257) % size.height()), d, d);
    }
}

// Positions derive from a sixteenth of the width, so one layout serves landscape and portrait. At
// 2048 x 1152 the unit is 128: the emblem is 384 wide, the headline box spans y 448 to 704 and the
// subline starts at 768, half a unit below.
bool cover(const QString &path, const QSize &size, const QString &headline, const QString &subline)
{
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    backdrop(p, size);
    const int unit = size.width() / 16;
    drawEmblem(p, QRectF(unit, unit, unit * 3, unit * 3));
    p.setPen(Qt::white);
    p.setFont(font(unit, true));
    p.drawText(QRect(unit, size.height() / 2 - unit, size.width() - 2 * unit, 2 * unit),
               Qt::AlignLeft | Qt::TextWordWrap, headline);
    p.setPen(ACCENT);
    p.setFont(font(unit / 2));
    p.drawText(QRect(unit, size.height() / 2 + unit * 3 / 2, size.width() - 2 * unit, 3 * unit),
               Qt::AlignLeft | Qt::TextWordWrap, subline);
    p.end();
    return save(img, path);
}

bool thumb(const QString &path, const QString &title, const QColor &band)
{
    QImage img(512, 320, QImage::Format_RGB32);
    img.fill(LIGHT);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 0, 512, 96), band);
    drawEmblem(p, QRectF(20, 16, 64, 64));
    p.setPen(Qt::white);
    p.setFont(font(30, true));
    p.drawText(QRect(100, 0, 400, 96), Qt::AlignVCenter | Qt::AlignLeft, title);
    p.setPen(QColor(0xB8, 0xC8, 0xCB));
    // Lines with a ragged right edge, like a paragraph: y = 130 stops at x 440, 158 at 400 and 186
    // at 480, then the pattern repeats down to 298.
    for (int y = 130; y < 300; y += 28)
        p.drawLine(32, y, 480 - (y % 3) * 40, y);
    p.end();
    return save(img, path);
}

bool productPhoto(const QString &path)
{
    QImage img(1600, 1200, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient floor(0, 0, 0, 1200);
    floor.setColorAt(0, QColor(0xF4, 0xF6, 0xF7));
    floor.setColorAt(1, QColor(0xC9, 0xD3, 0xD6));
    p.fillRect(img.rect(), floor);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    // Painting order is back to front: the shadow reaches from y 900 to 1020 and the body drawn
    // next ends at 940, so it covers the shadow's upper part.
    p.drawEllipse(QRectF(360, 900, 880, 120));
    p.setBrush(QColor(0xE6, 0xEA, 0xEB));
    p.drawRoundedRect(QRectF(400, 300, 800, 640), 40, 40);
    p.setBrush(BRAND);
    p.drawRoundedRect(QRectF(460, 360, 420, 260), 20, 20);
    p.setBrush(QColor(0x9C, 0xE0, 0xEA));
    p.drawRoundedRect(QRectF(490, 390, 360, 200), 10, 10);
    p.setBrush(ACCENT);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(1000, 420 + i * 110), 38, 38);
    p.setBrush(QColor(0x55, 0x5F, 0x61));
    p.drawRect(QRectF(470, 700, 660, 30));
    p.drawRect(QRectF(470, 760, 660, 30));
    p.end();
    return save(img, path);
}

// A business card photographed with the camera held four ways: the pixels are stored turned, and the EXIF
// orientation says how to turn them upright. Upright, the card is 1024 x 640 with an accent block in its
// top-left corner, so a reader can tell which way is up.
bool businessCard(const QString &path, int orientation)
{
    QImage card(1024, 640, QImage::Format_RGB32);
    QPainter p(&card);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(card.rect(), QColor(0xFB, 0xFB, 0xF8));
    p.fillRect(QRect(0, 0, 200, 160), ACCENT);
    p.fillRect(QRect(0, 600, 1024, 40), BRAND);
    p.setPen(BRAND);
    p.setFont(font(64, true));
    p.drawText(QRect(240, 60, 760, 90), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Helene Vogt"));
    p.setFont(font(40));
    p.drawText(QRect(240, 160, 760, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Laborleiterin"));
    p.drawText(QRect(60, 300, 900, 60), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Kestrel Analytics GmbH"));
    p.setFont(font(34));
    p.drawText(QRect(60, 380, 900, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Gartenweg 7 - 80331 München"));
    p.drawText(QRect(60, 440, 900, 50), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("helene.vogt@kestrelanalytics.example - +49 89 5550123"));
    p.end();
    // Stored pixels: the upright card turned back the way the tag undoes.
    QTransform back;
    // QTransform turns clockwise for positive angles. Tag 6 asks a reader for 90 degrees
    // clockwise, so the pixels are stored 90 degrees counter-clockwise: 640 x 1024, with the
    // accent block bottom left. Tag 8 puts it top right, tag 3 bottom right, and tag 1 leaves the
    // card as drawn. Mirrored orientations (2, 4, 5, 7) have no branch, so callers must not pass
    // them.
    if (orientation == 3)
        back.rotate(180);
    else if (orientation == 6)
        back.rotate(-90);
    else if (orientation == 8)
        back.rotate(90);
    const QImage stored = card.transformed(back);
    // Encoded in memory first so the orientation can be put into the JPEG bytes before they reach
    // the disk.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!stored.save(&buffer, "JPEG", 85))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(ExifOrientation::withOrientation(jpeg, orientation)) < 0) {
        fprintf(stderr, "demo-sample-gen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// Each entry of `pages` becomes one PDF page: its first line is the heading, the remaining lines
// become paragraphs. An entry without a line break is a heading alone. An empty list still leaves
// a single blank page, because begin() opens one.
bool document(const QString &path, const QString &title, const QStringList &pages)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Must be set before the page size is read below, as it defines the pixel: page coordinates
    // are in 1/150 inch, which makes the 180 high band 1.2 inches.
    writer.setResolution(150);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Polaris Lab Equipment (sample)"));
    QPainter p;
    if (!p.begin(&writer)) {
        fprintf(stderr, "demo-sample-gen: cannot write %s\n", qPrintable(path));
        return false;
    }
    p.setRenderHint(QPainter::Antialiasing);
    const QRect page(QPoint(0, 0), QSize(writer.width(), writer.height()));
    for (int i = 0; i < pages.size(); ++i) {
        // begin() has already opened page one; calling newPage() there would leave an empty sheet
        // in front.
        if (i > 0)
            writer.newPage();
        p.fillRect(QRect(0, 0, page.width(), 180), BRAND);
        drawEmblem(p, QRectF(60, 30, 120, 120));
        // drawEmblem() switched the pen off, so each page sets it again before any text.
        p.setPen(Qt::white);
        p.setFont(font(44, true));
        p.drawText(QRect(210, 0, page.width() - 260, 180), Qt::AlignVCenter, title);
        const QStringList lines = pages.at(i).split(u'\n');
        p.setPen(BRAND);
        p.setFont(font(52, true));
        p.drawText(QRect(90, 260, page.width() - 180, 120), Qt::AlignLeft | Qt::TextWordWrap, lines.first());
        p.setPen(QColor(0x22, 0x2A, 0x2C));
        p.setFont(font(30));
        // The body box starts at 420 and ends 180 above the page's bottom edge, 60 above the page
        // number. Joining with two line breaks puts an empty line between paragraphs.
        p.drawText(QRect(90, 420, page.width() - 180, page.height() - 600), Qt::AlignLeft | Qt::TextWordWrap,
                   lines.mid(1).join(QStringLiteral("\n\n")));
        p.setPen(QColor(0x7A, 0x86, 0x88));
        p.setFont(font(24));
        p.drawText(QRect(90, page.height() - 120, page.width() - 180, 60), Qt::AlignRight,
                   QStringLiteral("%1 / %2").arg(i + 1).arg(pages.size()));
    }
    p.end();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts need this object, and it must come before the argument check: it takes Qt's own
    // options out of argc, so `-platform offscreen DIR` still counts as one argument.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        fprintf(stderr, "usage: demo-sample-gen OUTPUT_DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path()))
        return 1;
    bool ok = logo(out.filePath(QStringLiteral("logo.png")));
    // `&=` does not short-circuit: after a failure the remaining files are still drawn, and the
    // failure shows in the exit code.
    ok &= cover(out.filePath(QStringLiteral("cover.jpg")), QSize(2048, 1152),
                QStringLiteral("Precision for every lab"), QStringLiteral("Visit us in hall B4, booth 210"));
    ok &= cover(
        out.filePath(QStringLiteral("customer-cover.jpg")), QSize(1536, 2048), QStringLiteral("Welcome!"),
        QStringLiteral(
            "Tap anywhere to leave your contact details - Willkommen - Bienvenue - Добро пожаловать"));
    ok &= thumb(out.filePath(QStringLiteral("thumb-brochure.png")), QStringLiteral("Brochure 2026"), BRAND);
    ok &= thumb(out.filePath(QStringLiteral("thumb-pricelist.png")), QStringLiteral("Price list"),
                QColor(0x6B, 0x3E, 0x75));
    ok &= thumb(out.filePath(QStringLiteral("thumb-datasheet.png")), QStringLiteral("Data sheet"),
                QColor(0x2F, 0x6B, 0x3A));
    ok &= thumb(out.filePath(QStringLiteral("thumb-video.png")), QStringLiteral("Product tour"),
                QColor(0x8A, 0x2E, 0x24));
    ok &= thumb(out.filePath(QStringLiteral("thumb-photo.png")), QStringLiteral("Photo"),
                QColor(0x44, 0x4E, 0x50));
    ok &= productPhoto(out.filePath(QStringLiteral("product-photo.jpg")));
    for (int orientation : {1, 3, 6, 8})
        ok &= businessCard(out.filePath(QStringLiteral("card-orientation-%1.jpg").arg(orientation)),
                           orientation);
    ok &= document(
        out.filePath(QStringLiteral("brochure-en.pdf")),
        QStringLiteral("Polaris Lab Equipment - Brochure 2026"),
        {QStringLiteral("Who we are\nPolaris Lab Equipment builds compact instruments for research and "
                        "quality laboratories.\nThis document is sample content of the demo server."),
         QStringLiteral("Spectral analysers\nThe SA-40 series measures from 190 to 1100 nm.\nA touch "
                        "screen and a network port come with every unit."),
         QStringLiteral("Climate chambers\nFrom -40 to +180 degrees Celsius in 24 litres.\nEach chamber "
                        "logs temperature and humidity every second."),
         QStringLiteral("Service\nInstallation, calibration and training across Europe.\nAsk us at the "
                        "booth for a visit in your lab.")});
    // Same four pages in the same order as the English brochure; keep both in step when editing.
    ok &= document(
        out.filePath(QStringLiteral("brochure-de.pdf")),
        QStringLiteral("Polaris Lab Equipment - Broschüre 2026"),
        {QStringLiteral("Über uns\nPolaris Lab Equipment baut kompakte Geräte für Forschungs- und "
                        "Prüflabore.\nDieses Dokument ist Beispielinhalt des Demo-Servers."),
         QStringLiteral("Spektralanalysatoren\nDie Reihe SA-40 misst von 190 bis 1100 nm.\nJedes Gerät hat "
                        "einen Touchscreen und einen Netzwerkanschluss."),
         QStringLiteral("Klimakammern\nVon -40 bis +180 Grad Celsius in 24 Litern.\nJede Kammer "
                        "protokolliert Temperatur und Feuchte sekündlich."),
         QStringLiteral("Service\nAufstellung, Kalibrierung und Schulung in ganz Europa.\nFragen Sie am "
                        "Stand nach einem Besuch in Ihrem Labor.")});
    ok &= document(
        out.filePath(QStringLiteral("pricelist.pdf")), QStringLiteral("Price list 2026"),
        {QStringLiteral("Instruments\nSA-40 spectral analyser: EUR 18,900\nSA-40 Plus with autosampler: "
                        "EUR 24,500\nCC-24 climate chamber: EUR 12,300"),
         QStringLiteral("Services\nInstallation: EUR 950\nAnnual calibration: EUR 690\nOn-site training "
                        "per day: EUR 1,200")});
    ok &= document(
        out.filePath(QStringLiteral("datasheet.pdf")), QStringLiteral("SA-40 data sheet"),
        {QStringLiteral(
             "SA-40 at a glance\nWavelength range 190-1100 nm\nBandwidth 1.8 nm\nStray light < 0.05 %"),
         QStringLiteral("Connections\nEthernet, USB-C, RS-232\nPower 100-240 V, 60 W"),
         QStringLiteral("Dimensions\n420 x 310 x 180 mm, 11.5 kg")});
    return ok ? 0 : 1;
}
