/*
 * Follows a picture from camera, photo library or file dialog through ImageController into the
 * image folder, and checks the stored file, its thumbnail and the field's XML element. Fake media
 * services return prepared outcomes; the controller stores off the event thread and reports
 * through its finished signal, so tests wait for that signal or poll the element. The JPEG helpers
 * read the files independently, to prove which were copied and which re-encoded. Later tests put
 * the field into an open lead, where replaced files may be deleted only once the saved lead has
 * stopped naming them. init() resets state, fakes and folder before each test.
 */
#include "Model.h"
#include "components/popups/PleaseWaitPopup.h"
#include "components/popups/ServicePopup.h"
#include "controller/ImageController.h"
#include "controller/StorageController.h"
#include "kit/ImageLoader.h"
#include "kit/PopUpManager.h"
#include "platform/AtomicFile.h"
#include "platform/EmbeddedResources.h"
#include "platform/ExifOrientation.h"
#include "platform/MediaServices.h"
#include "platform/PictureStore.h"
#include "support/AppState.h"
#include "support/FakeMedia.h"
#include "support/TestEnv.h"
#include "utils/FileNames.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QImageReader>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {
// The sample customer's business card, photographed at an EXIF orientation (upright: 1024 x 640 with an
// accent block in the top-left corner).
QString cardPicture(int orientation)
{
    // The pictures come from the build directory, so they must have been generated before this
    // test runs; initTestCase() checks for one of them.
    return QStringLiteral(BOOTHWISE_BINARY_DIR "/tools/demo-server/sample/content/card-orientation-%1.jpg")
        .arg(orientation);
}
const QColor ACCENT(0xF2, 0xA5, 0x41);

// Compares the sum of the three channel differences, not each by itself. White against ACCENT
// gives 13 + 90 + 190 = 293, far beyond the default of 40, which leaves room for JPEG losses.
bool near(QColor a, QColor b, int tolerance = 40)
{
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < tolerance;
}

// The segments of a JPEG before its scan: marker and payload.
QList<QPair<int, QByteArray>> segments(const QByteArray &jpeg)
{
    QList<QPair<int, QByteArray>> out;
    const auto *d = reinterpret_cast<const uchar *>(jpeg.constData());
    // Skips the two bytes of the start-of-image marker. Input too short for a segment header never
    // enters the loop and gives an empty list.
    qsizetype at = 2;
    // The walk ends at the scan marker 0xDA, because compressed data follows there rather than
    // further segments, and at a byte that isn't a marker start.
    while (at + 4 <= jpeg.size() && d[at] == 0xFF && d[at + 1] != 0xDA) {
        const int len = qFromBigEndian<quint16>(d + at + 2);
        // The length field counts its own two bytes but not the marker. A length of 16 therefore
        // means 14 bytes of payload and a step of 18 to the next marker. If the file is cut short,
        // mid() returns what there is.
        out.append({d[at + 1], jpeg.mid(at + 4, len - 2)});
        at += 2 + len;
    }
    return out;
}

// What the libjpeg encoder writes as luminance table for `quality`: its first entry and the sum of all 64
// (the sum does not depend on the order the table is written in).
QPair<int, int> expectedLuminanceTable(int quality)
{
    static const int base[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                 14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                 18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
    // Quality 70 gives scale 60 and a first entry of (16 * 60 + 50) / 100 = 10; quality 80 gives
    // scale 40 and a first entry of 6. The quality must be at least 1, as it is a divisor below
    // 50.
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    int sum = 0;
    int first = 0;
    for (int i = 0; i < 64; ++i) {
        // Adding 50 before the division rounds to the nearest integer. The bounds keep the entry a
        // non-zero value that fits one byte.
        const int v = qBound(1, (base[i] * scale + 50) / 100, 255);
        sum += v;
        if (i == 0)
            first = v;
    }
    return {first, sum};
}
QPair<int, int> luminanceTable(const QByteArray &jpeg)
{
    // Takes the first table found. The high half of the leading byte is the precision, and only
    // 8-bit tables are read, with 64 single-byte entries after that byte, hence the minimum of 65.
    for (const auto &[marker, payload] : segments(jpeg)) {
        if (marker != 0xDB || payload.size() < 65 || (uchar(payload[0]) & 0xF0) != 0)
            continue;
        int sum = 0;
        for (int i = 1; i <= 64; ++i)
            sum += uchar(payload[i]);
        return {uchar(payload[1]), sum};
    }
    // No table gives a pair that expectedLuminanceTable() can't return, so the comparison fails
    // instead of passing by accident.
    return {-1, -1};
}

// Any metadata a source could carry: EXIF/XMP and other application segments beyond JFIF, comments.
QStringList metadataSegments(const QByteArray &jpeg)
{
    // 0xE0, the JFIF header, is left out since an encoder writes it itself. The markers are
    // returned in hex, so a failed comparison shows which segment was left.
    QStringList out;
    for (const auto &[marker, payload] : segments(jpeg))
        if ((marker >= 0xE1 && marker <= 0xEF) || marker == 0xFE)
            out << QString::number(marker, 16);
    return out;
}

// With upright false the pixels come as they lie in the file, whatever its orientation tag says;
// with true Qt applies the tag. An unreadable file gives a null image.
QImage decodeFile(const QString &path, bool upright = false)
{
    QImageReader reader(path);
    reader.setAutoTransform(upright);
    return reader.read();
}

// The mean difference per channel of two pictures of one size.
double meanDifference(const QImage &a, const QImage &b)
{
    // Both go to one pixel format first, so a difference in storage format or alpha doesn't count
    // as a difference in picture.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    // Pictures of different size get a value that fails the upper bounds used here. Two null
    // images end as 0 / 0, which is not a number and fails a less-than check as well.
    if (x.size() != y.size())
        return 1e9;
    double sum = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * x.width() * x.height());
}
} // namespace

