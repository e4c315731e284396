// A lead with a sketch and a signature drawn through their fields goes to the stand-in server with both
// pictures: the server holds the very PNG bytes (digests confirmed), the lead completes and its files leave
// the image folder; deleting such a lead instead removes both pictures.
#include "Model.h"
#include "components/fields/editor/SignatureField.h"
#include "components/fields/editor/SketchEditor.h"
#include "components/fields/editor/SketchField.h"
#include "components/pages/BasePage.h"
#include "components/popups/ServicePopup.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "kit/Button.h"
#include "kit/Kit.h"
#include "kit/LayoutGroup.h"
#include "kit/PagingScrollContainer.h"
#include "kit/PopUpManager.h"
#include "kit/StrokeCanvas.h"
#include "kit/VerticalLayout.h"
#include "platform/EmbeddedResources.h"
#include "support/AppState.h"
#include "support/DemoServer.h"
#include "support/TestEnv.h"
#include "utils/Digest.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
// The smallest sheet that has both drawing fields on one page. The ids are what field() looks up
// later, so a renamed id has to change in the tests too.
const char *SHEET = R"(<sheet><sheetName>Drawings</sheetName><cat><page><group><col>
  <field><id>f_name</id><type>TextInput</type></field>
  <field><id>f_sketch</id><type>sketch</type></field>
  <field><id>f_sig</id><type>Signature</type></field>
</col></group></page></cat></sheet>)";

pugi::xml_node field(const XmlElement &lead, const char *id)
{
    return Xml::findDescendant(lead.node(), "field", "id", QLatin1String(id));
}

// Needs at least one point, since first() and last() are taken without a check. The points are in
// the widget's own coordinates.
void drag(QWidget *w, const QList<QPoint> &points)
{
    QTest::mousePress(w, Qt::LeftButton, {}, points.first());
    for (int i = 1; i < points.size(); ++i)
        QTest::mouseMove(w, points.at(i));
    QTest::mouseRelease(w, Qt::LeftButton, {}, points.last());
}
} // namespace

// One server and one stage serve both tests. init() sets the state up again before each of them,
// and drawBoth() does the drawing they share.
class TstDrawingUpload : public QObject
{
    Q_OBJECT
    DemoServer server;
    QWidget stage;
    Model &m = Model::getInstance();
    static StorageController &storage() { return StorageController::getInstance(); }

    // Draws a sketch and a signature into the open lead through the fields and saves the lead; returns the
    // two picture paths.
    QStringList drawBoth()
    {
        auto *paging = new PagingScrollContainer(&stage);
        paging->setGeometry(0, 0, 700, 800);
        auto *page = new BasePage();
        paging->addPage(page);
        page->groupLayout()->setHorizontalAlign(KitLayout::HorizontalAlign::Justify);
        auto *sketch =
            new SketchField(m.currentLead.sub(field(m.currentLead, "f_sketch")), {}, page->group());
        auto *signature = new SignatureField(m.currentLead.sub(field(m.currentLead, "f_sig")), {}, paging,
                                             page, page->group());
        page->groupLayout()->addWidget(sketch);
        page->groupLayout()->addWidget(signature);
        paging->show();
        // The form is created once both fields are in the group, and pending events run before the
        // first drag, so that posted layout work is done by then.
        page->createForm();
        QCoreApplication::processEvents();
        SketchEditor *ed = sketch->openEditor();
        ed->show();
        // A level stroke at y = 40 from x = 40 to 240. The upload test later looks for ink at its
        // midpoint, (140, 40).
        drag(ed->canvas, {QPoint(40, 40), QPoint(240, 40)});
        ed->saveAndClose();
        drag(signature->canvas, {QPoint(30, 30), QPoint(200, 60)});
        // The fields go before the lead is saved, so the save works from what they left in the
        // lead. The deferred deletes are sent by hand because no event loop is entered here that
        // would deliver them.
        delete paging;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // QVERIFY returns without a value on failure, which would not compile in a function
        // returning a list, hence the void lambda. A failed save is recorded, but drawBoth() still
        // carries on.
        [&] { QVERIFY(storage().saveCurrentLead()); }();
        QStringList paths;
        // The sketch comes first and the signature second; the pixel check in the upload test
        // relies on this order.
        for (const char *id : {"f_sketch", "f_sig"})
            paths
                << QDir(m.imageDirectory).filePath(Xml::childText(field(m.currentLead, id), "imageFileName"));
        return paths;
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        m.init();
        m.initFolders();
        m.appVersion = QStringLiteral("2.0.0");
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        stage.resize(900, 1200);
        stage.show();
        PopUpManager::setRoot(&stage);
    }

