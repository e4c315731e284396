/*
 * Exercises the kit's image classes end to end and checks the results as pixel colours, sizes and
 * signal counts. The test artwork is built in code from flat, opaque colours, so a single sampled
 * pixel tells which part of a texture was drawn there. Widgets are given a size and painted
 * through Kit::renderToImage, without being shown. Loading tests attach their spies or callbacks
 * before the event loop runs, check that nothing has been reported yet, then let QTRY_ macros turn
 * the loop until the result arrives.
 */
#include "kit/AssetStore.h"
#include "kit/Image.h"
#include "kit/ImageLoader.h"
#include "kit/KitRender.h"
#include "kit/LayoutGroup.h"
#include "kit/Quad.h"
#include "kit/StrokeCanvas.h"
#include "kit/TextureAtlas.h"
#include "kit/VerticalLayout.h"

#include <QImageWriter>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Values are 0xAARRGGBB with full alpha, the form QImage::pixel() returns, so they can be compared
// with it directly.
constexpr QRgb RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, YELLOW = 0xFFFFFF00;

// A 64 x 32 atlas: "red" 16 x 16; "panel" 12 x 12 with red corners (4 px), blue edges and a green centre;
// "tab" 30 x 10 with blue caps of 10 px and a green middle; "dot" 8 x 8 yellow, trimmed from a 12 x 12 frame.
QImage atlasImage()
{
    // A new QImage has uninitialised pixels, so it is cleared before painting; the area outside
    // the four regions stays transparent.
    QImage img(64, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(0, 0, 16, 16, QColor(RED));
    // The panel is painted from back to front: the whole square in blue, then the centre and
    // corners over it. What remains visible of the blue is the four 4 px edges, so the order of
    // these fills matters.
    p.fillRect(16, 0, 12, 12, QColor(BLUE));
    p.fillRect(20, 4, 4, 4, QColor(GREEN));
    for (QPoint c : {QPoint(16, 0), QPoint(24, 0), QPoint(16, 8), QPoint(24, 8)})
        p.fillRect(QRect(c, QSize(4, 4)), QColor(RED));
    p.fillRect(32, 0, 30, 10, QColor(BLUE));
    // Covers x 42 to 51 of the blue strip, leaving caps at 32 to 41 and 52 to 61. This matches
    // sliceStart 10 and sliceLength 10 in the XML, which count from the region's own left edge.
    p.fillRect(42, 0, 10, 10, QColor(GREEN));
    p.fillRect(0, 16, 8, 8, QColor(YELLOW));
    // Painting has to finish before the image is returned, as a QImage must not be handed on with
    // a painter still active on it.
    p.end();
    return img;
}

// The colours painted by atlasImage() and the numbers here must change together. The last two
// entries are deliberately bad: "broken" has no width, and "outside" would reach x 70 and y 40 in
// a 64 x 32 image. The "16.0" width checks that a decimal number is accepted.
const QByteArray ATLAS_XML = R"(<?xml version="1.0" encoding="UTF-8"?>
<TextureAtlas imagePath="atlas.png">
  <SubTexture name="red" x="0" y="0" width="16.0" height="16"/>
  <SubTexture name="panel" x="16" y="0" width="12" height="12" gridX="4" gridY="4" gridW="4" gridH="4"/>
  <SubTexture name="tab" x="32" y="0" width="30" height="10" sliceStart="10" sliceLength="10" sliceDirection="horizontal"/>
  <SubTexture name="dot" x="0" y="16" width="8" height="8" frameX="-2" frameY="-2" frameWidth="12" frameHeight="12"/>
  <SubTexture name="broken" x="0" y="0" height="4"/>
  <SubTexture name="outside" x="60" y="30" width="10" height="10"/>
</TextureAtlas>)";

// Makes a one-colour texture, setting only the pixmap and leaving the other Texture fields at
// their defaults. It needs a running GUI application because of QPixmap, so call it from test
// functions, not from static initialisers.
Texture solid(QSize size, QRgb color)
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(color);
    Texture t;
    t.pixmap = QPixmap::fromImage(img);
    return t;
}

// Writes a one-colour file, with the format chosen by the path's suffix, and returns the path so
// that the call can be nested inside QUrl::fromLocalFile().
QString writeImage(const QString &path, QSize size, QRgb color)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(color);
    img.save(path);
    return path;
}

