/*
 * Runs badge scans, business-card recognition and the upload of a lead with pictures against a
 * local demo server. Before each test init resets the application and the server and installs a
 * sheet, and newLead opens a lead with that sheet's fields. A controller then sends its request,
 * its popup tells how it ended, and a counter records the refresh callback. Afterwards the tests
 * compare the lead's XML, the requests the server recorded and the log. The parser for the replies
 * is first tested alone, since the other tests use it to work out what they expect. Server faults
 * are set for one endpoint before the request goes out.
 */
#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "controller/FieldFillReply.h"
#include "controller/ImageController.h"
#include "controller/OCRServiceController.h"
#include "controller/QRServiceController.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "kit/ImageLoader.h"
#include "kit/PopUpManager.h"
#include "platform/EmbeddedResources.h"
#include "platform/Http.h"
#include "platform/MediaServices.h"
#include "support/AppState.h"
#include "support/DemoServer.h"
#include "support/FakeMedia.h"
#include "support/TestEnv.h"
#include "utils/Digest.h"
#include "utils/FileNames.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

namespace {
// A small lead: a text field, a dropdown whose fourth option has the id 12, one whose options share an id,
// a field nested inside another element and a second field with the same id after it.
const char *FILL_LEAD = R"(<lead><id>L1</id><page>
  <field><id>name</id><type>TextInput</type><value>old</value></field>
  <field><id>dd</id><type>Dropdown</type><value>0</value><selectedOptionIndex>0</selectedOptionIndex>
    <selectedOptionID>a</selectedOptionID>
    <options><option><id>a</id></option><option><id>5</id></option><option><id>7</id></option>
      <option><id>12</id></option></options></field>
  <field><id>dup</id><type>Dropdown</type>
    <options><option><id>x</id></option><option><id>9</id></option><option><id>9</id></option></options></field>
  <group><col><field><id>twice</id><type>TextInput</type><value>first</value></field></col></group>
  <field><id>twice</id><type>TextInput</type><value>second</value></field>
</page></lead>)";

// The sample customer's contact fields (their ids are those the stand-in's replies name).
const char *SHEET = R"(<sheet><sheetName>Visitor</sheetName><sheetID>101</sheetID><cat><page><group><col>
  <field><id>card</id><type>card</type><ocr_check>true</ocr_check><bc_order_id>1</bc_order_id></field>
  <field><id>badge</id><type>Scanner</type><bc_order_id>1</bc_order_id></field>
  <field><id>photo</id><type>foto</type></field>
  <field><id>salutation</id><type>Dropdown</type><bc_order_id>1</bc_order_id>
    <options><option><id>1</id></option><option><id>2</id></option></options></field>
  <field><id>first_name</id><type>TextInput</type><bc_order_id>1</bc_order_id></field>
  <field><id>last_name</id><type>TextInput</type><bc_order_id>1</bc_order_id></field>
  <field><id>job_title</id><type>TextInput</type><bc_order_id>1</bc_order_id></field>
  <field><id>company</id><type>TextInput</type><bc_order_id>1</bc_order_id></field>
  <field><id>email</id><type>TextInput</type><bc_order_id>1</bc_order_id></field>
  <field><id>phone</id><type>TextInput</type><bc_order_id>1</bc_order_id></field>
  <field><id>street</id><type>TextInput</type><bc_order_id>1</bc_order_id></field>
  <field><id>zip</id><type>TextInput</type><bc_order_id>1</bc_order_id></field>
  <field><id>city</id><type>TextInput</type><bc_order_id>1</bc_order_id></field>
  <field><id>country</id><type>Dropdown</type><bc_order_id>1</bc_order_id><options>
    <option><id>1</id></option><option><id>2</id></option><option><id>3</id></option><option><id>4</id></option>
    <option><id>5</id></option><option><id>6</id></option><option><id>7</id></option><option><id>8</id></option>
    <option><id>9</id></option><option><id>10</id></option><option><id>11</id></option></options></field>
</col></group></page></cat></sheet>)";

// Searches at any depth and takes the first match in document order. An unknown id gives a null
// node, whose children read as empty text.
pugi::xml_node field(pugi::xml_node lead, const QString &id)
{
    return Xml::findDescendant(lead, "field", "id", id);
}

// "id.child=text" for each child named in `checks` of the first field with that id.
QStringList stateOf(pugi::xml_node lead, const QStringList &checks)
{
    // The result has the same form as the checks, so both lists can be compared directly. From
    // each check only the part before the equals sign is used: "dd.value=3" asks for the child
    // value of dd.
    QStringList out;
    for (const QString &check : checks) {
        const QString id = check.section(u'.', 0, 0);
        const QString child = check.section(u'.', 1).section(u'=', 0, 0);
        out << id + u'.' + child + u'=' + Xml::childText(field(lead, id), child.toUtf8().constData());
    }
    return out;
}
} // namespace

class TestOcr : public QObject
{
    Q_OBJECT
    DemoServer server;
    // The root widget of the pop-ups; it stays shown for the whole run.
    QWidget stage;
    Model &m = Model::getInstance();
    static StorageController &storage() { return StorageController::getInstance(); }

