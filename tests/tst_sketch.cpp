// The sketch field and its editor: strokes drawn with the mouse become a PNG of the canvas alone (ink where
// the strokes went, nothing of the header or of pop-ups above), stored in the image folder under a new name
// that replaces the earlier file; a lost touch ends the stroke; a failed save keeps the drawing open.
#include "Model.h"
#include "components/fields/editor/SketchEditor.h"
#include "components/fields/editor/SketchField.h"
#include "components/popups/ServicePopup.h"
#include "kit/Button.h"
#include "kit/Callout.h"
#include "kit/Header.h"
#include "kit/ImageLoader.h"
#include "kit/Kit.h"
#include "kit/PopUpManager.h"
#include "kit/Quad.h"
#include "kit/StrokeCanvas.h"
#include "platform/AtomicFile.h"
#include "platform/EmbeddedResources.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTouchEvent>
#include <memory>

namespace {
// The children text goes in as raw XML after the name, so it must be well-formed, for example an
// imageFileName element. Tests keep the returned element and read the saved name and status back
// from its node.
XmlElement sketchField(const QString &children = {})
{
    const XmlElement lead = XmlElement::parse(
        QStringLiteral(
            "<lead><field><id>k1</id><type>sketch</type><name><lang lang=\"en-GB\" value=\"Drawing\"/>"
            "</name>%1</field></lead>")
            .arg(children));
    return lead.sub(lead.node().child("field"));
}

// Black with a tolerance: each channel must be under 60, which allows for smoothed stroke edges.
// White and the red of the overlay both fail, because their red channel is 255.
bool isInk(QRgb p)
{
    return qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60;
}

// Points are in the widget's own coordinates and at least one is needed. The last point gets both
// a move and the release, so the line to it is drawn even if a release adds nothing.
void drag(QWidget *w, const QList<QPoint> &points)
{
    QTest::mousePress(w, Qt::LeftButton, {}, points.first());
    for (int i = 1; i < points.size(); ++i)
        QTest::mouseMove(w, points.at(i));
    QTest::mouseRelease(w, Qt::LeftButton, {}, points.last());
}
} // namespace