// Compares channel by channel, alpha included, for pixels that scaling may have blended slightly.
// With the default tolerance 0xFF0000FC still matches BLUE (255 - 252 = 3), while 0xFF0000FB does
// not.
bool near(QRgb a, QRgb b, int tolerance = 3)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance && qAbs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

} // namespace

// Qt Test runs each private slot as a test, except initTestCase, which runs once before them, and
// image_scaleModes_data, which supplies rows to image_scaleModes. The tests share no members, so
// each builds its own objects and can be run alone.
class TestKitImages : public QObject
{
    Q_OBJECT

private slots:
    // Must come before the tests, so that QStandardPaths resolves writable locations to test
    // directories rather than the user's own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void atlas_readsRegionsSlicesAndFrames();
    void atlas_skipsBadEntriesAndReportsBadIndex();
    void image_nineSliceKeepsCornersAtTextureScale();
    void image_threeSliceKeepsCapsAtTextureScale();
    void image_tintColoursWhiteArtwork();
    void image_scaleModes_data();
    void image_scaleModes();
    void image_sizeHintIsTextureSizeTimesScale();
    void imageLoader_loadsFileLaterAndReportsComplete();
    void imageLoader_missingFileReportsIoErrorOnly();
    void imageLoader_newSourceDropsPendingLoad();
    void imageLoader_appliesExifOrientation();
    void imageLoader_textureSourceReportsCompleteQueued();
    void assetStore_loadsQueueOneFilePerTurnAndSkipsFailures();
    void assetStore_emptyQueueStillCompletesQueued();
    void assetStore_purgeDropsTexturesAndPendingLoads();
    void strokeCanvas_touchesDrawLinesIntoTheShape();
    void strokeCanvas_colourAppliesToLaterStrokesAndClearEmpties();
    void renderToImage_rendersHiddenSubtreeWithItsLayout();
};

// Reads one region of each kind. It also shows that the two bad entries do not make the atlas
// invalid: they are left out of names(), which otherwise keeps the order of the XML.
void TestKitImages::atlas_readsRegionsSlicesAndFrames()
{
    const TextureAtlas atlas(atlasImage(), ATLAS_XML);
    QVERIFY2(atlas.isValid(), qPrintable(atlas.errorString()));
    QCOMPARE(atlas.imagePath(), QStringLiteral("atlas.png"));
    QCOMPARE(atlas.names(), (QStringList{"red", "panel", "tab", "dot"}));
    QVERIFY(atlas.hasTexture(QStringLiteral("panel")));
    QVERIFY(!atlas.hasTexture(QStringLiteral("missing")));
    QVERIFY(atlas.getTexture(QStringLiteral("missing")).isNull());

    // A region without slice or frame attributes gets a null grid and a scale of 1. Pixel (15, 15)
    // is its last one, which proves the cut-out reaches the full 16 x 16.
    const Texture red = atlas.getTexture(QStringLiteral("red"));
    QCOMPARE(red.size(), QSize(16, 16));
    QCOMPARE(red.scale, 1.0);
    QVERIFY(red.grid.isNull());
    QCOMPARE(red.pixmap.toImage().pixel(15, 15), RED);

    const Texture panel = atlas.getTexture(QStringLiteral("panel"));
    // The grid is relative to the region, not to the atlas: the green centre lies at x 20 in the
    // atlas and at 20 - 16 = 4 here.
    QCOMPARE(panel.grid, QRect(4, 4, 4, 4));
    QCOMPARE(panel.pixmap.toImage().pixel(5, 5), GREEN);
    QCOMPARE(panel.pixmap.toImage().pixel(0, 0), RED);

    const Texture tab = atlas.getTexture(QStringLiteral("tab"));
    QCOMPARE(tab.threeSliceStart, 10);
    QCOMPARE(tab.threeSliceLength, 10);
    QVERIFY(tab.threeSliceHorizontal);
    QVERIFY(tab.grid.isNull());

    const Texture dot = atlas.getTexture(QStringLiteral("dot"));
    // The trimmed border is restored: the negative frame offsets of -2 place the 8 x 8 artwork at
    // (2, 2) inside the 12 x 12 frame. Hence (1, 1) is still transparent and (2, 2) is the first
    // yellow pixel.
    QCOMPARE(dot.size(), QSize(12, 12));
    QCOMPARE(qAlpha(dot.pixmap.toImage().pixel(1, 1)), 0);
    QCOMPARE(dot.pixmap.toImage().pixel(2, 2), YELLOW);

    // The cut-out is made once: copies of a texture share it (tint caches depend on that).
    QCOMPARE(atlas.getTexture(QStringLiteral("red")).pixmap.cacheKey(), red.pixmap.cacheKey());
}