// The fakes are members, so they outlive the controllers created within the tests, and one set
// serves the whole run.
class TestImageFiles : public QObject
{
    Q_OBJECT
    QWidget stage;
    Model &m = Model::getInstance();
    FakeCamera camera;
    FakePhotoLibrary library;
    FakeFilePicker picker;

    // Sorted by name. Names are growing numbers of equal length here, so an image precedes the
    // thumbnail named after it, and tests can compare with the list {image, thumb} directly.
    QStringList imageFiles() const { return QDir(m.imageDirectory).entryList(QDir::Files, QDir::Name); }
    QString imagePath(const QString &name) const { return QDir(m.imageDirectory).filePath(name); }
    static QString child(const XmlElement &field, const char *name)
    {
        return Xml::childText(field.node(), name);
    }
    // Returns a new field with no lead around it, so replacing its picture doesn't depend on a
    // lead being saved.
    static XmlElement cardField()
    {
        return XmlElement::parse(QByteArray("<field><id>card</id><type>card</type></field>"));
    }
    bool waitChain(ImageController &c)
    {
        // The spy sees only what is emitted from now on, so call this right after starting the
        // chain, before the event loop gets a turn.
        QSignalSpy done(&c, &ImageController::finished);
        return done.wait(20000);
    }
    // Picks `path` in the file dialog of a controller for `field`; true when the chain stored it.
    bool pick(const XmlElement &field, const QString &path, int *refreshes = nullptr)
    {
        // Declared before the controller that holds its address, so it is destroyed after it.
        ImageLoader preview;
        int calls = 0;
        ImageController c(field, &preview, [&] { ++calls; });
        // The fake answers the next dialog with this outcome, so it has to be set before
        // browseImage() opens one.
        picker.next = MediaOutcome::chosen(path);
        QSignalSpy done(&c, &ImageController::finished);
        c.browseImage();
        // A timeout and a refused picture both come back as false. On a timeout *refreshes is left
        // as the caller set it.
        if (!done.wait(20000))
            return false;
        if (refreshes)
            *refreshes = calls;
        return done.at(0).at(0).toBool();
    }

private slots:
    void initTestCase()
    {
        // The isolated environment comes first, so that the model sets up its folders within it.
        TestEnv::isolate();
        initEmbeddedResources();
        m.init();
        m.initFolders();
        stage.resize(800, 600);
        stage.show();
        // Popups need a parent widget, and the controller opens them while it stores a picture or
        // reports an error.
        PopUpManager::setRoot(&stage);
        QVERIFY2(QFile::exists(cardPicture(6)), qPrintable(cardPicture(6)));
    }

    void init()
    {
        QVERIFY(AppState::reset());
        MediaServices &media = MediaServices::getInstance();
        // Set again for each test, because realCameraService_withoutCamera() takes the fake camera
        // out.
        media.setCamera(&camera);
        media.setPhotoLibrary(&library);
        media.setFilePicker(&picker);
        camera.available = true;
        // With no photo library, browseImage() falls back to the file dialog, which pick() relies
        // on; a test of the library route switches this on itself.
        library.available = false;
        picker.titles.clear();
        // Tests compare the full content of the folder, so files of the previous test or row have
        // to go.
        for (const QString &f : imageFiles())
            QFile::remove(imagePath(f));
    }

    void cleanup()
    {
        // Popups left open by one test would otherwise still be listed when another checks that
        // none is shown.
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
    }