// Most tests take one path: build() makes a field, openEditor() clicks it open, drag() draws,
// saveAndClose() stores, and the checks read the XML node and the image folder. Qt Test runs
// init() and cleanup() around each test, so every test starts with a fresh stage and an empty
// folder. The helpers stand above the private slots because Qt Test would run a slot without
// parameters as a test.
class TstSketch : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> stage;
    // One folder serves the whole run, as the model is given its path only once; init() empties it
    // between tests.
    QTemporaryDir images;

    // Hidden files are listed too, so comparing with a list of one name also shows that a save
    // left no dot file behind.
    QStringList files() const
    {
        return QDir(images.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // The stage is the field's parent and deletes it in cleanup(). Initialization is forced here
    // so that tests can use the field's buttons at once.
    SketchField *build(const XmlElement &e)
    {
        auto *f = new SketchField(e, {}, stage.get());
        f->setGeometry(20, 20, 600, 700);
        f->show();
        f->ensureInitialized();
        return f;
    }

    // QVERIFY returns without a value when it fails, which a function returning a pointer cannot
    // do, so the checks sit in a lambda. That return leaves only the lambda.
    SketchEditor *openEditor(SketchField *f)
    {
        QTest::mouseClick(f->sketchButton, Qt::LeftButton);
        SketchEditor *ed = f->editor();
        [&] {
            QVERIFY(ed);
            QVERIFY(PopUpManager::isPopUp(ed));
        }();
        ed->show();
        // Delivers pending layout events, so that the canvas has its final geometry before a test
        // draws on it.
        QCoreApplication::sendPostedEvents();
        return ed;
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        Model &m = Model::getInstance();
        m.init();
        // Each text becomes its key in brackets, such as [delet], so the checks on labels, titles
        // and accessible names depend on no translation.
        m.local = TestEnv::keyLocalization({QStringLiteral("sketch"), QStringLiteral("tosketch"),
                                            QStringLiteral("delet"), QStringLiteral("save"),
                                            QStringLiteral("close"), QStringLiteral("error")});
        QVERIFY(images.isValid());
        m.imageDirectory = images.path();
        // At scale 1 a layout unit is one pixel, so stroke coordinates can be used directly as
        // pixel positions in the saved PNG.
        Kit::setScale(1.0);
        m.SCALE = 1.0;
    }
    void init()
    {
        stage = std::make_unique<QWidget>();
        stage->resize(1000, 900);
        stage->show();
        // Mouse events and the hiding and showing of children need a stage that is really on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(stage.get()));
        PopUpManager::setRoot(stage.get());
        for (const QString &f : files())
            QFile::remove(images.filePath(f));
    }
    // Runs after failed tests too, so a simulated write failure or an open pop-up cannot leak into
    // the next test. Pop-ups go first, while their root still exists; the root is unset before the
    // stage is destroyed, so the manager never holds a dangling pointer.
    void cleanup()
    {
        AtomicFile::setFailAfterBytesForTests(-1);
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        // Objects given to deleteLater() would otherwise wait for the event loop; this deletes
        // them now, before the stage goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PopUpManager::setRoot(nullptr);
        stage.reset();
    }

    void canvasRect_capsAt2048AndCentres_data()
    {
        QTest::addColumn<QSize>("stage");
        QTest::addColumn<int>("header");
        QTest::addColumn<QRect>("canvas");
        // Only the width is capped: (2436 - 2048) / 2 = 194 on the left, while the height is what
        // the header leaves, 1125 - 100 = 1025.
        QTest::newRow("tall phone in landscape") << QSize(2436, 1125) << 100 << QRect(194, 100, 2048, 1025);
        // Only the height is capped: 2688 - 100 = 2588 is left, and the spare 2588 - 2048 = 540 is
        // halved, so the top is 100 + 270 = 370.
        QTest::newRow("tall phone in portrait") << QSize(1242, 2688) << 100 << QRect(0, 370, 1242, 2048);
        // The cap itself still fits: no side margin, and the height is 1536 - 90 = 1446.
        QTest::newRow("exactly 2048 wide") << QSize(2048, 1536) << 90 << QRect(0, 90, 2048, 1446);
        QTest::newRow("small stage takes the whole space") << QSize(800, 600) << 80 << QRect(0, 80, 800, 520);
    }
    void canvasRect_capsAt2048AndCentres()
    {
        QFETCH(QSize, stage);
        QFETCH(int, header);
        QFETCH(QRect, canvas);
        QCOMPARE(SketchEditor::canvasRect(stage, header), canvas);
    }

    // The saved PNG is the canvas rectangle in pixels: ink along the strokes, white beside them, and nothing
    // of a pop-up that lies over the canvas or of the header above it.
    void strokes_becomeAPictureOfTheCanvasAlone()
    {
        const XmlElement e = sketchField();
        SketchField *f = build(e);
        SketchEditor *ed = openEditor(f);
        const QRect canvas = ed->canvasRect();
        // Ties the laid-out editor to the static formula, using the header's real height.
        QCOMPARE(canvas, SketchEditor::canvasRect(stage->size(), ed->header->height()));
        drag(ed->canvas, {QPoint(100, 100), QPoint(300, 100), QPoint(500, 100)});
        drag(ed->canvas, {QPoint(400, 300), QPoint(400, 500)});
        QVERIFY(ed->changes());
        // An overlay above the canvas: red over its middle.
        auto *overlay = new Quad(300, 300, 0xFF0000);
        PopUpManager::addPopUp(overlay, false, true);
        overlay->show();
        ed->saveAndClose();
        // The closed editor is deleted later; once that is done, the field must report no editor.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f->editor());

        const QString name = Xml::childText(e.node(), "imageFileName");
        QVERIFY(name.endsWith(QStringLiteral(".png")));
        QCOMPARE(Xml::childText(e.node(), "status"), QStringLiteral("local"));
        QCOMPARE(files(), QStringList{name});
        const QImage png(images.filePath(name));
        QCOMPARE(png.size(), canvas.size());
        QVERIFY(isInk(png.pixel(200, 100)));
        QVERIFY(isInk(png.pixel(400, 400)));
        // 40 pixels below the first stroke, so a stroke that is far too thick or a filled shape
        // would fail here.
        QCOMPARE(png.pixel(200, 140), qRgb(255, 255, 255));
        QCOMPARE(png.pixel(700, 400), qRgb(255, 255, 255));
        // Where the red overlay lay over the stage, the picture is white: the canvas was rendered alone.
        const QPoint overlayCentre = canvas.topLeft() * -1 + QPoint(stage->width() / 2, stage->height() / 2);
        // The point is the stage's middle in picture coordinates. On the 1000 by 900 stage the
        // canvas starts at x = 0, so under a header h high it is (500, 450 - h).
        QCOMPARE(png.pixel(overlayCentre), qRgb(255, 255, 255));
        // Samples every seventh pixel near the top edge, where a picture taken too high would show
        // the header.
        for (int x = 0; x < png.width(); x += 7)
            QVERIFY(qRed(png.pixel(x, 2)) == 255 && qGreen(png.pixel(x, 2)) == 255);
        // The field shows the new sketch; its note button lets taps through, unseen.
        QTRY_VERIFY(f->preview->isLoaded());
        QCOMPARE(Kit::alpha(f->noteButton), 0.0);
    }

    void openingAndClosingWithoutDrawing_leavesTheFieldAlone()
    {
        const XmlElement e = sketchField();
        SketchField *f = build(e);
        SketchEditor *ed = openEditor(f);
        ed->saveAndClose();
        // Both elements must be absent, not merely empty: closing without a stroke leaves the
        // lead's XML as it was.
        QVERIFY(!e.node().child("imageFileName"));
        QVERIFY(!e.node().child("status"));
        QVERIFY(files().isEmpty());
    }

    // Drawing over a saved sketch keeps both in a new file; the earlier file is gone.
    void drawingAgain_replacesTheFileAndKeepsTheEarlierSketch()
    {
        const XmlElement e = sketchField();
        SketchField *f = build(e);
        SketchEditor *ed = openEditor(f);
        drag(ed->canvas, {QPoint(50, 50), QPoint(250, 50)});
        ed->saveAndClose();
        const QString first = Xml::childText(e.node(), "imageFileName");
        // Removes the closed editor first, so the next one is new and can get the first stroke
        // only from the saved file.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        ed = openEditor(f);
        QVERIFY(ed->earlier->hasTexture());
        drag(ed->canvas, {QPoint(50, 300), QPoint(250, 300)});
        ed->saveAndClose();
        const QString second = Xml::childText(e.node(), "imageFileName");
        QVERIFY(second != first);
        // Without ".png" the name is a number that must grow with each save. It is read as 64
        // bits, since 13 digits overflow an int; a name that is no number reads as 0 and fails.
        QVERIFY(second.chopped(4).toLongLong() > first.chopped(4).toLongLong());
        QCOMPARE(files(), QStringList{second});
        const QImage png(images.filePath(second));
        QVERIFY(isInk(png.pixel(150, 50)));
        QVERIFY(isInk(png.pixel(150, 300)));
    }

    void deletingInTheEditor_removesFileAndName()
    {
        const XmlElement e = sketchField();
        SketchField *f = build(e);
        SketchEditor *ed = openEditor(f);
        drag(ed->canvas, {QPoint(50, 50), QPoint(250, 50)});
        ed->saveAndClose();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(files().size(), 1);

        ed = openEditor(f);
        QTest::mouseClick(ed->deleteButton, Qt::LeftButton);
        QVERIFY(ed->confirmation());
        auto *confirm = qobject_cast<Button *>(ed->confirmation()->content());
        QVERIFY(confirm);
        QCOMPARE(confirm->label(), QStringLiteral("[delet]"));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QVERIFY(files().isEmpty());
        QCOMPARE(Xml::childText(e.node(), "imageFileName"), QString());
        QCOMPARE(Xml::childText(e.node(), "status"), QStringLiteral("local"));
        QVERIFY(ed->canvas->isEmpty());
        // Deleting counts as no change, so the saveAndClose() below must not write an empty
        // picture.
        QVERIFY(!ed->changes());
        QVERIFY(!f->preview->isLoaded());
        QCOMPARE(Kit::alpha(f->noteButton), 1.0);
        ed->saveAndClose();
        QVERIFY(files().isEmpty());
    }

    void deletingInTheField_withoutSketch_onlyClosesTheCallout()
    {
        // A bystander file: deleting with no stored name must not touch the rest of the folder.
        TestEnv::writeFile(images.filePath(QStringLiteral("other.png")), "x");
        const XmlElement e = sketchField();
        SketchField *f = build(e);
        QTest::mouseClick(f->deleteButton, Qt::LeftButton);
        QVERIFY(f->confirmation());
        QTest::mouseClick(qobject_cast<Button *>(f->confirmation()->content()), Qt::LeftButton);
        QTRY_VERIFY(!f->confirmation());
        QCOMPARE(files(), QStringList{QStringLiteral("other.png")});
        QVERIFY(!e.node().child("imageFileName"));
    }

    // Names come from lead documents: one that is not a bare name shows nothing and deletes nothing outside.
    void nameOutsideTheImageFolder_countsAsNoPicture()
    {
        QTemporaryDir outside;
        const QImage red = [] {
            QImage i(40, 40, QImage::Format_RGB32);
            i.fill(Qt::red);
            return i;
        }();
        const QString victim = outside.filePath(QStringLiteral("victim.png"));
        QVERIFY(red.save(victim));
        // The relative path climbs out of the image folder, so simply joining the two would lead
        // to the victim file.
        const QString rel = QDir(images.path()).relativeFilePath(victim);
        const XmlElement e = sketchField(QStringLiteral("<imageFileName>%1</imageFileName>").arg(rel));
        SketchField *f = build(e);
        // A picture that must not appear cannot be polled for, so a late load gets a fixed time to
        // show itself.
        QTest::qWait(50);
        QVERIFY(!f->preview->isLoaded());
        SketchEditor *ed = openEditor(f);
        QVERIFY(!ed->earlier->hasTexture());
        ed->deleteSketch();
        QVERIFY(QFile::exists(victim));
    }

    // A touch that is lost ends its stroke: later moves draw nothing.
    void lostTouch_endsTheStroke_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("touch cancel") << 0;
        QTest::newRow("canvas hidden") << 1;
        QTest::newRow("release went elsewhere") << 2;
    }
    void lostTouch_endsTheStroke()
    {
        QFETCH(int, how);
        const XmlElement e = sketchField();
        SketchEditor *ed = openEditor(build(e));
        StrokeCanvas *c = ed->canvas;
        QTest::mousePress(c, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(c, QPoint(200, 100));
        QVERIFY(c->isDrawing());
        if (how == 0) {
            QTouchEvent cancel(QEvent::TouchCancel);
            QCoreApplication::sendEvent(c, &cancel);
        } else if (how == 1) {
            // Hiding ends the stroke; showing the canvas again must not resume it.
            c->hide();
            c->show();
        } else {
            // A move with no button held is what the canvas sees when the release went to another
            // widget.
            QMouseEvent move(QEvent::MouseMove, QPointF(300, 300), c->mapToGlobal(QPointF(300, 300)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(c, &move);
        }
        QVERIFY(!c->isDrawing());
        QTest::mouseMove(c, QPoint(200, 400));
        const QImage img = ed->renderCanvas();
        QVERIFY(isInk(img.pixel(150, 100)));
        // (200, 300) lies on the line from (200, 100) to (200, 400) that a living stroke would
        // have drawn.
        QCOMPARE(img.pixel(200, 300), qRgb(255, 255, 255));
        // (250, 200) is halfway from (200, 100) to (300, 300), so the buttonless move must not
        // have added its point.
        QCOMPARE(img.pixel(250, 200), qRgb(255, 255, 255));
    }

    // A release sent to cancel the press (far away) draws no line there.
    void cancelReleaseFarAway_drawsNothingToIt()
    {
        SketchEditor *ed = openEditor(build(sketchField()));
        StrokeCanvas *c = ed->canvas;
        QTest::mousePress(c, Qt::LeftButton, {}, QPoint(300, 300));
        QTest::mouseMove(c, QPoint(320, 300));
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(-1e6, -1e6),
                            c->mapToGlobal(QPointF(-1e6, -1e6)), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(c, &release);
        QVERIFY(!c->isDrawing());
        const QImage img = ed->renderCanvas();
        // The part drawn before the cancel, from x = 300 to 320, is kept.
        QVERIFY(isInk(img.pixel(310, 300)));
        QCOMPARE(img.pixel(100, 100), qRgb(255, 255, 255));
        QCOMPARE(img.pixel(0, 0), qRgb(255, 255, 255));
    }

    // A save that cannot be written keeps the earlier file and the drawing open, and tells the user.
    void failedSave_keepsEarlierFileAndTheEditorOpen()
    {
        const XmlElement e = sketchField();
        SketchField *f = build(e);
        SketchEditor *ed = openEditor(f);
        drag(ed->canvas, {QPoint(50, 50), QPoint(250, 50)});
        ed->saveAndClose();
        const QString first = Xml::childText(e.node(), "imageFileName");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        ed = openEditor(f);
        drag(ed->canvas, {QPoint(50, 300), QPoint(250, 300)});
        // With 0 the write fails at once; -1 below lifts the failure, and the same open editor can
        // then save the kept drawing.
        AtomicFile::setFailAfterBytesForTests(0);
        ed->saveAndClose();
        QCOMPARE(Xml::childText(e.node(), "imageFileName"), first);
        QCOMPARE(files(), QStringList{first});
        QVERIFY(PopUpManager::isPopUp(ed));
        QVERIFY(ed->popup() && ed->popup()->isShown());
        QCOMPARE(ed->popup()->headline(), QStringLiteral("[error]"));
        QVERIFY(TestEnv::logText().contains(QStringLiteral("SketchEditor: ERROR: picture not saved")));
        AtomicFile::setFailAfterBytesForTests(-1);
        ed->saveAndClose();
        QVERIFY(Xml::childText(e.node(), "imageFileName") != first);
        QCOMPARE(files().size(), 1);
    }

    // A name whose file is gone leaves the preview as it stood.
    void missingFile_leavesThePreviewAsItWas()
    {
        const XmlElement e = sketchField();
        SketchField *f = build(e);
        SketchEditor *ed = openEditor(f);
        drag(ed->canvas, {QPoint(50, 50), QPoint(250, 50)});
        ed->saveAndClose();
        QTRY_VERIFY(f->preview->isLoaded());
        // A bare name, so what is tested is the missing file and not the refusal of names that
        // leave the folder.
        Xml::setChildText(e.node(), "imageFileName", QStringLiteral("1700000000000.png"));
        f->updateImage();
        QTest::qWait(30);
        QVERIFY(f->preview->isLoaded());
        QCOMPARE(Kit::alpha(f->noteButton), 0.0);
    }

    // The open editor follows the stage and lays its canvas out again.
    void editor_followsTheStage()
    {
        SketchEditor *ed = openEditor(build(sketchField()));
        QCOMPARE(ed->size(), stage->size());
        stage->resize(2436, 1125);
        QTRY_COMPARE(ed->size(), QSize(2436, 1125));
        QCOMPARE(ed->canvasRect(), SketchEditor::canvasRect(QSize(2436, 1125), ed->header->height()));
        // (2436 - 2048) / 2 = 194, whatever the header's height.
        QCOMPARE(ed->canvasRect().x(), 194);
    }

    void controls_haveAccessibleNames()
    {
        SketchField *f = build(sketchField());
        // The field's caption comes first, in capitals, so that a screen reader can tell the
        // buttons of several fields apart.
        QCOMPARE(f->sketchButton->accessibleName(), QStringLiteral("DRAWING: [tosketch]"));
        QCOMPARE(f->noteButton->accessibleName(), QStringLiteral("DRAWING: Sketch"));
        QCOMPARE(f->deleteButton->accessibleName(), QStringLiteral("DRAWING: [delet]"));
        SketchEditor *ed = openEditor(f);
        QCOMPARE(ed->saveButton->accessibleName(), QStringLiteral("[save] & [close]"));
        QCOMPARE(ed->header->title(), QStringLiteral("[sketch]"));
    }
};

QTEST_MAIN(TstSketch)
#include "tst_sketch.moc"