// Separates two levels of failure. A bad entry is skipped and listed in errors(), in XML order,
// while unreadable XML, a null image or missing files make the whole atlas invalid.
void TestKitImages::atlas_skipsBadEntriesAndReportsBadIndex()
{
    const TextureAtlas atlas(atlasImage(), ATLAS_XML);
    QCOMPARE(atlas.errors().size(), 2);
    QVERIFY(atlas.errors().at(0).contains(QLatin1String("broken")));
    QVERIFY(atlas.errors().at(1).contains(QLatin1String("outside")));

    // The first 200 bytes end inside the "panel" element, after a complete "red" one, so a good
    // first entry is not enough to make a cut-off document valid.
    const TextureAtlas truncated(atlasImage(), ATLAS_XML.left(200));
    QVERIFY(!truncated.isValid());
    QVERIFY(!truncated.errorString().isEmpty());

    // Here the XML is good and lists "red", yet without an image to cut from the lookup must
    // return a null texture.
    const TextureAtlas noImage(QImage(), ATLAS_XML);
    QVERIFY(!noImage.isValid());
    QVERIFY(noImage.getTexture(QStringLiteral("red")).isNull());

    QTemporaryDir dir;
    const TextureAtlas missing = TextureAtlas::fromFiles(dir.filePath(QStringLiteral("none.png")),
                                                         dir.filePath(QStringLiteral("none.xml")));
    QVERIFY(!missing.isValid());
}

void TestKitImages::image_nineSliceKeepsCornersAtTextureScale()
{
    const TextureAtlas atlas(atlasImage(), ATLAS_XML);
    Image img(atlas.getTexture(QStringLiteral("panel")));
    img.setTextureScale(2);
    // With smoothing off, no colours blend at the slice borders, so exact comparisons hold right
    // next to them.
    img.setSmoothing(false);
    img.resize(100, 60);
    const QImage out = Kit::renderToImage(&img);
    // Corners are 4 texture pixels, drawn 8 px at scale 2, whatever the image's size.
    QCOMPARE(out.pixel(7, 7), RED);
    // The bottom-right corner starts at 100 - 8 = 92 and 60 - 8 = 52, so this is its innermost
    // pixel, as (7, 7) is for the top-left corner. A corner stretched with the image or drawn at
    // scale 1 would fail one of the checks.
    QCOMPARE(out.pixel(92, 52), RED);
    QCOMPARE(out.pixel(50, 3), BLUE);
    QCOMPARE(out.pixel(3, 30), BLUE);
    QCOMPARE(out.pixel(9, 9), GREEN);
    QCOMPARE(out.pixel(50, 30), GREEN);
    // Sliced textures have no aspect ratio to keep.
    QVERIFY(!img.hasHeightForWidth());
}

void TestKitImages::image_threeSliceKeepsCapsAtTextureScale()
{
    const TextureAtlas atlas(atlasImage(), ATLAS_XML);
    Image img(atlas.getTexture(QStringLiteral("tab")));
    img.setTextureScale(2);
    img.setSmoothing(false);
    img.resize(200, 20);
    const QImage out = Kit::renderToImage(&img);
    // Each 10 px cap is drawn 20 px wide at scale 2, so the left one covers x 0 to 19 and the
    // right one 180 to 199. The samples sit on both sides of each border, and the middle alone
    // takes up the extra width.
    QCOMPARE(out.pixel(19, 10), BLUE);
    QCOMPARE(out.pixel(21, 10), GREEN);
    QCOMPARE(out.pixel(100, 10), GREEN);
    QCOMPARE(out.pixel(178, 10), GREEN);
    QCOMPARE(out.pixel(181, 10), BLUE);
}