    // The new lead becomes the model's current one. A failed check here returns only from this
    // helper, so the test is marked as failed but its body runs on.
    void newLead()
    {
        storage().createNewLead();
        QVERIFY(m.hasOpenLead());
    }
    // The reply of the stand-in's scan-data script for `code`, fetched here without the app's code.
    QByteArray directScanReply(const QString &code)
    {
        // Declared first, so it outlives the spy and still owns the reply if the wait times out.
        QNetworkAccessManager nam;
        QNetworkRequest request(QUrl(server.baseUrl() + QRServiceController::SERVICE_URL));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        // The code is percent-encoded because it travels as a form value, where a plus sign or an
        // ampersand would change its meaning.
        QNetworkReply *reply = nam.post(request, "qrData=" + QUrl::toPercentEncoding(code));
        QSignalSpy done(reply, &QNetworkReply::finished);
        // An empty reply after ten seconds; the caller notices it because it expects at least five
        // entries.
        if (!done.wait(10000))
            return {};
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }
    // A popup ends in one of two ways: it closes by itself, or it stays and offers an OK button
    // with a message. This waits for either, so the caller still has to check which one it was.
    // False means that the time ran out.
    bool waitEnd(ServicePopup *popup, int ms = 20000)
    {
        return QTest::qWaitFor([&] { return popup->hasOkButton() || !popup->isShown(); }, ms);
    }
    // Pass the value of lastSeq taken before the action, so that earlier requests to the same
    // endpoint are not counted. The path is compared by its end because the server's address may
    // put folders in front of the script.
    QList<DemoServer::Request> requestsTo(const QString &endpoint, qint64 since)
    {
        QList<DemoServer::Request> out;
        for (const DemoServer::Request &r : server.requests(since))
            if (r.path.endsWith(endpoint))
                out << r;
        return out;
    }

