// The signature field: every finished stroke saves a PNG of the pad alone (its ground, the earlier signature
// and the strokes; nothing of pop-ups above) under a new name that replaces the earlier file; during a stroke
// neither the page nor the paging container scrolls, and a lifted, cancelled or lost touch gives both back;
// the pad takes touches only while it lies wholly in the page's visible band.
#include "Model.h"
#include "components/fields/editor/ScannerField2.h"
#include "components/fields/editor/SignatureField.h"
#include "components/fields/editor/SketchField.h"
#include "components/pages/BasePage.h"
#include "components/pages/FormPageTablet.h"
#include "components/popups/ServicePopup.h"
#include "kit/Button.h"
#include "kit/Callout.h"
#include "kit/Image.h"
#include "kit/Kit.h"
#include "kit/LayoutGroup.h"
#include "kit/PagingScrollContainer.h"
#include "kit/PopUpManager.h"
#include "kit/Quad.h"
#include "kit/StrokeCanvas.h"
#include "kit/VerticalLayout.h"
#include "platform/AtomicFile.h"
#include "platform/EmbeddedResources.h"
#include "support/TestEnv.h"
#include "utils/FileNames.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTouchEvent>
#include <memory>

namespace {
XmlElement signatureField(const QString &children = {})
{
    const XmlElement lead = XmlElement::parse(
        QStringLiteral(
            "<lead><field><id>g1</id><type>Signature</type><name><lang lang=\"en-GB\" value=\"Visitor\"/>"
            "</name>%1</field></lead>")
            .arg(children));
    return lead.sub(lead.node().child("field"));
}

bool isInk(QRgb p)
{
    return qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60;
}

const QRgb GROUND = qRgb(0xF5, 0xF5, 0xF5);

void drag(QWidget *w, const QList<QPoint> &points)
{
    QTest::mousePress(w, Qt::LeftButton, {}, points.first());
    for (int i = 1; i < points.size(); ++i)
        QTest::mouseMove(w, points.at(i));
    QTest::mouseRelease(w, Qt::LeftButton, {}, points.last());
}
} // namespace

class TstSignature : public QObject
{
    Q_OBJECT
    std::unique_ptr<QWidget> stage;
    PagingScrollContainer *paging = nullptr;
    BasePage *page = nullptr;
    QTemporaryDir images;