void TestKitImages::image_tintColoursWhiteArtwork()
{
    // White artwork makes the check simple: tinting white yields the tint colour itself. The alpha
    // of 0xAA in the tint is dropped and the result stays opaque. Rendering again after
    // clearTint() shows that the tinted picture is not kept.
    Image img(solid(QSize(4, 4), 0xFFFFFFFF));
    img.resize(10, 10);
    img.setTint(0xAA336699); // only the low 24 bits count
    QCOMPARE(Kit::renderToImage(&img).pixel(5, 5), 0xFF336699);
    img.clearTint();
    QCOMPARE(Kit::renderToImage(&img).pixel(5, 5), 0xFFFFFFFF);
}

// Each row says which of three sample points the picture should reach: (50, 2) near the top, (2,
// 50) near the left edge and (30, 50) left of the centre. The mode is stored as an int and cast
// back in image_scaleModes.
void TestKitImages::image_scaleModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("topEdgeCovered");
    QTest::addColumn<bool>("leftEdgeCovered");
    QTest::addColumn<bool>("besideCentreCovered");
    // A 20 x 10 picture in a 100 x 100 image.
    QTest::newRow("stretch") << int(Image::ScaleMode::Stretch) << true << true << true;
    // Cover scales by the larger ratio, max(100 / 20, 100 / 10) = 10, giving 200 x 100 with the
    // sides cut off. At these points it looks the same as Stretch.
    QTest::newRow("cover") << int(Image::ScaleMode::Cover) << true << true << true;
    // ShowAll scales by the smaller ratio, 5, giving 100 x 50. Centred, that covers y 25 to 74, so
    // the top sample is empty and the left one is filled.
    QTest::newRow("showAll") << int(Image::ScaleMode::ShowAll) << false << true << true;
    // Unscaled and centred, the picture covers only x 40 to 59 and y 45 to 54, so all three points
    // miss it.
    QTest::newRow("none") << int(Image::ScaleMode::None) << false << false << false;
}

void TestKitImages::image_scaleModes()
{
    QFETCH(int, mode);
    QFETCH(bool, topEdgeCovered);
    QFETCH(bool, leftEdgeCovered);
    QFETCH(bool, besideCentreCovered);
    Image img(solid(QSize(20, 10), RED));
    img.setScaleMode(Image::ScaleMode(mode));
    img.resize(100, 100);
    const QImage out = Kit::renderToImage(&img);
    QCOMPARE(qAlpha(out.pixel(50, 2)) > 0, topEdgeCovered);
    QCOMPARE(qAlpha(out.pixel(2, 50)) > 0, leftEdgeCovered);
    QCOMPARE(qAlpha(out.pixel(30, 50)) > 0, besideCentreCovered);
    // Holds in every mode and proves that the picture is centred; drawn from the top left, the
    // unscaled one would not reach this point.
    QCOMPARE(out.pixel(50, 50), RED);
}

void TestKitImages::image_sizeHintIsTextureSizeTimesScale()
{
    Texture t = solid(QSize(30, 10), RED).withScale(2);
    Image img(t);
    QCOMPARE(img.sizeHint(), QSize(60, 20));
    QVERIFY(img.hasHeightForWidth());
    // The height follows the texture's 30:10 ratio: 120 * 10 / 30 = 40.
    QCOMPARE(img.heightForWidth(120), 40);
    // The new scale replaces the texture's 2 instead of multiplying it: 30 x 10 becomes 45 x 15,
    // not 90 x 30.
    img.setTextureScale(1.5);
    QCOMPARE(img.sizeHint(), QSize(45, 15));
    img.setMaintainAspectRatio(false);
    QVERIFY(!img.hasHeightForWidth());
    Image empty;
    QCOMPARE(empty.sizeHint(), QSize(0, 0));
}

// Setting a file source only starts the work. The loader is not loaded and has emitted nothing
// until the event loop runs, which gives callers time to connect after setSource().
void TestKitImages::imageLoader_loadsFileLaterAndReportsComplete()
{
    QTemporaryDir dir;
    const QString path = writeImage(dir.filePath(QStringLiteral("photo.png")), QSize(30, 20), GREEN);
    ImageLoader loader;
    QSignalSpy done(&loader, &ImageLoader::complete);
    QSignalSpy failed(&loader, &ImageLoader::ioError);
    loader.setSource(QUrl::fromLocalFile(path));
    QVERIFY(!loader.isLoaded());
    QCOMPARE(done.count(), 0);
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(loader.texture().size(), QSize(30, 20));
    QCOMPARE(loader.sizeHint(), QSize(30, 20));
    loader.clearSource();
    QVERIFY(!loader.isLoaded());
}

