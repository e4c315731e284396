// The scanner field end to end against the stand-in server: a badge printed as Code 128 by our own encoder is
// read from a chosen picture, stored, and with `api_request` "auto" sent at once to the scan-data service,
// whose reply fills the visitor's contact fields of the open lead.
#include "Model.h"
#include "components/CodeScanner.h"
#include "components/fields/editor/ScannerField2.h"
#include "components/popups/ServicePopup.h"
#include "controller/StorageController.h"
#include "kit/Button.h"
#include "kit/PopUpManager.h"
#include "platform/EmbeddedResources.h"
#include "platform/FileChooser.h"
#include "platform/ZXingCodeReader.h"
#include "support/AppState.h"
#include "support/BarcodePictures.h"
#include "support/DemoServer.h"
#include "support/TestEnv.h"
#include "utils/Digest.h"

#include <QDir>
#include <QTest>

namespace {
// The badge field and the four contact inputs share bc_order_id 1. The test looks the inputs up by
// these ids, so a renamed id has to change in its loop as well. The value auto is in lower case,
// which the field needs before it sends on its own.
const char *SHEET = R"(<sheet><sheetName>Visitor</sheetName><sheetID>101</sheetID><cat><page><group><col>
  <field><id>badge</id><type>Scanner</type><bc_order_id>1</bc_order_id><api_request>auto</api_request></field>
  <field><id>first_name</id><type>TextInput</type><bc_order_id>1</bc_order_id></field>
  <field><id>last_name</id><type>TextInput</type><bc_order_id>1</bc_order_id></field>
  <field><id>company</id><type>TextInput</type><bc_order_id>1</bc_order_id></field>
  <field><id>email</id><type>TextInput</type><bc_order_id>1</bc_order_id></field>
</col></group></page></cat></sheet>)";

// Returns a pugi handle into the tree of the given lead. It owns nothing and is usable only while
// that tree lives.
pugi::xml_node field(const XmlElement &lead, const char *id)
{
    return Xml::findDescendant(lead.node(), "field", "id", QLatin1String(id));
}

class ChosenPicture : public FileChooser
{
public:
    explicit ChosenPicture(QString path) : m_path(std::move(path)) {}
    void choose(const QString &) override
    {
        // The answer is queued, so choose() returns before chosen is emitted and the caller can
        // finish its own setup first. With this as context, Qt drops the call if the chooser is
        // deleted before it runs.
        QMetaObject::invokeMethod(
            this, [this] { emit chosen(m_path); }, Qt::QueuedConnection);
    }

private:
    QString m_path;
};
} // namespace

class TstScanData : public QObject
{
    Q_OBJECT
    DemoServer server;
    QWidget stage;
    Model &m = Model::getInstance();
    QString picture;

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        m.init();
        m.initFolders();
        m.appVersion = QStringLiteral("2.0.0");
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        stage.resize(800, 900);
        stage.show();
        PopUpManager::setRoot(&stage);
        picture = QDir(TestEnv::home()).filePath(QStringLiteral("badge.png"));
        QVERIFY(BarcodePictures::onPage(BarcodePictures::code128(QStringLiteral("V26-000042")),
                                        QSize(1000, 700), QPoint(150, 300))
                    .save(picture));
        // The null first argument leaves out the camera, so the scan goes through the file
        // chooser. The path is read from picture when a scanner is made, which is after the file
        // has been written above.
        CodeScanner::setFactory([this](QObject *parent) {
            return new CodeScanner(nullptr, new ChosenPicture(picture), std::make_shared<ZXingCodeReader>(),
                                   parent);
        });
    }

    // Runs before each test function, so sheet, user and password are set again after the reset.
    // The password is kept as a SHA-256 hex digest, not as plain text.
    void init()
    {
        QVERIFY(AppState::reset());
        QVERIFY(server.reset());
        m.serverURL = server.baseUrl();
        m.sheets->setItems({XmlElement::parse(QByteArray(SHEET))});
        m.users->setItems({XmlElement::parse(QByteArray(R"(<user username="anna"/>)"))});
        m.password = Digest::sha256HexUtf8(QStringLiteral("fair2026"));
    }

    void scan_sendsTheCodeAndFillsTheVisitor()
    {
        StorageController::getInstance().createNewLead();
        QVERIFY(m.hasOpenLead());
        int refreshed = 0;
        const XmlElement badge = m.currentLead.sub(field(m.currentLead, "badge"));
        auto *f = new ScannerField2(
            badge, {}, [&] { ++refreshed; }, &stage);
        f->setGeometry(0, 0, 700, 300);
        f->ensureInitialized();
        QVERIFY(f->requestButton);
        // Taken before the scan, so that only requests the scan itself causes are counted below.
        const qint64 since = server.lastSeq();
        f->buttonHandler();
        QTRY_COMPARE(Xml::childText(badge.node(), "value"), QStringLiteral("V26-000042"));
        // The refresh callback marks the arrival of the reply. The contact fields are checked only
        // after it, because the stored code alone says nothing about them.
        QTRY_VERIFY_WITH_TIMEOUT(refreshed == 1, 20000);
        for (const char *id : {"first_name", "last_name", "company", "email"})
            QVERIFY2(!Xml::childText(field(m.currentLead, id), "value").isEmpty(), id);
        int sent = 0;
        for (const DemoServer::Request &r : server.requests(since)) {
            // Other requests to the server are passed over; exactly one data request may remain,
            // carrying the code and the id of the scanned field.
            if (!r.path.endsWith(QStringLiteral("get_lead_qr_api_request.php")))
                continue;
            ++sent;
            QCOMPARE(r.vars.value(QStringLiteral("qrData")), QStringLiteral("V26-000042"));
            QCOMPARE(r.vars.value(QStringLiteral("fieldId")), QStringLiteral("badge"));
        }
        QCOMPARE(sent, 1);
        QVERIFY(!TestEnv::logText().contains(QStringLiteral("V26-000042")));
        delete f;
    }
};

QTEST_MAIN(TstScanData)
#include "tst_scandata.moc"