    // A small JPEG in the image folder named in the card field of the open lead; returns its bytes.
    QByteArray givePicture(const QString &fieldId = QStringLiteral("card"))
    {
        // The picture is made in memory, written under a free name and then entered in the field,
        // so the file exists before the lead refers to it. The bytes are returned for comparison
        // with what the server receives.
        QImage img(64, 40, QImage::Format_RGB32);
        img.fill(QColor(0xF2, 0xA5, 0x41));
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "JPEG", 80);
        const QString name = FileNames::nextImageFileName(m.imageDirectory);
        TestEnv::writeFile(QDir(m.imageDirectory).filePath(name), bytes);
        Xml::setChildText(field(m.currentLead.node(), fieldId), "imageFileName", name);
        return bytes;
    }
    // The `ocr` fill of the sample services, as entries.
    QList<FieldFillReply::Entry> sampleOcrEntries()
    {
        // The expected entries come from the server's own data file. They are wrapped in a result
        // element and run through the same parser as a real reply, so both sides have the same
        // form.
        QFile f(QDir(server.dataDir()).filePath(QStringLiteral("services.xml")));
        // An empty list on failure is caught by the caller, which demands at least five entries.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        const XmlElement services = XmlElement::parse(f.readAll());
        pugi::xml_document reply;
        reply.append_child("result").append_copy(services.node().child("ocr").child("fields"));
        FieldFillReply r;
        r.parse(Xml::toUtf8(reply.document_element()));
        return r.entries();
    }
    // Looks the card up anew in whichever lead is open at the moment, so after a second newLead it
    // returns a different node.
    pugi::xml_node card() { return field(m.currentLead.node(), QStringLiteral("card")); }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        m.init();
        m.initFolders();
        m.appVersion = QStringLiteral("2.0.0");
        // The server is started once and kept for all tests; init only resets its state.
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        stage.resize(800, 600);
        stage.show();
        // The root must be set before a controller shows its first popup.
        PopUpManager::setRoot(&stage);
    }

    void init()
    {
        // The reset comes first, since the lines after it fill in the state that every test starts
        // from: server address, sheet, user and password.
        QVERIFY(AppState::reset());
        QVERIFY(server.reset());
        m.serverURL = server.baseUrl();
        // New leads take their fields from this sheet, and its id 101 is what the scan request has
        // to send.
        m.sheets->setItems({XmlElement::parse(QByteArray(SHEET))});
        m.users->setItems({XmlElement::parse(QByteArray(R"(<user username="anna"/>)"))});
        // The model holds the password as the SHA-256 hex digest, not as plain text.
        m.password = Digest::sha256HexUtf8(QStringLiteral("fair2026"));
    }

    // applied is the number of fields that apply reports as filled. The after column serves both
    // as the list of children to read and as the values expected there.
    void fillReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<int>("applied");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QStringList>("after");
        // The starting state of the lead, expected wherever a reply fills nothing.
        const QStringList untouched{"name.value=old", "dd.value=0", "dd.selectedOptionIndex=0",
                                    "dd.selectedOptionID=a"};
        // The reply names the option id 12, which is the fourth option. The value and the index
        // therefore become 3, while the option id is stored as 12.
        QTest::addRow("text and dropdown filled")
            << QByteArray("<result><fields><field><field_id>name</field_id><value>Ada</value></field>"
                          "<field><field_id>dd</field_id><value>12</value></field></fields></result>")
            << true << 2 << ""
            << QStringList{"name.value=Ada", "dd.value=3", "dd.selectedOptionIndex=3",
                           "dd.selectedOptionID=12"};
        // No option has the id 99, so the entry is not counted and the old choice stays.
        QTest::addRow("dropdown value without option keeps choice")
            << QByteArray("<result><fields><field><field_id>dd</field_id><value>99</value></field></fields>"
                          "</result>")
            << true << 0 << "" << untouched;
        // Options 1 and 2 both have the id 9, and the later one wins, giving 2. The root is called
        // r here, so its name does not matter.
        QTest::addRow("dropdown with shared option id takes the last")
            << QByteArray("<r><fields><field><field_id>dup</field_id><value>9</value></field></fields></r>")
            << true << 1 << ""
            << QStringList{"dup.value=2", "dup.selectedOptionIndex=2", "dup.selectedOptionID=9"};
        // One bad entry does not stop the ones after it. "nope.value=" holds because a field that
        // does not exist reads as empty.
        QTest::addRow("unknown field id skipped")
            << QByteArray("<result><fields><field><field_id>nope</field_id><value>x</value></field>"
                          "<field><field_id>name</field_id><value>B</value></field></fields></result>")
            << true << 1 << "" << QStringList{"name.value=B", "nope.value="};
        QTest::addRow("entry without field id skipped")
            << QByteArray("<result><fields><field><value>x</value></field></fields></result>") << true << 0
            << "" << untouched;
        // A missing value counts as an empty one: the field is cleared and reported as filled.
        QTest::addRow("entry without value empties the field")
            << QByteArray("<result><fields><field><field_id>name</field_id></field></fields></result>")
            << true << 1 << "" << QStringList{"name.value="};
        QTest::addRow("first field of a shared id filled, nested first")
            << QByteArray("<result><fields><field><field_id>twice</field_id><value>new</value></field>"
                          "</fields></result>")
            << true << 1 << "" << QStringList{"twice.value=new"};
        // The escaped markup is decoded to plain characters, and the message is read in addition
        // to the entries, not in place of them.
        QTest::addRow("msg after entries")
            << QByteArray("<result><fields><field><field_id>name</field_id><value>C</value></field></fields>"
                          "<msg>Bitte &lt;b&gt;prüfen&lt;/b&gt;</msg></result>")
            << true << 1 << "Bitte <b>prüfen</b>" << QStringList{"name.value=C"};
        QTest::addRow("markup in a value stays text")
            << QByteArray("<result><fields><field><field_id>name</field_id><value><![CDATA[<i>y</i> & z]]>"
                          "</value></field></fields></result>")
            << true << 1 << "" << QStringList{"name.value=<i>y</i> & z"};
        // White space around the value is trimmed, so "  D  " is stored as "D".
        QTest::addRow("declaration and comment around the root")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- ok -->\n<result><fields><field>"
                          "<field_id>name</field_id><value>  D  </value></field></fields></result>\n")
            << true << 1 << "" << QStringList{"name.value=D"};
        // An empty body is no error: it parses, has no entries and leaves the lead as it was.
        QTest::addRow("empty text is a reply without fields") << QByteArray() << true << 0 << "" << untouched;
        QTest::addRow("white space alone") << QByteArray(" \n\t ") << true << 0 << "" << untouched;
        // Text without any markup is accepted in the same way, unlike text beside a root element,
        // which fails in the rows below.
        QTest::addRow("plain text without markup")
            << QByteArray("Service unavailable") << true << 0 << "" << untouched;
        QTest::addRow("broken markup fails")
            << QByteArray("<result><msg>broken reply</msg") << false << 0 << "" << untouched;
        QTest::addRow("text beside the root fails")
            << QByteArray("<result/>trailing") << false << 0 << "" << untouched;
        QTest::addRow("text before the root fails")
            << QByteArray("leading<result/>") << false << 0 << "" << untouched;
        QTest::addRow("two roots fail") << QByteArray("<a/><b/>") << false << 0 << "" << untouched;
        // The tags are balanced, so only the depth of one level more than the limit can make this
        // fail.
        QTest::addRow("too deep fails") << QByteArray(QByteArray("<a>").repeated(Xml::MAX_DEPTH + 1) +
                                                      QByteArray("</a>").repeated(Xml::MAX_DEPTH + 1))
                                        << false << 0 << "" << untouched;
    }
    void fillReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, parses);
        QFETCH(int, applied);
        QFETCH(QString, msg);
        QFETCH(QStringList, after);
        // A fresh lead for each row, so that no row sees what an earlier one filled in.
        const XmlElement lead = XmlElement::parse(QByteArray(FILL_LEAD));
        QVERIFY(!lead.isNull());
        FieldFillReply r;
        QCOMPARE(r.parse(reply), parses);
        // The error text is empty exactly when parsing succeeded.
        QCOMPARE(r.error().isEmpty(), parses);
        // A reply that did not parse is not applied.
        if (parses) {
            QCOMPARE(r.msg(), msg);
            QCOMPARE(r.apply(lead.node()), applied);
        }
        // Checked for failed replies too, which shows that they leave the lead untouched.
        QCOMPARE(stateOf(lead.node(), after), after);
        // The second field sharing an id is never the target.
        QCOMPARE(Xml::childText(lead.node()
                                    .child("page")
                                    .child("field")
                                    .next_sibling("field")
                                    .next_sibling("field")
                                    .next_sibling("field"),
                                "value"),
                 QStringLiteral("second"));
    }

    void fillReply_readsLeadItNames()
    {
        // The same object parses twice on purpose: the id 1767 from the first reply must not
        // survive into the second, which names none.
        FieldFillReply r;
        QVERIFY(r.parse("<result><lead_id> 1767 </lead_id><fields/></result>"));
        QCOMPARE(r.leadId(), QStringLiteral("1767"));
        QVERIFY(r.parse("<result><fields/></result>"));
        QCOMPARE(r.leadId(), QString());
    }

    void fillReply_withoutLeadFails()
    {
        FieldFillReply r;
        QVERIFY(r.parse("<result><fields><field><field_id>a</field_id></field></fields></result>"));
        // -1 separates a missing lead from 0, which means that nothing matched.
        QCOMPARE(r.apply(pugi::xml_node()), -1);
        QVERIFY(!r.error().isEmpty());
    }

    void scan_fillsFieldsFromServer()
    {
        const QString code = QStringLiteral("V26-000042");
        // Fetched before the sequence number is taken, so this request is not counted among those
        // of the controller.
        const QByteArray expected = directScanReply(code);
        FieldFillReply want;
        QVERIFY(want.parse(expected));
        // Guards the test itself: with few entries, or with a message in the reply, the checks
        // below would prove little or fail for another reason.
        QVERIFY2(want.entries().size() >= 5 && want.msg().isEmpty(), expected.constData());

        newLead();
        const qint64 since = server.lastSeq();
        QRServiceController qr;
        int refreshed = 0;
        qr.sendRequest(
            field(m.currentLead.node(), QStringLiteral("badge")), [&] { ++refreshed; }, code);
        // The popup must be there as soon as sendRequest returns, before any reply can have been
        // handled.
        QVERIFY(qr.popup()->isShown());
        QVERIFY(waitEnd(qr.popup()));
        // Success closes the popup without a button; if it is still open, its text is printed as
        // the reason.
        QVERIFY2(!qr.popup()->isShown(), qPrintable(qr.popup()->subline()));
        QCOMPARE(refreshed, 1);
        for (const FieldFillReply::Entry &e : want.entries()) {
            const pugi::xml_node target = field(m.currentLead.node(), e.fieldId);
            // country is a dropdown whose option ids run from 1 to 11 in order. The stored value
            // is the position, one less than the id: id 3 gives value 2.
            if (e.fieldId == QLatin1String("country")) {
                QCOMPARE(Xml::childText(target, "selectedOptionID"), e.value);
                QCOMPARE(Xml::childText(target, "value"), QString::number(e.value.toInt() - 1));
            } else {
                // A new lead's fields are empty, so an empty expected value would pass without
                // anything having been filled.
                QVERIFY(!e.value.isEmpty());
                QCOMPARE(Xml::childText(target, "value"), e.value);
            }
        }
        const QList<DemoServer::Request> sent =
            requestsTo(QStringLiteral("get_lead_qr_api_request.php"), since);
        // Exactly one request, carrying the sheet, the lead, the field, its order key and the
        // code, so that the server can tell what the scan belongs to.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).vars.value(QStringLiteral("sheetId")), QStringLiteral("101"));
        QCOMPARE(sent.at(0).vars.value(QStringLiteral("leadId")), Xml::childText(m.currentLead.node(), "id"));
        QCOMPARE(sent.at(0).vars.value(QStringLiteral("fieldId")), QStringLiteral("badge"));
        QCOMPARE(sent.at(0).vars.value(QStringLiteral("bcOrderId")), QStringLiteral("1"));
        QCOMPARE(sent.at(0).vars.value(QStringLiteral("qrData")), code);
        // Only the length of a code reaches the log.
        const QString log = TestEnv::logText();
        QVERIFY(log.contains(QStringLiteral("QRServiceController: sendRequest: 10 characters")));
        QVERIFY(!log.contains(code));
    }

    // The escape encoding goes under the form encoding: the server's form decoding leaves the escaped text.
    void scan_sendsEscapedCodeAndShowsRefusal()
    {
        newLead();
        const qint64 since = server.lastSeq();
        QRServiceController qr;
        int refreshed = 0;
        qr.sendRequest(
            field(m.currentLead.node(), QStringLiteral("badge")), [&] { ++refreshed; },
            QStringLiteral("A B+€"));
        // The popup stays open this time, because the server does not know the code and answers
        // with a message.
        QVERIFY(waitEnd(qr.popup()));
        const QList<DemoServer::Request> sent =
            requestsTo(QStringLiteral("get_lead_qr_api_request.php"), since);
        QCOMPARE(sent.size(), 1);
        // The space becomes %20, the plus sign stays and the euro sign, U+20AC, becomes %u20AC.
        QCOMPARE(sent.at(0).vars.value(QStringLiteral("qrData")), QStringLiteral("A%20B+%u20AC"));
        QVERIFY(qr.popup()->hasOkButton());
        QCOMPARE(qr.popup()->headline(), m.text(QStringLiteral("error")));
        // The message shows the original characters, so the server has undone the escaping as
        // well.
        QCOMPARE(qr.popup()->subline(), QStringLiteral("Unknown badge code: A B+€"));
        // A reply with a message still triggers the refresh, even though no field was filled.
        QCOMPARE(refreshed, 1);
        QCOMPARE(Xml::childText(field(m.currentLead.node(), QStringLiteral("company")), "value"), QString());
    }

    // Filling and refreshing have separate columns because they can differ: an empty reply fills
    // nothing but still refreshes once.
    void scan_faults_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<int>("refreshed");
        // "": the popup is gone; "=connection": the connection error; otherwise the start of the shown text.
        QTest::addColumn<QString>("popup");
        // Markup in the message is shown as plain characters, and the fields are filled before it
        // appears.
        QTest::addRow("msg after filling") << "msg"
                                           << "Badge <b>expired</b>" << true << 1 << "Badge <b>expired</b>";
        // An empty reply counts as a success, so the popup closes.
        QTest::addRow("empty reply fills nothing") << "empty_body"
                                                   << "" << false << 1 << "";
        QTest::addRow("malformed reply") << "malformed_xml"
                                         << "" << false << 0 << "the reply is no XML document";
        QTest::addRow("http 500") << "http500"
                                  << "" << false << 0 << "=connection";
        QTest::addRow("stall") << "hang"
                               << "" << false << 0 << "=connection";
        QTest::addRow("connection reset") << "reset"
                                          << "" << false << 0 << "=connection";
        // A reply that belongs to another lead is dropped without telling the user: the popup
        // closes and nothing is refreshed.
        QTest::addRow("reply for another lead") << "wrong_lead_id"
                                                << "" << false << 0 << "";
    }
    void scan_faults()
    {
        QFETCH(QString, mode);
        QFETCH(QString, text);
        QFETCH(bool, filled);
        QFETCH(int, refreshed);
        QFETCH(QString, popup);
        // Shortens the stall limit to 300 ms, so the hanging request ends long before the 20
        // seconds that waitEnd allows.
        if (mode == QLatin1String("hang"))
            Http::getInstance().setStallTimeoutMs(300);
        // The fault has to be in place before the request is sent.
        QVERIFY(server.setFault(QStringLiteral("get_lead_qr_api_request.php"), mode, text));
        newLead();
        QRServiceController qr;
        int calls = 0;
        qr.sendRequest(
            field(m.currentLead.node(), QStringLiteral("badge")), [&] { ++calls; },
            QStringLiteral("V26-000007"));
        QVERIFY(waitEnd(qr.popup()));
        QCOMPARE(calls, refreshed);
        // last_name starts empty in a new lead, so any text in it comes from the reply.
        QCOMPARE(Xml::childText(field(m.currentLead.node(), QStringLiteral("last_name")), "value").isEmpty(),
                 !filled);
        // In this mode the server answers with the lead's id plus a "1" at its end: for lead 17
        // the reply would name 171.
        if (mode == QLatin1String("wrong_lead_id"))
            QVERIFY(TestEnv::logText().contains(
                QStringLiteral("QRServiceController: reply dropped: it is for lead ") +
                Xml::childText(m.currentLead.node(), "id") + u'1'));
        // The popup is expected to be closed, so there is no message left to check.
        if (popup.isEmpty()) {
            QVERIFY2(!qr.popup()->isShown(), qPrintable(qr.popup()->subline()));
            return;
        }
        QVERIFY(qr.popup()->hasOkButton());
        QCOMPARE(qr.popup()->headline(), m.text(QStringLiteral("error")));
        // The user sees only the general connection text; the details go to the log.
        if (popup == QLatin1String("=connection")) {
            QCOMPARE(qr.popup()->subline(), m.text(QStringLiteral("connectionError")));
            QVERIFY(TestEnv::logText().contains(QStringLiteral("QRServiceController: Error: ")));
        } else {
            // Only the start is compared, so that details may follow the fixed text.
            QVERIFY2(qr.popup()->subline().startsWith(popup), qPrintable(qr.popup()->subline()));
        }
    }

    void scan_replyForLeadNoLongerOpenIsDropped()
    {
        // A hanging server holds the reply back, which leaves time to open another lead in
        // between.
        QVERIFY(server.setFault(QStringLiteral("get_lead_qr_api_request.php"), QStringLiteral("hang")));
        newLead();
        // Keeps hold of the first lead, since currentLead is about to be replaced.
        const XmlElement asked = m.currentLead;
        QRServiceController qr;
        int calls = 0;
        qr.sendRequest(
            field(asked.node(), QStringLiteral("badge")), [&] { ++calls; }, QStringLiteral("V26-000007"));
        // The request must have reached the server before the lead is changed, otherwise the fault
        // could be cleared before it had any effect.
        QTRY_COMPARE(server.requests().size() > 0, true);
        newLead();
        QVERIFY(!(m.currentLead == asked));
        // Ending the fault lets the reply through, which now meets a different open lead.
        QVERIFY(server.clearFault(QStringLiteral("get_lead_qr_api_request.php")));
        // The user gets no message about the dropped reply, so the log is the only sign that it
        // has arrived and been handled.
        QTRY_VERIFY_WITH_TIMEOUT(
            TestEnv::logText().contains(QStringLiteral("QRServiceController: reply dropped: lead ") +
                                        Xml::childText(asked.node(), "id") +
                                        QStringLiteral(" is no longer open")),
            10000);
        QCOMPARE(calls, 0);
        QVERIFY(!qr.popup()->isShown());
        // Neither the lead that was asked for nor the new one may be filled.
        for (const XmlElement &lead : {asked, m.currentLead})
            QCOMPARE(Xml::childText(field(lead.node(), QStringLiteral("last_name")), "value"), QString());
    }

    // The brackets in the expected text come from the test localisation, which shows the key in
    // place of a real text.
    void ocr_progressText_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("complete");
        QTest::addRow("half") << qint64(500) << qint64(1000) << "50%" << false;
        // 99.4 percent is shown as 99, so the transfer does not yet look finished.
        QTest::addRow("99.4 rounds down") << qint64(994) << qint64(1000) << "99%" << false;
        // 99.5 percent rounds to 100, and from there on the completion text replaces the number,
        // even though 5 bytes are still missing.
        QTest::addRow("99.5 rounds to complete")
            << qint64(995) << qint64(1000) << "[ocrImageComplete]" << true;
        QTest::addRow("all sent") << qint64(1000) << qint64(1000) << "[ocrImageComplete]" << true;
        QTest::addRow("nothing of nothing is no NaN") << qint64(0) << qint64(0) << "" << false;
        // A total of -1 means that the size is not known, and no percentage can be given.
        QTest::addRow("unknown total") << qint64(10) << qint64(-1) << "" << false;
    }
    void ocr_progressText()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        QFETCH(bool, complete);
        m.local = TestEnv::keyLocalization({QStringLiteral("ocrImageComplete")});
        // Starts with the opposite of the expected result, so a call that never writes the flag
        // fails.
        bool isComplete = !complete;
        QCOMPARE(OCRServiceController::progressText(done, total, &isComplete), text);
        QCOMPARE(isComplete, complete);
    }

    // The value is the language code stored in the card; an empty one stands for a card on which
    // no language was set.
    void ocr_fillsFieldsAndMarksCard_data()
    {
        QTest::addColumn<QString>("ocrValue");
        QTest::addRow("with language") << "deu";
        QTest::addRow("without language sends no ocr") << "";
    }
    void ocr_fillsFieldsAndMarksCard()
    {
        QFETCH(QString, ocrValue);
        const QList<FieldFillReply::Entry> want = sampleOcrEntries();
        // Makes sure that the sample data could be read and is large enough to be worth comparing.
        QVERIFY(want.size() >= 5);
        newLead();
        // The picture has to be in the folder and named in the card before the upload, otherwise
        // it is refused.
        const QByteArray picture = givePicture();
        // In the second row the child is not created at all, as on a card without a default
        // language.
        if (!ocrValue.isEmpty())
            Xml::setChildText(card(), "ocrValue", ocrValue);
        const qint64 since = server.lastSeq();
        OCRServiceController ocr;
        int refreshed = 0;
        ocr.uploadFile(card(), [&] { ++refreshed; });
        QVERIFY(ocr.popup()->isShown());
        QVERIFY(waitEnd(ocr.popup()));
        // As with a scan, a popup that has closed means success.
        QVERIFY2(!ocr.popup()->isShown(), qPrintable(ocr.popup()->subline()));
        QCOMPARE(refreshed, 1);
        // The card is marked in the lead itself, so the mark is kept with the lead's data.
        QCOMPARE(Xml::childText(card(), "ocr_done_on_device"), QStringLiteral("true"));
        for (const FieldFillReply::Entry &e : want) {
            const pugi::xml_node target = field(m.currentLead.node(), e.fieldId);
            // A reply names a dropdown's option by id, while the field's value holds the position,
            // so dropdowns are compared by their option id.
            const bool dropdown = Xml::childText(target, "type") == QLatin1String("Dropdown");
            QCOMPARE(Xml::childText(target, dropdown ? "selectedOptionID" : "value"), e.value);
        }
        const QList<DemoServer::Request> sent = requestsTo(QStringLiteral("get_lead_ocr_img.php"), since);
        QCOMPARE(sent.size(), 1);
        const QString leadId = Xml::childText(m.currentLead.node(), "id");
        QCOMPARE(sent.at(0).vars.value(QStringLiteral("field_id")), QStringLiteral("card"));
        QCOMPARE(sent.at(0).vars.value(QStringLiteral("lead_id")), leadId);
        // value gives an empty text both for a missing variable and for an empty one, so the
        // presence of ocr is checked separately.
        QCOMPARE(sent.at(0).vars.contains(QStringLiteral("ocr")), !ocrValue.isEmpty());
        QCOMPARE(sent.at(0).vars.value(QStringLiteral("ocr")), ocrValue);
        // The stand-in keeps the card it was sent.
        QFile kept(
            QDir(server.storeDir())
                .filePath(QStringLiteral("ocr/") + leadId + u'/' + Xml::childText(card(), "imageFileName")));
        // The file arrives under the lead's id and its own name, and its bytes must be the same as
        // those on the device.
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), picture);
    }

    void ocr_refusedBeforeSending_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("file");
        QTest::addColumn<QString>("error");
        // An empty name is refused as "no image" before any file is looked for.
        QTest::addRow("no picture") << "" << false << "no image";
        QTest::addRow("picture file gone") << "1700000000000.jpg" << false << "file not found";
        // This file really exists, one level above the image folder. The refusal is therefore due
        // to the name alone; a mere missing file would give "file not found".
        QTest::addRow("name outside the folder") << "../leads.jpg" << true << "no image";
    }
    void ocr_refusedBeforeSending()
    {
        QFETCH(QString, name);
        QFETCH(bool, file);
        QFETCH(QString, error);
        newLead();
        // Only the row with the name outside the folder needs a real file.
        if (file)
            TestEnv::writeFile(QDir(m.imageDirectory).absoluteFilePath(name), "a file that is not ours");
        Xml::setChildText(card(), "imageFileName", name);
        const qint64 since = server.lastSeq();
        OCRServiceController ocr;
        int refreshed = 0;
        ocr.uploadFile(card(), [&] { ++refreshed; });
        // No waiting here: the refusal is shown before uploadFile returns.
        QVERIFY(ocr.popup()->hasOkButton());
        QCOMPARE(ocr.popup()->headline(), m.text(QStringLiteral("error")));
        QCOMPARE(ocr.popup()->subline(), error);
        // Gives a request that was sent by mistake time to reach the server; without the pause the
        // next check would pass too early.
        QTest::qWait(100);
        QCOMPARE(requestsTo(QStringLiteral("get_lead_ocr_img.php"), since).size(), 0);
        // Nothing has changed in the lead, so there is no refresh, and the card stays without its
        // mark.
        QCOMPARE(refreshed, 0);
        QCOMPARE(Xml::childText(card(), "ocr_done_on_device"), QString());
        // The file lies outside the image folder and is removed here by hand.
        if (file)
            QFile::remove(QDir(m.imageDirectory).absoluteFilePath(name));
    }

    // Filled concerns the contact fields, marked the card's sign that recognition is done. An
    // empty reply sets the mark without filling anything.
    void ocr_faults_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<bool>("marked");
        // "": the popup is gone; "=connection": the upload's connection error; else the start of the text.
        QTest::addColumn<QString>("popup");
        // No text is passed for the message here, so the server uses its own.
        QTest::addRow("msg after filling") << "msg" << true << true << "Message from the test server.";
        QTest::addRow("empty reply still marks the card") << "empty_body" << false << true << "";
        QTest::addRow("malformed reply")
            << "malformed_xml" << false << false << "the reply is no XML document";
        QTest::addRow("http 500") << "http500" << false << false << "=connection";
        QTest::addRow("stall") << "hang" << false << false << "=connection";
        // The card must not be marked, because its own recognition result never came.
        QTest::addRow("reply for another lead") << "wrong_lead_id" << false << false << "";
    }
    void ocr_faults()
    {
        QFETCH(QString, mode);
        QFETCH(bool, filled);
        QFETCH(bool, marked);
        QFETCH(QString, popup);
        // Shortens the stall limit as in scan_faults, so that this row ends quickly.
        if (mode == QLatin1String("hang"))
            Http::getInstance().setStallTimeoutMs(300);
        QVERIFY(server.setFault(QStringLiteral("get_lead_ocr_img.php"), mode));
        newLead();
        givePicture();
        OCRServiceController ocr;
        int calls = 0;
        ocr.uploadFile(card(), [&] { ++calls; });
        QVERIFY(waitEnd(ocr.popup()));
        // One refresh as soon as the lead was changed in any way, be it by filling fields or by
        // the mark alone; none otherwise.
        QCOMPARE(calls, filled || marked ? 1 : 0);
        QCOMPARE(Xml::childText(field(m.currentLead.node(), QStringLiteral("company")), "value").isEmpty(),
                 !filled);
        QCOMPARE(Xml::childText(card(), "ocr_done_on_device") == QLatin1String("true"), marked);
        // Since the popup just closes, the log is where the reason can be seen.
        if (mode == QLatin1String("wrong_lead_id"))
            QVERIFY(TestEnv::logText().contains(
                QStringLiteral("OCRServiceController: reply dropped: it is for lead ")));
        if (popup.isEmpty()) {
            QVERIFY2(!ocr.popup()->isShown(), qPrintable(ocr.popup()->subline()));
            return;
        }
        QVERIFY(ocr.popup()->hasOkButton());
        QCOMPARE(ocr.popup()->headline(), m.text(QStringLiteral("error")));
        // An upload adds its own suffix to the connection text, so it is compared in full, unlike
        // the scan, which shows the text alone.
        if (popup == QLatin1String("=connection"))
            QCOMPARE(ocr.popup()->subline(), m.text(QStringLiteral("connectionError")) + " (upload ioError)");
        else
            QVERIFY2(ocr.popup()->subline().startsWith(popup), qPrintable(ocr.popup()->subline()));
    }

    void ocr_replyForLeadNoLongerOpenIsDropped()
    {
        // Same idea as with the scan: the reply is held back until another lead is open.
        QVERIFY(server.setFault(QStringLiteral("get_lead_ocr_img.php"), QStringLiteral("hang")));
        newLead();
        givePicture();
        const XmlElement asked = m.currentLead;
        const qint64 since = server.lastSeq();
        OCRServiceController ocr;
        int calls = 0;
        ocr.uploadFile(card(), [&] { ++calls; });
        // The lead is changed only after the upload has arrived at the server.
        QTRY_VERIFY(!requestsTo(QStringLiteral("get_lead_ocr_img.php"), since).isEmpty());
        newLead();
        // Lets the held reply go out.
        QVERIFY(server.clearFault(QStringLiteral("get_lead_ocr_img.php")));
        QTRY_VERIFY_WITH_TIMEOUT(
            TestEnv::logText().contains(QStringLiteral("OCRServiceController: reply dropped: lead ") +
                                        Xml::childText(asked.node(), "id")),
            10000);
        QCOMPARE(calls, 0);
        QVERIFY(!ocr.popup()->isShown());
        // card() would now find the card of the new lead, so the one that was uploaded is looked
        // up in the lead kept above.
        const pugi::xml_node askedCard = field(asked.node(), QStringLiteral("card"));
        QCOMPARE(Xml::childText(askedCard, "ocr_done_on_device"), QString());
        // The company field must be empty in both leads, the one asked for and the one now open.
        for (const XmlElement &lead : {asked, m.currentLead})
            QCOMPARE(Xml::childText(field(lead.node(), QStringLiteral("company")), "value"), QString());
    }

    // A lead whose photo and card were stored by their fields' picture pipeline uploads both pictures; the
    // stand-in confirms each digest and the lead goes with its files.
    void upload_leadWithPhotoAndCard()
    {
        // A local fake, so it has to be withdrawn from the services before this function ends.
        FakeFilePicker picker;
        MediaServices::getInstance().setFilePicker(&picker);
        newLead();
        const QString leadId = Xml::childText(m.currentLead.node(), "id");
        // Maps each file name to the bytes on the device. They are read now because the files are
        // gone after the upload.
        QMap<QString, QByteArray> pictures;
        // Every file that belongs to the lead, pictures and thumbnails, for the check at the end.
        QStringList ownFiles;
        for (const char *id : {"photo", "card"}) {
            const XmlElement f = m.currentLead.sub(field(m.currentLead.node(), QLatin1String(id)));
            ImageLoader preview;
            // Each field gets its own controller and preview, which live for one pass of the loop
            // only; wait lets the work finish before they go.
            ImageController images(f, &preview, {});
            picker.next = MediaOutcome::chosen(QStringLiteral(
                BOOTHWISE_BINARY_DIR "/tools/demo-server/sample/content/card-orientation-6.jpg"));
            QSignalSpy done(&images, &ImageController::finished);
            images.browseImage();
            QVERIFY(done.wait(20000));
            // The first argument of the signal tells whether the picture was stored.
            QVERIFY(done.at(0).at(0).toBool());
            const QString name = Xml::childText(f.node(), "imageFileName");
            QFile file(QDir(m.imageDirectory).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            pictures.insert(name, file.readAll());
            ownFiles << name << Xml::childText(f.node(), "thumbFileName");
            // The status is local as long as the server has not confirmed the picture.
            QCOMPARE(Xml::childText(f.node(), "status"), QStringLiteral("local"));
        }
        MediaServices::getInstance().setFilePicker(nullptr);
        // The lead is saved before the upload is started.
        QVERIFY(storage().saveCurrentLead());
        const qint64 since = server.lastSeq();
        ServiceController &sc = ServiceController::getInstance();
        sc.uploadSelectedLead();
        // The same two endings as in waitEnd: an OK button with a message, or a popup that has
        // closed.
        QVERIFY(QTest::qWaitFor([&] { return sc.popup()->hasOkButton() || !sc.popup()->isShown(); }, 20000));
        QVERIFY2(!sc.popup()->hasOkButton(), qPrintable(sc.popup()->subline()));
        const QList<DemoServer::Request> sent = requestsTo(QStringLiteral("get_lead_detail_img.php"), since);
        // One request for each of the two pictures; the thumbnails are not sent.
        QCOMPARE(sent.size(), 2);
        for (const DemoServer::Request &r : sent) {
            QJsonObject part;
            // The request consists of several parts, and the picture is in the one named Filedata.
            for (const QJsonValue &v : r.raw.value(QStringLiteral("parts")).toArray())
                if (v.toObject().value(QStringLiteral("name")).toString() == QLatin1String("Filedata"))
                    part = v.toObject();
            const QString name = part.value(QStringLiteral("filename")).toString();
            // Requests are matched by file name and not by order. If the name is unknown, the
            // whole request is printed.
            QVERIFY2(pictures.contains(name), QJsonDocument(r.raw).toJson().constData());
            // The server's digest of what it received must equal the digest of the bytes read on
            // the device.
            QCOMPARE(part.value(QStringLiteral("md5")).toString(), Digest::md5Hex(pictures.value(name)));
            QFile stored(QDir(server.storeDir()).filePath(QStringLiteral("images/") + leadId + u'/' + name));
            QVERIFY(stored.open(QIODevice::ReadOnly));
            QCOMPARE(stored.readAll(), pictures.value(name));
        }
        // One confirmation for each picture.
        QCOMPARE(
            TestEnv::logText().count(QStringLiteral("fileCompleteData: MD5 verified. field.status:verified")),
            2);
        // Confirmed: the lead and every picture file of it are gone from the device.
        QVERIFY(m.leads->isEmpty() || m.leads->at(0).id != leadId);
        // Two pictures with one thumbnail each; without this count an empty list would let the
        // loop below pass unnoticed.
        QCOMPARE(ownFiles.size(), 4);
        // as_const keeps the loop from detaching the shared list.
        for (const QString &name : std::as_const(ownFiles))
            QVERIFY2(!QFile::exists(QDir(m.imageDirectory).filePath(name)), qPrintable(name));
    }
};

// The pop-ups and the stage are widgets, so the tests need a QApplication.
QTEST_MAIN(TestOcr)
#include "tst_ocr.moc"