void TestKitImages::imageLoader_missingFileReportsIoErrorOnly()
{
    QTemporaryDir dir;
    ImageLoader loader;
    // Starts from a loaded texture, so that the final check proves a failed load does not leave
    // the old picture in place. The spies are attached before the loop runs, so the count of 0
    // also shows that the queued complete for this texture is dropped by the next setSource().
    loader.setSource(Texture(solid(QSize(5, 5), RED)));
    QSignalSpy done(&loader, &ImageLoader::complete);
    QSignalSpy failed(&loader, &ImageLoader::ioError);
    loader.setSource(QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.png"))));
    QTRY_COMPARE(failed.count(), 1);
    QVERIFY(failed.at(0).at(0).toString().contains(QLatin1String("gone.png")));
    QCOMPARE(done.count(), 0);
    QVERIFY(!loader.isLoaded());

    // A URL that is not a local file ends in the same ioError signal, bringing the count to 2.
    loader.setSource(QUrl(QStringLiteral("https://example.invalid/a.png")));
    QTRY_COMPARE(failed.count(), 2);
}

// Only the latest source may report. The two files differ in size, so the loaded texture's width
// of 40 shows which one won.
void TestKitImages::imageLoader_newSourceDropsPendingLoad()
{
    QTemporaryDir dir;
    const QString first = writeImage(dir.filePath(QStringLiteral("a.png")), QSize(10, 10), RED);
    const QString second = writeImage(dir.filePath(QStringLiteral("b.png")), QSize(40, 10), BLUE);
    ImageLoader loader;
    QSignalSpy done(&loader, &ImageLoader::complete);
    loader.setSource(QUrl::fromLocalFile(first));
    loader.setSource(QUrl::fromLocalFile(second));
    QTRY_COMPARE(done.count(), 1);
    // Keeps the event loop turning a little longer, so that a late report from the dropped load
    // would be counted. Without the wait, the repeated check would prove nothing new.
    QTest::qWait(20);
    QCOMPARE(done.count(), 1);
    QCOMPARE(loader.texture().size(), QSize(40, 10));
    // Emptying drops a pending load too.
    loader.setSource(QUrl::fromLocalFile(first));
    loader.clearSource();
    QTest::qWait(20);
    QCOMPARE(done.count(), 1);
    QVERIFY(!loader.isLoaded());
}

void TestKitImages::imageLoader_appliesExifOrientation()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("portrait.jpg"));
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(RED);
    QImageWriter w(path);
    // The JPEG keeps its 40 x 20 pixels and only records the rotation as metadata. The loader has
    // to apply it to arrive at 20 x 40.
    w.setTransformation(QImageIOHandler::TransformationRotate90);
    QVERIFY(w.write(img));
    ImageLoader loader;
    QSignalSpy done(&loader, &ImageLoader::complete);
    loader.setSource(QUrl::fromLocalFile(path));
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(loader.texture().size(), QSize(20, 40));
}

// A ready texture is available at once, unlike a file, but complete still arrives from the event
// loop. Listeners therefore see the same order of events for both kinds of source.
void TestKitImages::imageLoader_textureSourceReportsCompleteQueued()
{
    ImageLoader loader;
    QSignalSpy done(&loader, &ImageLoader::complete);
    loader.setSource(solid(QSize(8, 8), RED));
    QVERIFY(loader.isLoaded());
    QCOMPARE(done.count(), 0);
    QTRY_COMPARE(done.count(), 1);
}