    QStringList files() const
    {
        return QDir(images.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    // A page 800 high in a paging container of two pages, with `above` units of space over the field.
    SignatureField *build(const XmlElement &e, int above = 20)
    {
        paging = new PagingScrollContainer(stage.get());
        paging->setGeometry(0, 0, 700, 800);
        page = new BasePage();
        paging->addPage(page);
        paging->addPage(new BasePage());
        page->groupLayout()->setHorizontalAlign(KitLayout::HorizontalAlign::Justify);
        auto *spacer = new Quad(600, above, 0xFFFFFF);
        page->groupLayout()->addWidget(spacer);
        auto *f = new SignatureField(e, {}, paging, page, page->group());
        page->groupLayout()->addWidget(f);
        page->groupLayout()->addWidget(new Quad(600, 1200, 0xFFFFFF));
        paging->show();
        page->createForm();
        f->ensureInitialized();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return f;
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        Model &m = Model::getInstance();
        m.init();
        m.local = TestEnv::keyLocalization({QStringLiteral("delet"), QStringLiteral("error")});
        QVERIFY(images.isValid());
        m.imageDirectory = images.path();
        Kit::setScale(1.0);
        m.SCALE = 1.0;
    }
    void init()
    {
        stage = std::make_unique<QWidget>();
        stage->resize(700, 2000);
        stage->show();
        QVERIFY(QTest::qWaitForWindowExposed(stage.get()));
        PopUpManager::setRoot(stage.get());
        for (const QString &f : files())
            QFile::remove(images.filePath(f));
    }
    void cleanup()
    {
        AtomicFile::setFailAfterBytesForTests(-1);
        for (QWidget *p : PopUpManager::popUps())
            PopUpManager::removePopUp(p, true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PopUpManager::setRoot(nullptr);
        stage.reset();
    }

    void padHeight_isThreeQuartersOfTheWidthAtMostHalfTheStage_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("height");
        QTest::newRow("high stage") << 600 << 900 << 450;
        QTest::newRow("stage 800 high") << 600 << 800 << 400;
        QTest::newRow("tall stage") << 600 << 2688 << 450;
    }
    void padHeight_isThreeQuartersOfTheWidthAtMostHalfTheStage()
    {
        QFETCH(int, width);
        QFETCH(int, stage);
        QFETCH(int, height);
        QCOMPARE(SignatureField::padHeightFor(width, stage), height);
    }

    // Three strokes leave one file, the PNG of the pad with all three and nothing of a pop-up over the pad.
    void strokes_saveThePadAloneAfterEachStroke()
    {
        const XmlElement e = signatureField();
        SignatureField *f = build(e);
        QCOMPARE(f->padHeight(), 525);
        StrokeCanvas *c = f->canvas;
        auto *overlay = new Quad(200, 200, 0xFF0000);
        PopUpManager::addPopUp(overlay, false, false);
        overlay->move(f->pad->mapTo(stage.get(), QPoint(400, 250)));
        overlay->show();
        drag(c, {QPoint(50, 50), QPoint(250, 50)});
        const QString first = Xml::childText(e.node(), "imageFileName");
        QVERIFY(!first.isEmpty());
        drag(c, {QPoint(50, 150), QPoint(250, 150)});
        drag(c, {QPoint(50, 250), QPoint(250, 250)});
        const QString name = Xml::childText(e.node(), "imageFileName");
        QVERIFY(name != first);
        QCOMPARE(Xml::childText(e.node(), "status"), QStringLiteral("local"));
        QCOMPARE(files(), QStringList{name});
        const QImage png(images.filePath(name));
        QCOMPARE(png.size(), QSize(700, 525));
        for (int y : {50, 150, 250})
            QVERIFY2(isInk(png.pixel(150, y)), qPrintable(QString::number(y)));
        QCOMPARE(png.pixel(150, 100), GROUND);
        QCOMPARE(png.pixel(500, 350), GROUND);
    }

    void stroke_locksScrollingUntilItEnds()
    {
        SignatureField *f = build(signatureField());
        StrokeCanvas *c = f->canvas;
        QTest::mousePress(c, Qt::LeftButton, {}, QPoint(100, 100));
        QVERIFY(page->isVerticalScrollLocked());
        QVERIFY(paging->isHorizontalScrollLocked());
        // A sideways drag during the stroke does not move to the next page.
        QTest::mouseMove(c, QPoint(400, 110));
        QTest::mouseMove(c, QPoint(650, 120));
        QCOMPARE(paging->pageIndex(), 0);
        QCOMPARE(paging->horizontalScrollPosition(), 0.0);
        QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(650, 120));
        QVERIFY(!page->isVerticalScrollLocked());
        QVERIFY(!paging->isHorizontalScrollLocked());
        QCOMPARE(files().size(), 1);
    }

    // However the touch is lost, the stroke ends, it is saved, and scrolling comes back.
    void lostTouch_endsStrokeAndGivesScrollingBack_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("touch cancel") << 0;
        QTest::newRow("pad hidden") << 1;
        QTest::newRow("release went elsewhere") << 2;
        QTest::newRow("window deactivated") << 3;
    }
    void lostTouch_endsStrokeAndGivesScrollingBack()
    {
        QFETCH(int, how);
        const XmlElement e = signatureField();
        SignatureField *f = build(e);
        StrokeCanvas *c = f->canvas;
        QTest::mousePress(c, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(c, QPoint(200, 100));
        QVERIFY(page->isVerticalScrollLocked());
        if (how == 0) {
            QTouchEvent cancel(QEvent::TouchCancel);
            QCoreApplication::sendEvent(c, &cancel);
        } else if (how == 1) {
            f->hide();
        } else if (how == 2) {
            QMouseEvent move(QEvent::MouseMove, QPointF(300, 300), c->mapToGlobal(QPointF(300, 300)),
                             Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(c, &move);
        } else {
            QEvent deactivate(QEvent::WindowDeactivate);
            QCoreApplication::sendEvent(c, &deactivate);
        }
        QVERIFY(!c->isDrawing());
        QVERIFY(!page->isVerticalScrollLocked());
        QVERIFY(!paging->isHorizontalScrollLocked());
        QCOMPARE(files().size(), 1);
        const QImage png(images.filePath(Xml::childText(e.node(), "imageFileName")));
        QVERIFY(isInk(png.pixel(150, 100)));
    }

    // A failed save is reported; the earlier file stays and the scrolling comes back all the same.
    void failedSave_keepsEarlierFileAndUnlocks()
    {
        const XmlElement e = signatureField();
        SignatureField *f = build(e);
        drag(f->canvas, {QPoint(50, 50), QPoint(250, 50)});
        const QString first = Xml::childText(e.node(), "imageFileName");
        AtomicFile::setFailAfterBytesForTests(0);
        drag(f->canvas, {QPoint(50, 150), QPoint(250, 150)});
        QCOMPARE(Xml::childText(e.node(), "imageFileName"), first);
        QCOMPARE(files(), QStringList{first});
        QVERIFY(!page->isVerticalScrollLocked());
        QVERIFY(!paging->isHorizontalScrollLocked());
        QVERIFY(f->popup() && f->popup()->isShown());
        QVERIFY(TestEnv::logText().contains(QStringLiteral("SignatureField: ERROR: picture not saved")));
    }

    // The pad takes touches only while wholly inside the page's visible band (its edges included).
    void availability_followsTheVisibleBand_data()
    {
        QTest::addColumn<int>("belowBand");
        QTest::addColumn<bool>("available");
        // Where the pad's bottom lies against the bottom of the page's 800-unit band.
        QTest::newRow("wholly inside") << -20 << true;
        QTest::newRow("bottom one unit below the band") << 1 << false;
        QTest::newRow("bottom exactly on the band's edge") << 0 << true;
    }
    void availability_followsTheVisibleBand()
    {
        QFETCH(int, belowBand);
        QFETCH(bool, available);
        // The caption's height: where the pad starts with nothing above the field.
        const int caption = build(signatureField(), 0)->pad->mapTo(page, QPoint(0, 0)).y();
        delete paging;
        SignatureField *f = build(signatureField(), 800 + belowBand - caption - 525);
        QCOMPARE(f->pad->mapTo(page, QPoint(0, 0)).y() + f->padHeight(), 800 + belowBand);
        f->checkAvailability();
        QCOMPARE(f->isAvailable(), available);
        if (!available) {
            // A drag there is the page's; scrolled fully into view, the pad takes touches once the scroll
            // has completed.
            page->scrollTo(10, 0);
            QVERIFY(!f->isAvailable());
            QTRY_VERIFY(f->isAvailable());
        }
    }

    // A pad scrolled partly out of view lets a drag through to the page but keeps showing its strokes.
    void padPartlyOutOfView_scrollsThePageAndKeepsItsStrokes()
    {
        const XmlElement e = signatureField();
        SignatureField *f = build(e);
        drag(f->canvas, {QPoint(50, 300), QPoint(250, 300)});
        page->scrollTo(100, 0);
        QTRY_VERIFY(!f->isAvailable());
        QVERIFY(isInk(f->renderPad().pixel(150, 300)));
        const QString saved = Xml::childText(e.node(), "imageFileName");
        // A vertical drag on the pad now moves the page and draws nothing.
        // Every event goes to the pressed widget, as the window system's implicit grab sends them.
        QWidget *pressed = stage->childAt(f->canvas->mapTo(stage.get(), QPoint(100, 450)));
        QVERIFY(pressed && pressed != f->canvas && f->pad->isAncestorOf(pressed));
        const QPoint g = f->canvas->mapToGlobal(QPoint(100, 450));
        QTest::mousePress(pressed, Qt::LeftButton, {}, pressed->mapFromGlobal(g));
        for (int dy = 10; dy <= 60; dy += 10)
            QTest::mouseMove(pressed, pressed->mapFromGlobal(g + QPoint(0, dy)), 20);
        QTest::mouseRelease(pressed, Qt::LeftButton, {}, pressed->mapFromGlobal(g + QPoint(0, 60)), 300);
        QVERIFY(page->verticalScrollPosition() < 100);
        QCOMPARE(Xml::childText(e.node(), "imageFileName"), saved);
        QCOMPARE(f->canvas->strokes().size(), 1);
    }

    void clearing_removesFileAndName()
    {
        const XmlElement e = signatureField();
        SignatureField *f = build(e);
        drag(f->canvas, {QPoint(50, 50), QPoint(250, 50)});
        QCOMPARE(files().size(), 1);
        QTest::mouseClick(f->deleteButton, Qt::LeftButton);
        QVERIFY(f->confirmation());
        QTest::mouseClick(qobject_cast<Button *>(f->confirmation()->content()), Qt::LeftButton);
        QVERIFY(files().isEmpty());
        QCOMPARE(Xml::childText(e.node(), "imageFileName"), QString());
        QCOMPARE(Xml::childText(e.node(), "status"), QStringLiteral("local"));
        QVERIFY(f->canvas->isEmpty());
        QCOMPARE(f->renderPad().pixel(150, 50), GROUND);
    }

    // Reopening a lead shows the saved signature; a new stroke's PNG holds both.
    void reopened_newStrokesAddToTheSavedSignature()
    {
        const XmlElement e = signatureField();
        SignatureField *f = build(e);
        drag(f->canvas, {QPoint(50, 50), QPoint(250, 50)});
        const QString first = Xml::childText(e.node(), "imageFileName");
        delete paging;
        f = build(e);
        QVERIFY(f->earlier->hasTexture());
        QVERIFY(isInk(f->renderPad().pixel(150, 50)));
        drag(f->canvas, {QPoint(50, 300), QPoint(250, 300)});
        const QString second = Xml::childText(e.node(), "imageFileName");
        QVERIFY(second != first);
        QCOMPARE(files(), QStringList{second});
        const QImage png(images.filePath(second));
        QVERIFY(isInk(png.pixel(150, 50)));
        QVERIFY(isInk(png.pixel(150, 300)));
    }

    // Names come from lead documents: one that leaves the image folder shows nothing, and neither a new
    // stroke nor clearing deletes the file it points at.
    void nameOutsideTheImageFolder_countsAsNoPicture()
    {
        QTemporaryDir outside;
        QImage red(60, 60, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QString victim = outside.filePath(QStringLiteral("victim.png"));
        QVERIFY(red.save(victim));
        const XmlElement e = signatureField(QStringLiteral("<imageFileName>%1</imageFileName>")
                                                .arg(QDir(images.path()).relativeFilePath(victim)));
        SignatureField *f = build(e);
        QVERIFY(!f->earlier->hasTexture());
        QCOMPARE(f->renderPad().pixel(30, 30), GROUND);
        drag(f->canvas, {QPoint(50, 50), QPoint(250, 50)});
        QVERIFY(QFile::exists(victim));
        QVERIFY(FileNames::isBareFileName(Xml::childText(e.node(), "imageFileName")));
        QTest::mouseClick(f->deleteButton, Qt::LeftButton);
        QTest::mouseClick(qobject_cast<Button *>(f->confirmation()->content()), Qt::LeftButton);
        QVERIFY(QFile::exists(victim));
        QVERIFY(files().isEmpty());
    }

    // The form page builds the media controls by their type texts; on a real page in a paging container a
    // sideways stroke on the pad neither pages nor scrolls, and saves the pad.
    void formPage_buildsTheControlsByType()
    {
        const XmlElement sheetPage = XmlElement::parse(QByteArray(R"(<page><group><col>
            <field><id>s</id><type>Scanner</type></field>
            <field><id>k</id><type>sketch</type></field>
            <field><id>g</id><type>Signature</type></field>
            <field><id>x</id><type>signature</type></field>
          </col></group></page>)"));
        auto *container = new PagingScrollContainer(stage.get());
        container->setGeometry(0, 0, 700, 1600);
        auto *formPage = new FormPageTablet(sheetPage, container, 0, {}, [] {});
        container->addPage(formPage);
        container->addPage(new BasePage());
        container->show();
        formPage->createForm();
        QCoreApplication::processEvents();
        QCOMPARE(formPage->fields.size(), 4);
        QVERIFY(qobject_cast<ScannerField2 *>(formPage->fields.at(0).data()));
        QVERIFY(qobject_cast<SketchField *>(formPage->fields.at(1).data()));
        auto *pad = qobject_cast<SignatureField *>(formPage->fields.at(2).data());
        QVERIFY(pad);
        // Type texts are compared exactly.
        QVERIFY(!qobject_cast<SignatureField *>(formPage->fields.at(3).data()));
        QVERIFY(pad->isAvailable());
        drag(pad->canvas,
             {QPoint(20, 40), QPoint(200, 45), QPoint(400, 50), QPoint(pad->canvas->width() - 5, 55)});
        QCOMPARE(container->pageIndex(), 0);
        QCOMPARE(container->horizontalScrollPosition(), 0.0);
        QVERIFY(!container->isHorizontalScrollLocked());
        QVERIFY(!formPage->isVerticalScrollLocked());
        QCOMPARE(files().size(), 1);
        delete container;
    }

    void controls_haveAccessibleNames()
    {
        SignatureField *f = build(signatureField());
        QCOMPARE(f->canvas->accessibleName(), QStringLiteral("VISITOR: Sign"));
        QCOMPARE(f->deleteButton->accessibleName(), QStringLiteral("VISITOR: [delet]"));
    }
};

QTEST_MAIN(TstSignature)
#include "tst_signature.moc"
