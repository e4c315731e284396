// Reading a QR code from a 12-megapixel photo: the scanner's code reader against zxing-cpp's reader alone
// on the same decoded picture. The code is made by qrencode (not by the reader's own encoder) and placed
// small in a noisy, shaded 4000 x 3000 picture that went through JPEG, as a phone camera delivers it.
//     bench_qr [runs]
#include "BenchUtil.h"
#include "platform/ZXingCodeReader.h"

#include <ZXing/ReadBarcode.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>

namespace {
// The umlaut and sharp s make the comparisons below cover non-ASCII text as well.
const QString TEXT =
    QStringLiteral("BEGIN:VCARD\nN:Example;Anna\nORG:Grüße GmbH\nEMAIL:anna@example.org\nEND:VCARD");

// Returns a null image if the tool cannot be started, takes over ten seconds, exits with an error
// or delivers no readable PNG; main stops on that.
QImage qrencode(const QString &text)
{
    QProcess p;
    // Byte mode, ten pixels a module and a quiet margin of four modules; the last dash sends the
    // PNG to standard output.
    p.start(QStringLiteral("qrencode"),
            {QStringLiteral("-8"), QStringLiteral("-s"), QStringLiteral("10"), QStringLiteral("-m"),
             QStringLiteral("4"), QStringLiteral("-o"), QStringLiteral("-"), text});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return {};
    return QImage::fromData(p.readAllStandardOutput(), "PNG");
}

QImage photo(const QImage &code)
{
    QImage img(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&img);
    QLinearGradient shade(0, 0, 4000, 3000);
    shade.setColorAt(0, QColor(0xB8, 0xB2, 0xA6));
    shade.setColorAt(1, QColor(0x6E, 0x68, 0x60));
    painter.fillRect(img.rect(), shade);
    // A pale sheet around the code, 150 pixels wider on each side: 1400 to 1550 on the left, 2550
    // to 2700 on the right.
    painter.fillRect(QRect(1400, 900, 1300, 1300), QColor(0xF4, 0xF1, 0xEA));
    // The code is scaled to 1000 x 1000 whatever its own size, a twelfth of the picture's area.
    painter.drawImage(QRect(1550, 1050, 1000, 1000), code);
    // Painting has to end before the pixels are written directly below.
    painter.end();
    // The fixed seed gives the same noise in every run of the program.
    QRandomGenerator rng(12);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // From -12 to 12, and the same for all three channels, so the noise changes brightness
            // rather than tint.
            const int n = int(rng.bounded(25)) - 12;
            const QRgb c = line[x];
            // qRgb keeps only the low eight bits, so without the bounds the sheet's red of 244
            // plus 12 would wrap from 256 to 0.
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255),
                           qBound(0, qBlue(c) + n, 255));
        }
    }
    return img;
}
} // namespace

int main(int argc, char **argv)
{
    Bench::IsolatedHome home;
    Bench::useOffscreenUnlessSet();
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    // Text that is not a number converts to 0 and is raised to one run, as are 0 and negative
    // numbers.
    const int runs = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 7;

    const QImage code = qrencode(TEXT);
    if (code.isNull()) {
        out << "bench_qr: qrencode is needed to make the test code" << Qt::endl;
        return 1;
    }
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        photo(code).save(&buffer, "JPEG", 85);
    }
    QBuffer source(&jpeg);
    QImageReader reader(&source, "JPEG");
    // Decoded once, ahead of the loop, so neither side's time contains the JPEG decoding.
    const QImage decoded = reader.read();
    out << "picture: " << decoded.width() << " x " << decoded.height() << ", " << jpeg.size() / 1024
        << " KiB JPEG, format " << int(decoded.format()) << Qt::endl;

    const ZXingCodeReader ours;
    QList<double> floorRuns, oursRuns;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        // The view refers to the pixels of decoded without copying them, and takes the row stride
        // from bytesPerLine.
        const ZXing::Result r = ZXing::ReadBarcode({decoded.constBits(), decoded.width(), decoded.height(),
                                                    ZXing::ImageFormat::BGRX, int(decoded.bytesPerLine())},
                                                   ZXing::DecodeHints());
        floorRuns << Bench::elapsedMs(t);
        // Checked after the time is taken; a failed or wrong reading ends the program, since its
        // time would say nothing.
        if (!r.isValid() || QString::fromStdString(r.text()) != TEXT) {
            out << "bench_qr: zxing alone did not read the code" << Qt::endl;
            return 1;
        }
        t.restart();
        // Gets the same decoded picture as the bare reader, so the ratio shows what the scanner's
        // own code adds.
        const std::optional<CodeReading> reading = ours.read(decoded);
        oursRuns << Bench::elapsedMs(t);
        if (!reading || reading->text != TEXT) {
            out << "bench_qr: the scanner's reader did not read the code" << Qt::endl;
            return 1;
        }
    }
    const double floor = Bench::median(floorRuns);
    const double mine = Bench::median(oursRuns);
    out << "zxing alone: " << floor << " ms (median of " << runs << ")" << Qt::endl;
    // With 50 ms for zxing alone and 55 ms here the ratio is 1.10, within the goal.
    out << QStringLiteral("RESULT qr_decode_12MP %1 ms ratio %2 goal <= 1.2")
               .arg(mine, 0, 'f', 1)
               .arg(mine / floor, 0, 'f', 2)
        << Qt::endl;
    return 0;
}