    void init()
    {
        QVERIFY(AppState::reset());
        QVERIFY(server.reset());
        m.serverURL = server.baseUrl();
        m.sheets->setItems({XmlElement::parse(QByteArray(SHEET))});
        m.users->setItems({XmlElement::parse(QByteArray(R"(<user username="anna"/>)"))});
        m.password = Digest::sha256HexUtf8(QStringLiteral("fair2026"));
        // Both scales are pinned to 1 so that the drag points and the pixels read back from the
        // PNG files are in the same units.
        Kit::setScale(1.0);
        m.SCALE = 1.0;
    }

    void upload_sendsSketchAndSignatureAndConfirmsThem()
    {
        storage().createNewLead();
        // Kept now because the lead is expected to be gone after the upload, while its id still
        // names the picture folder on the server.
        const QString id = m.leads->at(m.leads->size() - 1).id;
        Xml::setChildText(field(m.currentLead, "f_name"), "value", QStringLiteral("Ada"));
        const QStringList paths = drawBoth();
        // The bytes are read before the upload, as a successful one deletes the local files.
        QList<QByteArray> bytes;
        for (const QString &p : paths) {
            QVERIFY2(QFile::exists(p), qPrintable(p));
            QFile f(p);
            QVERIFY(f.open(QIODevice::ReadOnly));
            bytes << f.readAll();
        }
        QCOMPARE(Xml::childText(field(m.currentLead, "f_sig"), "status"), QStringLiteral("local"));
        storage().saveStatus();

        ServiceController &sc = ServiceController::getInstance();
        storage().loadLead(m.leads->size() - 1);
        sc.uploadSelectedLead();
        // Waits for either outcome, for at most 20 seconds: an OK button means the popup stopped
        // with a message, a hidden popup means the upload ran through. The next line tells the two
        // apart and reports the message.
        QVERIFY(QTest::qWaitFor([&] { return sc.popup()->hasOkButton() || !sc.popup()->isShown(); }, 20000));
        QVERIFY2(!sc.popup()->hasOkButton(), qPrintable(sc.popup()->subline()));
        // Confirmed by digest and done: the lead and its pictures are gone from the device.
        for (const QString &p : paths)
            QVERIFY(!QFile::exists(p));
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("ServiceController: fileCompleteData: MD5 verified. field.status:verified")));
        // The server holds the very PNG files, with the ink drawn.
        for (int i = 0; i < paths.size(); ++i) {
            QFile received(
                QDir(server.storeDir())
                    .filePath(QStringLiteral("images/") + id + u'/' + QFileInfo(paths.at(i)).fileName()));
            QVERIFY2(received.open(QIODevice::ReadOnly), qPrintable(received.fileName()));
            const QByteArray onServer = received.readAll();
            QCOMPARE(onServer, bytes.at(i));
            const QImage png = QImage::fromData(onServer, "PNG");
            QVERIFY(!png.isNull());
            // Index 0 is the sketch, probed at (140, 40) in the middle of its stroke; index 1 is
            // the signature, probed at (30, 30) where its stroke starts. A red value below 60
            // counts as dark ink.
            QCOMPARE(qRed(png.pixel(i == 0 ? 140 : 30, i == 0 ? 40 : 30)) < 60, true);
        }
    }

    void deletingTheLead_removesSketchAndSignature()
    {
        storage().createNewLead();
        const QStringList paths = drawBoth();
        // The files must exist first, or their absence after the deletion would prove nothing.
        for (const QString &p : paths)
            QVERIFY(QFile::exists(p));
        QVERIFY(storage().deleteSelectedLead());
        for (const QString &p : paths)
            QVERIFY2(!QFile::exists(p), qPrintable(p));
    }
};

// Supplies main() with the application object that widgets need. The moc include below is required
// because a Q_OBJECT class is defined in this source file.
QTEST_MAIN(TstDrawingUpload)
#include "tst_drawingupload.moc"