void TestKitImages::assetStore_loadsQueueOneFilePerTurnAndSkipsFailures()
{
    QTemporaryDir dir;
    AssetStore store;
    store.enqueue(QStringLiteral("logo"),
                  QUrl::fromLocalFile(writeImage(dir.filePath(QStringLiteral("l.png")), QSize(10, 5), RED)));
    store.enqueue(QStringLiteral("cover"), QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.png"))));
    // No name is given here, so the store uses the file name without its suffix, which is the
    // "customer_cover" looked up below.
    store.enqueue(QUrl::fromLocalFile(
        writeImage(dir.filePath(QStringLiteral("customer_cover.png")), QSize(7, 7), BLUE)));
    QCOMPARE(store.queueLength(), 3);
    QSignalSpy failed(&store, &AssetStore::failed);
    QList<qreal> progress;
    // The callback holds a reference to the local list, so the list has to outlive the loading;
    // the waits below make sure of that.
    store.loadQueue([&](qreal r) { progress.append(r); });
    QCOMPARE(store.queueLength(), 0);
    QVERIFY(progress.isEmpty()); // nothing happens inside loadQueue
    QVERIFY(store.isLoading());
    // The missing file counts as a step too: three entries give three reports, although one of
    // them fails.
    QTRY_COMPARE(progress.size(), 3);
    QCOMPARE(progress.last(), 1.0);
    // Progress rises strictly and reaches 1.0 exactly once, at the end, so callers can treat 1.0
    // as the sign that loading is over.
    QVERIFY(progress.at(0) > 0 && progress.at(0) < progress.at(1) && progress.at(1) < 1.0);
    QCOMPARE(progress.count(1.0), 1);
    QVERIFY(!store.isLoading());
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("cover"));
    QCOMPARE(store.getTexture(QStringLiteral("logo")).size(), QSize(10, 5));
    QCOMPARE(store.getTexture(QStringLiteral("customer_cover")).size(), QSize(7, 7));
    QVERIFY(store.getTexture(QStringLiteral("cover")).isNull());
    store.removeTexture(QStringLiteral("logo"));
    QVERIFY(!store.hasTexture(QStringLiteral("logo")));
    QCOMPARE(store.textureNames(), QStringList{QStringLiteral("customer_cover")});
}

// A caller waiting for 1.0 must not hang when there is nothing to load. The starting value of -1
// shows that the ratio came from the callback, and the count of 0 that it was not called inside
// loadQueue().
void TestKitImages::assetStore_emptyQueueStillCompletesQueued()
{
    AssetStore store;
    int calls = 0;
    qreal last = -1;
    store.loadQueue([&](qreal r) {
        ++calls;
        last = r;
    });
    QCOMPARE(calls, 0);
    QTRY_COMPARE(calls, 1);
    QCOMPARE(last, 1.0);
}

void TestKitImages::assetStore_purgeDropsTexturesAndPendingLoads()
{
    QTemporaryDir dir;
    AssetStore store;
    store.addTexture(QStringLiteral("old"), solid(QSize(2, 2), RED));
    const QUrl url = QUrl::fromLocalFile(writeImage(dir.filePath(QStringLiteral("x.png")), QSize(3, 3), RED));
    // The same file is queued twice under different names, so one load is still pending when the
    // first report arrives.
    store.enqueue(QStringLiteral("a"), url);
    store.enqueue(QStringLiteral("b"), url);
    int calls = 0;
    // Purging here empties the store while it is still busy reporting. The second entry must then
    // never be loaded or reported, and both "old" and the freshly loaded "a" must be gone.
    store.loadQueue([&](qreal) {
        if (++calls == 1)
            store.purge(); // from inside the first progress report
    });
    QTRY_COMPARE(calls, 1);
    QTest::qWait(20);
    QCOMPARE(calls, 1);
    QVERIFY(!store.isLoading());
    QVERIFY(store.textureNames().isEmpty());
    // The store works again after a purge.
    store.enqueue(QStringLiteral("c"), url);
    bool finished = false;
    store.loadQueue([&](qreal r) { finished = r == 1.0; });
    QTRY_VERIFY(finished);
    QVERIFY(store.hasTexture(QStringLiteral("c")));
}

void TestKitImages::strokeCanvas_touchesDrawLinesIntoTheShape()
{
    StrokeCanvas canvas;
    canvas.resize(100, 100);
    canvas.setLineThickness(6);
    QSignalSpy changed(&canvas, &StrokeCanvas::strokesChanged);
    QSignalSpy started(&canvas, &StrokeCanvas::strokeStarted);
    QSignalSpy finished(&canvas, &StrokeCanvas::strokeFinished);
    QVERIFY(canvas.isEmpty());
    QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(10, 50));
    QTest::mouseMove(&canvas, QPoint(50, 50));
    QTest::mouseMove(&canvas, QPoint(90, 50));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(90, 50));
    QVERIFY(!canvas.isEmpty());
    QCOMPARE(started.count(), 1);
    QCOMPARE(finished.count(), 1);
    // Only a lower bound, so the test does not fix exactly how many notifications a stroke of one
    // press, two moves and one release sends.
    QVERIFY(changed.count() >= 3);
    QVERIFY(canvas.shape().contains(QPointF(70, 51)));
    QVERIFY(!canvas.shape().contains(QPointF(70, 60)));
    const QImage img = Kit::renderToImage(&canvas, 1.0, Qt::white);
    QCOMPARE(img.pixel(70, 50), 0xFF000000);
    QCOMPARE(img.pixel(70, 60), 0xFFFFFFFF);
    // A tap leaves a dot.
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(30, 20));
    QCOMPARE(canvas.strokes().size(), 2);
    QCOMPARE(Kit::renderToImage(&canvas, 1.0, Qt::white).pixel(30, 20), 0xFF000000);
}

