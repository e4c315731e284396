// Storing a 12-megapixel picture chosen in the file dialog: the byte-for-byte copy, the upright thumbnail
// and the preview's decode of it, as the picture fields do it (off the event thread), against the floor of a
// bare QImageReader decode of the same file plus a scaled JPEG write, in the same run. While the picture is
// stored, the event thread's longest pause is measured too (the editor must stay responsive).
#include "BenchUtil.h"
#include "platform/ExifOrientation.h"
#include "platform/PictureStore.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>

namespace {
// A camera-like 4000 x 3000 JPEG: gradients, shapes and sensor noise, so it compresses like a photo.
QByteArray twelveMegapixelJpeg()
{
    QImage img(4000, 3000, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 4000, 3000);
    g.setColorAt(0, QColor(0x20, 0x50, 0x70));
    g.setColorAt(1, QColor(0xE0, 0xC0, 0x90));
    p.fillRect(img.rect(), g);
    QRandomGenerator rng(12);
    for (int i = 0; i < 400; ++i) {
        p.setBrush(QColor::fromRgb(rng.generate() | 0xFF000000));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(rng.bounded(4000), rng.bounded(3000)), rng.bounded(20, 200),
                      rng.bounded(20, 200));
    }
    p.end();
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = int(rng.bounded(17)) - 8;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + n, 255), qBound(0, qGreen(c) + n, 255),
                           qBound(0, qBlue(c) + n, 255));
        }
    }
    QByteArray jpeg;
    QBuffer b(&jpeg);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPEG", 92);
    return ExifOrientation::withOrientation(jpeg, 6);
}

double floorRun(const QString &source, const QString &target)
{
    QElapsedTimer t;
    t.start();
    QImageReader reader(source);
    const QImage image = reader.read();
    const QImage small = image.scaled(512, 512, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImageWriter writer(target, "jpeg");
    writer.setQuality(PictureStore::THUMB_QUALITY);
    if (image.isNull() || !writer.write(small))
        std::fprintf(stderr, "bench_pictures: the floor run failed\n");
    return Bench::elapsedMs(t);
}

// The store as the field runs it, with the event loop turning; `longestGap` gets the event thread's longest
// pause between two 2 ms ticks.
double storeRun(const QString &source, const QString &folder, double *longestGap)
{
    QElapsedTimer t;
    t.start();
    QElapsedTimer tick;
    tick.start();
    double gap = 0;
    QTimer ticker;
    ticker.setInterval(2);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        gap = qMax(gap, Bench::elapsedMs(tick));
        tick.restart();
    });
    ticker.start();
    QEventLoop loop;
    QFutureWatcher<PictureStore::Result> watcher;
    PictureStore::Result result;
    QObject::connect(&watcher, &QFutureWatcher<PictureStore::Result>::finished, [&] {
        result = watcher.result();
        loop.quit();
    });
    watcher.setFuture(PictureStore::storeCopyAsync(source, folder));
    loop.exec();
    ticker.stop();
    // The preview shows the thumbnail.
    QImageReader preview(QDir(folder).filePath(result.thumbName));
    preview.setAutoTransform(true);
    if (!result.ok() || preview.read().isNull())
        std::fprintf(stderr, "bench_pictures: the store failed: %s\n", qPrintable(result.error));
    const double ms = Bench::elapsedMs(t);
    for (const QString &name : {result.imageName, result.thumbName})
        QFile::remove(QDir(folder).filePath(name));
    *longestGap = qMax(*longestGap, gap);
    return ms;
}
} // namespace

int main(int argc, char **argv)
{
    Bench::IsolatedHome home;
    Bench::useOffscreenUnlessSet();
    QGuiApplication app(argc, argv);
    const QString source = home.filePath(QStringLiteral("picked-12mp.jpg"));
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly) || f.write(twelveMegapixelJpeg()) < 0)
            return 1;
    }
    const QString folder = home.filePath(QStringLiteral("images"));
    QDir().mkpath(folder);
    const QSize size = QImageReader(source).size();
    std::printf("source: %dx%d, %lld bytes\n", size.width(), size.height(), QFileInfo(source).size());

    QList<double> floors, stores;
    double gap = 0;
    // One warm-up of each, then alternating runs.
    floorRun(source, home.filePath(QStringLiteral("floor.jpg")));
    storeRun(source, folder, &gap);
    gap = 0;
    for (int i = 0; i < 7; ++i) {
        floors.append(floorRun(source, home.filePath(QStringLiteral("floor.jpg"))));
        stores.append(storeRun(source, folder, &gap));
    }
    const double f = Bench::median(floors);
    const double s = Bench::median(stores);
    std::printf("floor (decode + scaled write): %.1f ms; store (copy, thumbnail, preview): %.1f ms\n", f, s);
    std::printf("longest pause of the event thread while storing: %.1f ms\n", gap);
    std::printf("RESULT picture_store_12MP %.2f ms ratio %.2f goal <= 1.5\n", s, s / f);
    return 0;
}