    // Many names within one millisecond: each is new and larger than the one before.
    void imageNames_uniqueAndGrowingWithinOneMillisecond()
    {
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        qint64 last = 0;
        const QRegularExpression shape(QStringLiteral("^[0-9]+\\.jpg$"));
        for (int i = 0; i < 2000; ++i) {
            const QString name = FileNames::nextImageFileName();
            QVERIFY2(shape.match(name).hasMatch(), qPrintable(name));
            // Cutting the four characters of ".jpg" leaves the number. Comparing numbers rather
            // than text proves the order whatever the digit count.
            const qint64 ms = name.chopped(4).toLongLong();
            QVERIFY2(ms > last, qPrintable(name));
            last = ms;
        }
        // Still the clock's time, give or take the names handed out ahead of it.
        const qint64 first = FileNames::nextImageFileName().chopped(4).toLongLong();
        QVERIFY(first >= before);
        // If the clock stood still, 2000 names would each push the next one a millisecond ahead,
        // so the name after them may lie about that far in the future.
        QVERIFY(first <= QDateTime::currentMSecsSinceEpoch() + 2001);
    }

    // A name that the folder holds already (left by an earlier run with a clock set ahead) is passed over.
    void imageNames_passOverNamesInFolder()
    {
        QTemporaryDir dir;
        // The next free number follows the one just handed out. Five files occupy next to next +
        // 4, so the first name that may be returned is next + 5.
        const qint64 next = FileNames::nextImageFileName().chopped(4).toLongLong() + 1;
        for (qint64 ms = next; ms < next + 5; ++ms)
            TestEnv::writeFile(QDir(dir.path()).filePath(QString::number(ms) + QStringLiteral(".jpg")), "x");
        const QString name = FileNames::nextImageFileName(dir.path());
        QVERIFY2(name.chopped(4).toLongLong() >= next + 5, qPrintable(name));
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath(name)));
    }

    void exifReader_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("orientation");
        QByteArray jpeg;
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        // The picture saved by Qt has no EXIF segment. It serves as the "no exif segment" row and
        // as the base into which the other rows insert a tag.
        QImage(8, 8, QImage::Format_RGB32).save(&b, "JPEG");
        for (int o : {1, 2, 3, 6, 8})
            QTest::addRow("tag %d", o) << ExifOrientation::withOrientation(jpeg, o) << QString::number(o);
        QTest::addRow("no exif segment") << jpeg << "";
        QTest::addRow("no jpeg") << QByteArray("\x89PNG\r\n\x1a\n", 8) << "";
        QTest::addRow("empty") << QByteArray() << "";
        // The segment announces more bytes than there are.
        QTest::addRow("cut short") << ExifOrientation::withOrientation(jpeg, 6).left(20) << "";
    }
    void exifReader()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, orientation);
        // A missing, foreign or truncated tag must read as an empty string, not as orientation 1.
        QCOMPARE(ExifOrientation::read(bytes), orientation);
    }

    void thumbnailSize_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QString>("orientation");
        QTest::addColumn<QSize>("thumb");
        // A landscape source becomes 512 wide: 768 * 512 / 1024 = 384. With orientation 6 in the
        // next row the sides swap after scaling, which gives 384 x 512.
        QTest::addRow("landscape upright") << QSize(1024, 768) << "1" << QSize(512, 384);
        QTest::addRow("landscape quarter turn") << QSize(1024, 768) << "6" << QSize(384, 512);
        // 200 * 512 / 300 is 341.33, cut to 341 rather than rounded up, and small sources are
        // enlarged to 512 too.
        QTest::addRow("small image scaled up, fraction cut") << QSize(300, 200) << "" << QSize(512, 341);
        QTest::addRow("square") << QSize(500, 500) << "3" << QSize(512, 512);
        QTest::addRow("portrait anticlockwise") << QSize(200, 300) << "8" << QSize(512, 341);
        // Only 6 and 8 swap the sides here; the mirrored orientation 5 keeps the size of an
        // upright picture.
        QTest::addRow("mirrored not turned") << QSize(1024, 768) << "5" << QSize(512, 384);
    }
    void thumbnailSize()
    {
        QFETCH(QSize, source);
        QFETCH(QString, orientation);
        QFETCH(QSize, thumb);
        QCOMPARE(PictureStore::thumbnailSize(source, orientation), thumb);
        // A fully transparent source shows what the thumbnail puts behind it: the first pixel must
        // be white, not the black of dropped alpha.
        QImage img(source, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        const QImage t = PictureStore::thumbnail(img, orientation);
        QCOMPARE(t.size(), thumb);
        // Opaque: nothing of the transparency is left.
        QVERIFY(!t.hasAlphaChannel());
        QCOMPARE(QColor(t.pixel(0, 0)), QColor(Qt::white));
    }

    // The file dialog's path: the copy is the chosen file byte for byte, the thumbnail is upright.
    void pickedCard_givesUprightThumbnail_data()
    {
        QTest::addColumn<int>("orientation");
        for (int o : {1, 3, 6, 8})
            QTest::addRow("orientation %d", o) << o;
    }
    void pickedCard_givesUprightThumbnail()
    {
        QFETCH(int, orientation);
        const XmlElement field = cardField();
        int refreshes = 0;
        QVERIFY(pick(field, cardPicture(orientation), &refreshes));
        // One stored picture means one refresh callback, although two files and several child
        // elements change.
        QCOMPARE(refreshes, 1);
        QCOMPARE(picker.titles, QStringList{QStringLiteral("Auswählen")});
        QCOMPARE(child(field, "status"), QStringLiteral("local"));
        const QString image = child(field, "imageFileName");
        const QString thumb = child(field, "thumbFileName");
        QVERIFY(image != thumb);
        // Exactly these two files, image first: its name is handed out before that of the
        // thumbnail.
        QCOMPARE(imageFiles(), (QStringList{image, thumb}));
        QCOMPARE(child(field, "thumbURL"), QUrl::fromLocalFile(imagePath(thumb)).toString());
        QCOMPARE(TestEnv::readFile(imagePath(image)).toUtf8().isEmpty(), false);
        // Byte equality proves that a picked file is copied and not re-encoded, so its metadata
        // and orientation tag stay in the stored image.
        QFile src(cardPicture(orientation)), copy(imagePath(image));
        QVERIFY(src.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), src.readAll());

        QFile t(imagePath(thumb));
        QVERIFY(t.open(QIODevice::ReadOnly));
        const QByteArray thumbBytes = t.readAll();
        // Thumbnails are JPEGs of quality 70, recognised by their quantisation table, since the
        // file doesn't state its quality.
        QCOMPARE(luminanceTable(thumbBytes), expectedLuminanceTable(70));
        const QImage shown = decodeFile(imagePath(thumb));
        // The upright card is 1024 x 640, so halving gives 512 x 320. A quarter turn left out
        // would show 320 x 512 or similar proportions here.
        QCOMPARE(shown.size(), QSize(512, 320));
        // The accent block is top left, whichever way the camera was held.
        QVERIFY(near(shown.pixelColor(30, 30), ACCENT));
        QVERIFY(!near(shown.pixelColor(480, 30), ACCENT));
        QVERIFY(!near(shown.pixelColor(30, 290), ACCENT));
        // And Qt's own reading of the tag agrees.
        const QImage upright = decodeFile(cardPicture(orientation), true)
                                   .scaled(512, 320, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Scaling and JPEG compression differ slightly between the two ways, so a small mean
        // difference is accepted; a wrongly turned picture would lie far above it.
        QVERIFY(meanDifference(shown, upright) < 6);
    }

    // The camera's path: the stored picture is re-encoded from the pixels as stored, without metadata.
    void cameraPicture_reencodedWithoutMetadata_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("fromLibrary");
        QTest::addRow("camera, upright") << 1 << false;
        QTest::addRow("camera, quarter turn") << 6 << false;
        QTest::addRow("library, half turn") << 3 << true;
    }
    void cameraPicture_reencodedWithoutMetadata()
    {
        QFETCH(int, orientation);
        QFETCH(bool, fromLibrary);
        QFile src(cardPicture(orientation));
        QVERIFY(src.open(QIODevice::ReadOnly));
        const QByteArray bytes = src.readAll();
        // The source must carry metadata to begin with, or its absence in the stored file would
        // prove nothing.
        QVERIFY(!metadataSegments(bytes).isEmpty());

        const XmlElement field = cardField();
        ImageLoader preview;
        int refreshes = 0;
        ImageController c(field, &preview, [&] { ++refreshes; });
        // Both sources get the same bytes; the row decides through library.available and the
        // method called which one is asked.
        camera.next = MediaOutcome::taken(bytes);
        library.available = fromLibrary;
        library.next = MediaOutcome::taken(bytes);
        if (fromLibrary)
            c.browseImage();
        else
            c.captureImage();
        QVERIFY(waitChain(c));
        QCOMPARE(refreshes, 1);
        // An available library has to answer browseImage() by itself, without the file dialog
        // opening as well.
        QVERIFY(picker.titles.isEmpty());
        const QString image = imagePath(child(field, "imageFileName"));
        QFile stored(image);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray storedBytes = stored.readAll();
        QCOMPARE(metadataSegments(storedBytes), QStringList());
        QCOMPARE(ExifOrientation::read(storedBytes), QString());
        // The table of quality 80, first entry 6, shows that the picture went through the encoder,
        // unlike a picked file.
        QCOMPARE(luminanceTable(storedBytes), expectedLuminanceTable(80));
        // Pixels as stored: never turned upright.
        const QImage asStored = decodeFile(cardPicture(orientation));
        // Neither picture is decoded with its tag applied, so equal sizes and nearly equal pixels
        // mean that the stored one was not turned. The orientation therefore has to reach the
        // thumbnail from the original bytes, as the stored file no longer has it.
        const QImage storedImage = decodeFile(image);
        QCOMPARE(storedImage.size(), asStored.size());
        QVERIFY(meanDifference(storedImage, asStored) < 4);
        // The thumbnail is upright all the same.
        const QImage shown = decodeFile(imagePath(child(field, "thumbFileName")));
        QCOMPARE(shown.size(), QSize(512, 320));
        QVERIFY(near(shown.pixelColor(30, 30), ACCENT));
        QCOMPARE(preview.sourceUrl().toString(), child(field, "thumbURL"));
    }

    void cameraCancelled_keepsPicture()
    {
        const XmlElement field = cardField();
        QVERIFY(pick(field, cardPicture(1)));
        const QStringList before = imageFiles();
        ImageLoader preview;
        int refreshes = 0;
        ImageController c(field, &preview, [&] { ++refreshes; });
        camera.next = MediaOutcome::cancelled();
        c.captureImage();
        // First make sure that the camera was really asked, then leave 50 ms for a wrong late
        // change to show. Without these waits the checks would pass before anything had happened.
        QTRY_COMPARE(camera.requests > 0, true);
        QTest::qWait(50);
        QCOMPARE(refreshes, 0);
        QCOMPARE(imageFiles(), before);
        QVERIFY(before.contains(child(field, "imageFileName")));
    }

    void pngPick_storedUnchangedUnderJpgName()
    {
        QImage img(300, 200, QImage::Format_ARGB32);
        // Blue with an alpha of 0: if the transparency were ignored, the thumbnail would be blue
        // instead of white, 510 away from the expected colour.
        img.fill(QColor(0, 0, 255, 0));
        QTemporaryDir dir;
        const QString png = QDir(dir.path()).filePath(QStringLiteral("transparent.png"));
        QVERIFY(img.save(png));
        const XmlElement field = cardField();
        QVERIFY(pick(field, png));
        // The name ends in .jpg whatever the content, so readers of the folder can't infer the
        // format from it. The thumbnail, by contrast, is a real JPEG, as its first two bytes show.
        QVERIFY(child(field, "imageFileName").endsWith(QLatin1String(".jpg")));
        QFile a(png), b(imagePath(child(field, "imageFileName")));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
        QFile t(imagePath(child(field, "thumbFileName")));
        QVERIFY(t.open(QIODevice::ReadOnly));
        const QByteArray thumb = t.readAll();
        QVERIFY(thumb.startsWith("\xFF\xD8"));
        const QImage shown = decodeFile(t.fileName());
        QCOMPARE(shown.size(), QSize(512, 341));
        QVERIFY(near(shown.pixelColor(100, 100), Qt::white, 12));
    }

    void undecodablePick_refusedAndFieldKept_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("text file") << QByteArray("Name: Helene Vogt\nCompany: Kestrel\n");
        QTest::addRow("empty file") << QByteArray();
        // The explicit length keeps the zero bytes, at which a plain string would end. The header
        // announces 16 bytes, more than follow.
        QTest::addRow("jpeg start only") << QByteArray("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 12);
        QTest::addRow("missing file") << QByteArray("<missing>");
    }
    void undecodablePick_refusedAndFieldKept()
    {
        QFETCH(QByteArray, bytes);
        const XmlElement field = cardField();
        // The field starts with a good picture, so the test can tell "kept" from "never had one".
        QVERIFY(pick(field, cardPicture(1)));
        const QString image = child(field, "imageFileName");
        const QString thumb = child(field, "thumbFileName");
        const QStringList before = imageFiles();

        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("card.jpg"));
        // The marker text stands for a path at which no file is created, so the dialog returns a
        // name that can't be opened.
        if (bytes != "<missing>")
            TestEnv::writeFile(path, bytes);
        ImageLoader preview;
        int refreshes = 0;
        ImageController c(field, &preview, [&] { ++refreshes; });
        picker.next = MediaOutcome::chosen(path);
        QSignalSpy done(&c, &ImageController::finished);
        c.browseImage();
        QVERIFY(done.wait(20000));
        // A refusal also ends the chain with finished, carrying false, and without a refresh, as
        // nothing in the field has changed.
        QCOMPARE(done.at(0).at(0).toBool(), false);
        QCOMPARE(refreshes, 0);
        QCOMPARE(child(field, "imageFileName"), image);
        QCOMPARE(child(field, "thumbFileName"), thumb);
        QCOMPARE(imageFiles(), before);
        // The waiting popup must be gone before the error is shown in its place; left open it
        // would cover the message.
        QVERIFY(!c.pleaseWaitPopup()->isShown());
        QVERIFY(c.statusPopup()->isShown());
        QCOMPARE(c.statusPopup()->headline(), m.text(QStringLiteral("error")));
        QCOMPARE(c.statusPopup()->subline(), ImageController::notAPictureText());
        // The preview still points to the thumbnail from before the refused pick.
        QCOMPARE(preview.sourceUrl(), QUrl::fromLocalFile(imagePath(thumb)));
    }

    // Each new picture replaces the old one's two files: the folder holds only the latest pair.
    void replacedPicture_leavesNothingBehind()
    {
        const XmlElement field = cardField();
        // Collects the names of earlier rounds: a replacement has to get new names, not reuse
        // those of the files it deletes.
        QStringList seen;
        for (int o : {1, 6, 3}) {
            QVERIFY(pick(field, cardPicture(o)));
            const QStringList pair{child(field, "imageFileName"), child(field, "thumbFileName")};
            QCOMPARE(imageFiles(), (QStringList{pair.at(0), pair.at(1)}));
            for (const QString &name : pair)
                QVERIFY2(!seen.contains(name), qPrintable(name));
            seen << pair;
        }
        ImageLoader preview;
        // An empty refresh callback is allowed. The last replacement comes from the camera, so
        // that route has to clean up after a picked file too.
        ImageController c(field, &preview, {});
        QFile src(cardPicture(8));
        QVERIFY(src.open(QIODevice::ReadOnly));
        camera.next = MediaOutcome::taken(src.readAll());
        c.captureImage();
        QVERIFY(waitChain(c));
        QCOMPARE(imageFiles(), (QStringList{child(field, "imageFileName"), child(field, "thumbFileName")}));
    }

    // A second picture chosen before the first is stored takes its place; the first leaves no file.
    void secondPickWhileStoring_leavesOnlyTheSecond()
    {
        const XmlElement field = cardField();
        ImageLoader preview;
        ImageController c(field, &preview, {});
        QSignalSpy done(&c, &ImageController::finished);
        picker.next = MediaOutcome::chosen(cardPicture(1));
        c.browseImage();
        // Wait until the first dialog has been asked before changing picker.next; otherwise both
        // calls could get the second picture.
        QTRY_COMPARE(picker.titles.size(), 1);
        picker.next = MediaOutcome::chosen(cardPicture(6));
        c.browseImage();
        QVERIFY(done.wait(20000));
        // Extra time for the overtaken first chain to report by mistake. Two picks must yield a
        // single finished signal, that of the second.
        QTest::qWait(200);
        QCOMPARE(done.count(), 1);
        QCOMPARE(imageFiles(), (QStringList{child(field, "imageFileName"), child(field, "thumbFileName")}));
        QFile a(cardPicture(6)), b(imagePath(child(field, "imageFileName")));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
    }

    // The field control may be gone before its picture is stored: the picture still lands in the element.
    void chainOutlivesItsControl()
    {
        const XmlElement field = cardField();
        {
            // This scope destroys the controller and its preview while the store is still under
            // way.
            ImageLoader preview;
            ImageController c(field, &preview, {});
            picker.next = MediaOutcome::chosen(cardPicture(3));
            c.browseImage();
            QTRY_COMPARE(picker.titles.size(), 1);
            // The dialog has answered; the store runs off the event thread when the control goes.
            QCoreApplication::processEvents();
        }
        // With the controller gone there is no signal to wait for, so the element itself is
        // polled. The field handle sees the change because it refers to the same XML node.
        QTRY_VERIFY_WITH_TIMEOUT(!child(field, "thumbFileName").isEmpty(), 20000);
        QCOMPARE(imageFiles(), (QStringList{child(field, "imageFileName"), child(field, "thumbFileName")}));
        QCOMPARE(child(field, "status"), QStringLiteral("local"));
    }

    // The chain ends after its lead was closed: the lead's file still names the old picture, so its files
    // stay.
    void chainEndingAfterLeadClosed_keepsFilesTheLeadNames()
    {
        // A sheet with a single card field and a user are set up for createNewLead(), whose lead
        // then contains that field.
        m.sheets->setItems({XmlElement::parse(QByteArray(
            "<sheet><sheetName>P</sheetName><cat><page><field><id>card</id><type>card</type></field></page>"
            "</cat></sheet>"))});
        m.users->setItems({XmlElement::parse(QByteArray(R"(<user username="anna"/>)"))});
        StorageController &storage = StorageController::getInstance();
        storage.createNewLead();
        // This field lies inside the lead's own tree, unlike the one from cardField(), so
        // replacing its picture is tied to saving the lead.
        const XmlElement field = m.currentLead.sub(
            Xml::findDescendant(m.currentLead.node(), "field", "id", QStringLiteral("card")));
        QVERIFY(pick(field, cardPicture(1)));
        const QStringList first{child(field, "imageFileName"), child(field, "thumbFileName")};
        // Large enough that storing it outlasts what follows on this thread.
        QTemporaryDir dir;
        const QString big = QDir(dir.path()).filePath(QStringLiteral("big.jpg"));
        QImage img(3000, 2000, QImage::Format_RGB32);
        // The pattern changes from pixel to pixel, so the picture doesn't compress to almost
        // nothing and takes time to decode and store.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, qRgb((x * 7) & 255, (y * 13) & 255, (x ^ y) & 255));
        QVERIFY(img.save(big, "JPEG", 95));
        {
            ImageLoader preview;
            ImageController c(field, &preview, {});
            picker.next = MediaOutcome::chosen(big);
            c.browseImage();
            QCoreApplication::processEvents();
            // Guards the premise of the test: if the store had already ended here, the lead would
            // still be open at that moment and the case would not arise.
            QVERIFY(c.isBusy());
        }
        // Opening another lead closes the first while its picture is still being stored.
        storage.createNewLead();
        QTRY_VERIFY_WITH_TIMEOUT(
            TestEnv::logText().contains(QStringLiteral("is no longer open, the replaced files stay")), 20000);
        // The saved file of the closed lead still names these two, so deleting them would leave it
        // pointing at nothing.
        for (const QString &name : first)
            QVERIFY2(imageFiles().contains(name), qPrintable(name));
    }

    void deleteExistingImages_data()
    {
        QTest::addColumn<bool>("withPicture");
        QTest::addColumn<QString>("names");
        QTest::addRow("picture and thumbnail") << true << "";
        QTest::addRow("nothing to delete") << false << "";
        // The name climbs out of the image folder with "..", so it must be neither shown nor
        // deleted.
        QTest::addRow("names outside the folder") << false << "../outside.jpg";
    }
    void deleteExistingImages()
    {
        QFETCH(bool, withPicture);
        QFETCH(QString, names);
        const XmlElement field = cardField();
        QTemporaryDir dir;
        const QString outside = QDir(m.imageDirectory).absoluteFilePath(QStringLiteral("../outside.jpg"));
        if (withPicture) {
            QVERIFY(pick(field, cardPicture(1)));
        } else if (!names.isEmpty()) {
            TestEnv::writeFile(outside, "not ours");
            // Both names and the URL point at the outside file, so preview and deletion each have
            // to reject it by themselves.
            for (const char *c : {"imageFileName", "thumbFileName"})
                Xml::setChildText(field.node(), c, names);
            Xml::setChildText(field.node(), "thumbURL", QUrl::fromLocalFile(outside).toString());
        }
        ImageLoader preview;
        int refreshes = 0;
        ImageController c(field, &preview, [&] { ++refreshes; });
        // A name outside the folder is no picture: nothing shows.
        if (!names.isEmpty())
            QVERIFY(preview.sourceUrl().isEmpty());
        // Works at once, without a finished signal to wait for, and calls refresh even when there
        // was nothing to delete.
        c.deleteExistingImages();
        QCOMPARE(refreshes, 1);
        QCOMPARE(imageFiles(), QStringList());
        for (const char *name : {"imageFileName", "thumbFileName", "thumbURL"})
            QCOMPARE(child(field, name), QString());
        if (!names.isEmpty()) {
            // The outside file survives while the field's entries are emptied. It is removed by
            // hand because init() clears only the image folder.
            QVERIFY(QFile::exists(outside));
            QFile::remove(outside);
        }
    }

    void missingThumbnail_showsNoPreview()
    {
        const XmlElement field = cardField();
        // The element names files that don't exist, so the preview must depend on the file and not
        // on the entry alone.
        Xml::setChildText(field.node(), "imageFileName", QStringLiteral("1.jpg"));
        Xml::setChildText(field.node(), "thumbFileName", QStringLiteral("2.jpg"));
        ImageLoader preview;
        ImageController c(field, &preview, {});
        QVERIFY(preview.sourceUrl().isEmpty());
    }

    // This machine's own camera service: without a camera the controller says so once and takes no photo.
    void realCameraService_withoutCamera()
    {
        MediaServices::getInstance().setCamera(nullptr);
        if (MediaServices::getInstance().camera()->isAvailable())
            QSKIP("this machine has a camera");
        // The log is emptied before the controller is built, because its constructor is what
        // writes the message checked below.
        TestEnv::clearLog();
        const XmlElement field = cardField();
        ImageLoader preview;
        int refreshes = 0;
        ImageController c(field, &preview, [&] { ++refreshes; });
        QVERIFY(TestEnv::logText().contains(QStringLiteral("ImageController: ERROR: Camera not available")));
        QSignalSpy done(&c, &ImageController::finished);
        c.captureImage();
        QTest::qWait(50);
        // Without a camera no chain starts, so there is no finished signal either; the 50 ms give
        // a wrong one time to arrive.
        QCOMPARE(done.count(), 0);
        QCOMPARE(refreshes, 0);
        QVERIFY(PopUpManager::popUps().isEmpty());
    }

    // The files a new picture replaces go only once the lead naming the new ones is written: when it can't
    // be, the old ones stay for the lead file that still names them.
    void replacedFilesStayWhileLeadUnsaved()
    {
        m.sheets->setItems({XmlElement::parse(QByteArray(
            "<sheet><sheetName>P</sheetName><cat><page><field><id>card</id><type>card</type></field></page>"
            "</cat></sheet>"))});
        m.users->setItems({XmlElement::parse(QByteArray(R"(<user username="anna"/>)"))});
        StorageController &storage = StorageController::getInstance();
        storage.createNewLead();
        QVERIFY(m.hasOpenLead());
        const XmlElement field = m.currentLead.sub(
            Xml::findDescendant(m.currentLead.node(), "field", "id", QStringLiteral("card")));
        QVERIFY(pick(field, cardPicture(1)));
        const QStringList first{child(field, "imageFileName"), child(field, "thumbFileName")};

        // Makes file writes fail from the first byte, so the lead can't be saved. The pick still
        // succeeds, since the picture itself is stored and the element updated.
        AtomicFile::setFailAfterBytesForTests(0);
        QVERIFY(pick(field, cardPicture(6)));
        // Writing works again from here on; the picks further down depend on it.
        AtomicFile::setFailAfterBytesForTests(-1);
        const QStringList second{child(field, "imageFileName"), child(field, "thumbFileName")};
        QStringList all = first + second;
        all.sort();
        // Four files: the old pair, still named by the lead on disk, and the new pair, named by
        // the lead in memory.
        QCOMPARE(imageFiles(), all);
        QVERIFY(TestEnv::logText().contains(QStringLiteral("the replaced files stay")));

        // Written now: the next picture takes both earlier pairs' places only as far as the lead names them.
        QVERIFY(pick(field, cardPicture(3)));
        // With saving possible again, the third pick deletes the second pair, which the element
        // named until then.
        QVERIFY(!imageFiles().contains(second.at(0)) && !imageFiles().contains(second.at(1)));
        QVERIFY(imageFiles().contains(child(field, "imageFileName")));
    }

    // Deleting a lead takes the pictures its fields name, and only those.
    void deleteSelectedLead_removesItsPicturesOnly()
    {
        m.sheets->setItems({XmlElement::parse(QByteArray(
            "<sheet><sheetName>P</sheetName><cat><page><field><id>photo</id><type>foto</type></field>"
            "<field><id>card</id><type>card</type></field></page></cat></sheet>"))});
        m.users->setItems({XmlElement::parse(QByteArray(R"(<user username="anna"/>)"))});
        StorageController &storage = StorageController::getInstance();
        QStringList kept;
        // Two leads with two picture fields each. The files of the first are remembered, and the
        // second is the one to be deleted.
        for (int lead = 0; lead < 2; ++lead) {
            storage.createNewLead();
            QVERIFY(m.hasOpenLead());
            for (const char *id : {"photo", "card"}) {
                const XmlElement field = m.currentLead.sub(
                    Xml::findDescendant(m.currentLead.node(), "field", "id", QLatin1String(id)));
                QVERIFY(pick(field, cardPicture(lead == 0 ? 6 : 1)));
                if (lead == 0)
                    kept << child(field, "imageFileName") << child(field, "thumbFileName");
            }
            QVERIFY(storage.saveCurrentLead());
        }
        // 2 leads * 2 fields * 2 files, image and thumbnail, make 8.
        QCOMPARE(imageFiles().size(), 8);
        // Index 1 is the second lead created, so what remains must be the four files of the first.
        QVERIFY(storage.loadLead(1));
        QVERIFY(storage.deleteSelectedLead());
        kept.sort();
        QCOMPARE(imageFiles(), kept);
    }
};

// Needs a GUI application, since the fixture holds a QWidget and the controller shows popups.
QTEST_MAIN(TestImageFiles)
#include "tst_imagefiles.moc"