// Each stroke keeps the colour that was set when it was drawn: the first line stays red after the
// switch to blue. Line colours are given as 0xRRGGBB without alpha and drawn opaque.
void TestKitImages::strokeCanvas_colourAppliesToLaterStrokesAndClearEmpties()
{
    StrokeCanvas canvas;
    canvas.resize(100, 100);
    canvas.setLineColor(0xFF0000);
    QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(&canvas, QPoint(90, 10));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(90, 10));
    canvas.setLineColor(0x0000FF);
    QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(10, 80));
    QTest::mouseMove(&canvas, QPoint(90, 80));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(90, 80));
    const QImage img = Kit::renderToImage(&canvas, 1.0, Qt::white);
    QCOMPARE(img.pixel(50, 10), RED);
    QCOMPARE(img.pixel(50, 80), BLUE);
    QSignalSpy changed(&canvas, &StrokeCanvas::strokesChanged);
    canvas.clear();
    QVERIFY(canvas.isEmpty());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(Kit::renderToImage(&canvas, 1.0, Qt::white).pixel(50, 10), 0xFFFFFFFF);
    // Clearing a canvas that is already empty changes nothing and must not emit strokesChanged, so
    // the count stays at 1.
    canvas.clear();
    QCOMPARE(changed.count(), 1);
}

void TestKitImages::renderToImage_rendersHiddenSubtreeWithItsLayout()
{
    // The stage is never shown, so its children have no final positions until renderToImage()
    // applies the layout. The stage is the parent of the layout and both quads and deletes them.
    LayoutGroup stage;
    auto *l = new VerticalLayout(&stage);
    l->setHorizontalAlign(KitLayout::HorizontalAlign::Justify);
    l->addWidget(new Quad(10, 30, 0xFF0000, &stage));
    l->addWidget(new Quad(10, 30, 0x0000FF, &stage));
    stage.resize(50, 60);
    const QImage whole = Kit::renderToImage(&stage, 1.0, Qt::white);
    QCOMPARE(whole.size(), QSize(50, 60));
    QCOMPARE(whole.format(), QImage::Format_RGB32);
    // The quads ask for a width of 10. Red at x 40 is only possible once Justify has stretched
    // them to the stage's 50.
    QCOMPARE(whole.pixel(40, 10), RED);
    QCOMPARE(whole.pixel(40, 45), BLUE);
    // A part of the subtree, e.g. a signature pad out of the stage.
    const QImage part = Kit::renderToImage(&stage, QRect(0, 25, 50, 10));
    QCOMPARE(part.size(), QSize(50, 10));
    // Coordinates in the part start at its own corner: row 2 is stage row 27, still red, and row 8
    // is stage row 33, past the border at 30 and so blue.
    QCOMPARE(part.pixel(5, 2), RED);
    QCOMPARE(part.pixel(5, 8), BLUE);
    // Scaled rendering.
    const QImage twice = Kit::renderToImage(&stage, 2.0);
    QCOMPARE(twice.size(), QSize(100, 120));
    // At scale 2 this is stage point (40, 50), inside the blue quad. A small colour difference
    // from scaling is accepted.
    QVERIFY(near(twice.pixel(80, 100), BLUE));
    // Transparent where nothing is drawn.
    LayoutGroup empty;
    empty.resize(5, 5);
    QCOMPARE(qAlpha(Kit::renderToImage(&empty).pixel(2, 2)), 0);
}

// Supplies main(), which creates the application object that widgets and pixmaps need. The moc
// include after it is required because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestKitImages)
#include "tst_kit_images.moc"
