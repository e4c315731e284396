/*
 * Runs lead uploads through ServiceController against a local DemoServer, and in two tests against
 * a FakeNetwork that answers from a lambda. Leads come from addLead(); waitEnd() waits until the
 * status popup shows an OK button or goes away, and the checks then look at lead status, files,
 * popup text and requests. The lead's XML goes first, an echo of its id and MD5 turns the status
 * from local to xmlverified, the images follow one after another, and the lead is deleted once
 * they are confirmed. init() empties the list and resets the server, since the tests share the
 * Model and the controllers.
 */
#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "kit/PopUpManager.h"
#include "platform/EmbeddedResources.h"
#include "platform/Http.h"
#include "support/AppState.h"
#include "support/DemoServer.h"
#include "support/FakeNetwork.h"
#include "support/TestEnv.h"
#include "utils/Digest.h"
#include "utils/FileNames.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

namespace {
const char *SHEET = R"(<sheet><sheetName>Upload</sheetName><cat><page><group><col>
  <field><id>f_name</id><type>TextInput</type></field>
  <field><id>f_card</id><type>card</type></field>
  <field><id>f_foto</id><type>foto</type></field>
  <field><id>f_sig</id><type>Signature</type></field>
  <field><id>f_mand</id><type>TextInput</type><mandatory>none</mandatory></field>
</col></group></page></cat></sheet>)";
// In the order of the sheet, which is also the order in which the upload sends the files.
// addLead() indexes this array, so a lead can have three images at most.
const char *IMAGE_FIELDS[] = {"f_card", "f_foto", "f_sig"};

// Returns a handle into the lead's own document, so writing through it changes the lead although
// the parameter is const. The handle must not outlive that document.
pugi::xml_node field(const XmlElement &lead, const char *id)
{
    return Xml::findDescendant(lead.node(), "field", "id", QLatin1String(id));
}
} // namespace

class TestUpload : public QObject
{
    Q_OBJECT
    DemoServer server;
    // The status popup shows on a stage; without one it never counts as shown.
    QWidget stage;
    // Reached only after initTestCase has isolated the test from the user's folders.
    Model &m = Model::getInstance();
    ServiceController &sc = ServiceController::getInstance();
    static StorageController &storage() { return StorageController::getInstance(); }
    // The server's request number at the end of init(). posts() counts from here by default, which
    // leaves out the requests of earlier tests.
    qint64 testStart = 0;

    // A new lead with a text answer and `images` image files (named in its image fields, in order).
    QString addLead(const QString &text = QStringLiteral("Ada"), int images = 0,
                    const QString &status = QString())
    {
        // Relies on the new lead being put at the end of the list and opened as m.currentLead,
        // which the field changes below write to.
        storage().createNewLead();
        const QString id = m.leads->at(m.leads->size() - 1).id;
        Xml::setChildText(field(m.currentLead, "f_name"), "value", text);
        for (int i = 0; i < images; ++i) {
            // For a lead id X the names are X_0.jpg, X_1.jpg and X_2.png, so no two leads share a
            // file and both image formats occur.
            const QString name =
                id + u'_' + QString::number(i) + (i == 2 ? QStringLiteral(".png") : QStringLiteral(".jpg"));
            // Sizes of 4000, 4001 and 4002 bytes and random contents make the files differ, so the
            // confirmation of one image cannot pass for another's.
            QByteArray bytes(4000 + i, Qt::Uninitialized);
            for (char &c : bytes)
                c = char(QRandomGenerator::global()->generate());
            TestEnv::writeFile(QDir(m.imageDirectory).filePath(name), bytes);
            Xml::setChildText(field(m.currentLead, IMAGE_FIELDS[i]), "imageFileName", name);
        }
        if (images > 0)
            Xml::setChildText(field(m.currentLead, "f_card"), "ocrValue", QStringLiteral("OCR ") + text);
        // Works on a copy of the list entry, so the changed status has to be put back with
        // replace().
        if (!status.isEmpty()) {
            LeadReference ref = m.leads->at(m.leadSelected());
            ref.status = status;
            m.leads->replace(m.leadSelected(), ref);
        }
        // Writes the changes made above to the disk; upload() loads the lead again and would
        // otherwise lose them.
        storage().saveStatus();
        return id;
    }

    int indexOf(const QString &id) const
    {
        for (int i = 0; i < m.leads->size(); ++i)
            if (m.leads->at(i).id == id)
                return i;
        return -1;
    }
    // Gives a deleted lead a text of its own, so a test can compare deletion in the same way as a
    // status.
    QString statusOf(const QString &id) const
    {
        return indexOf(id) < 0 ? QStringLiteral("<gone>") : m.leads->at(indexOf(id)).status;
    }
    QString leadPath(const QString &id) const
    {
        return QDir(m.leadDirectory).filePath(id + QStringLiteral(".xml"));
    }

    // Waits until the run ends: the error popup, or the popup gone.
    bool waitEnd(int ms = 20000)
    {
        // An error leaves the popup open with an OK button, while success and the quiet endings
        // close it. The run has to be started first, because a popup that is not shown ends the
        // wait at once; the result is false when the time runs out.
        return QTest::qWaitFor([&] { return sc.popup()->hasOkButton() || !sc.popup()->isShown(); }, ms);
    }
    bool upload(const QString &id)
    {
        // uploadSelectedLead() works on the open lead, so the lead is loaded first. The customer
        // mode test has an unsaved answer and calls the controller directly, since loading would
        // discard it.
        storage().loadLead(indexOf(id));
        sc.uploadSelectedLead();
        return waitEnd();
    }
    // Requests since the test began (or since `since`).
    int posts(const QString &endpoint, qint64 since = -1)
    {
        // A default argument cannot name a non-static member, so -1 stands for testStart.
        if (since < 0)
            since = testStart;
        int n = 0;
        // Compares the end of the path, so get_lead.php does not also count
        // get_lead_detail_img.php.
        for (const DemoServer::Request &r : server.requests(since))
            n += r.path.endsWith(endpoint) ? 1 : 0;
        return n;
    }
    QString connectionError() const
    {
        return m.text(QStringLiteral("connectionError")) + QStringLiteral(" (upload ioError)");
    }

private slots:
    void initTestCase()
    {
        // Comes before m.init() and m.initFolders(), which are to work in the test's own folders.
        TestEnv::isolate();
        initEmbeddedResources();
        m.init();
        m.initFolders();
        m.appVersion = QStringLiteral("2.0.0");
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        stage.resize(800, 600);
        stage.show();
        PopUpManager::setRoot(&stage);
    }

    void init()
    {
        // The lead files of the last test go the way the app deletes leads.
        while (!m.leads->isEmpty()) {
            storage().loadLead(0);
            // When loadLead(0) has not selected the lead, deleteSelectedLead() has nothing to work
            // on. The entry is then taken off the list directly, so that each pass shortens the
            // list and the loop ends.
            if (m.leadSelected() != 0) {
                m.leads->removeAt(0);
                continue;
            }
            storage().deleteSelectedLead();
        }
        QVERIFY(AppState::reset());
        QVERIFY(server.reset());
        m.serverURL = server.baseUrl();
        m.sheets->setItems({XmlElement::parse(QByteArray(SHEET))});
        m.users->setItems({XmlElement::parse(QByteArray(R"(<user username="anna"/>)"))});
        // The Model holds the password as a SHA-256 hex digest; the log check in
        // leadFaults_leaveLeadLocal() looks for this digest.
        m.password = Digest::sha256HexUtf8(QStringLiteral("fair2026"));
        testStart = server.lastSeq();
    }

    void upload_confirmsDocumentAndImagesThenDeletes()
    {
        // The characters test the two encodings on the way: an unescaped + or & changes meaning in
        // a form body, the angle brackets and & need escaping in XML, and ü and € take two and
        // three bytes in UTF-8.
        const QString id = addLead(QStringLiteral("+49 ü € & <x>"), 3);
        // The paths are collected now because the lead that names the files is gone after the
        // upload.
        const QStringList images = [&] {
            QStringList out;
            for (const char *f : IMAGE_FIELDS)
                out << QDir(m.imageDirectory)
                           .filePath(Xml::childText(field(m.currentLead, f), "imageFileName"));
            return out;
        }();
        m.sendAPIData = true;
        storage().loadLead(indexOf(id));
        // Taken after loading and before the upload, as the run itself writes status values into
        // the lead.
        const QByteArray posted = m.currentLead.toUtf8();
        sc.uploadSelectedLead();
        QVERIFY(waitEnd());
        // waitEnd() is also true for an error, so the missing OK button is what shows success.
        QVERIFY2(!sc.popup()->hasOkButton(), qPrintable(sc.popup()->subline()));
        QCOMPARE(statusOf(id), QStringLiteral("<gone>"));
        QVERIFY(!QFile::exists(leadPath(id)));
        for (const QString &image : images)
            QVERIFY(!QFile::exists(image));
        // The server holds the very text posted, umlauts, "+" and all.
        QFile received(
            QDir(server.storeDir()).filePath(QStringLiteral("leads/") + id + QStringLiteral(".xml")));
        QVERIFY(received.open(QIODevice::ReadOnly));
        const QByteArray body = received.readAll();
        QVERIFY(body.contains("+49 ü € &amp; &lt;x&gt;"));
        QCOMPARE(body, posted);
        const QList<DemoServer::Request> log = server.requests();
        int imagePosts = 0;
        for (const DemoServer::Request &r : log) {
            if (r.path.endsWith(QStringLiteral("get_lead.php")))
                QVERIFY(r.vars.value(QStringLiteral("apidata")).contains(QStringLiteral("length")));
            if (!r.path.endsWith(QStringLiteral("get_lead_detail_img.php")))
                continue;
            ++imagePosts;
            QCOMPARE(r.vars.value(QStringLiteral("lead_id")), id);
            const QString fieldId = r.vars.value(QStringLiteral("field_id"));
            // Both sides are booleans: ocr has to be present for the card and absent for the other
            // two images.
            QCOMPARE(r.vars.contains(QStringLiteral("ocr")), fieldId == QStringLiteral("f_card"));
            if (fieldId == QStringLiteral("f_card"))
                QCOMPARE(r.vars.value(QStringLiteral("ocr")), QStringLiteral("OCR +49 ü € & <x>"));
        }
        QCOMPARE(imagePosts, 3);
        QVERIFY(TestEnv::logText().contains(QStringLiteral(
            "ServiceController: uploadLeadComplete: ID and MD5 verified. lead.status:xmlverified")));
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("ServiceController: fileCompleteData: MD5 verified. field.status:verified")));
    }

    void leadFaults_leaveLeadLocal_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<QString>("logLine");
        const QString md5Error =
            QStringLiteral("ServiceController: uploadLeadComplete: MD5 verification error! lead.id:");
        const QString idError =
            QStringLiteral("ServiceController: uploadLeadComplete: ID verification error! lead.id:");
        const QString ioError = QStringLiteral("ServiceController: uploadLeadError: ");
        QTest::addRow("wrong md5") << "wrong_md5"
                                   << ""
                                   << "Verification error, please try again." << md5Error;
        // Digests are compared as texts, so an upper-case echo is no confirmation.
        QTest::addRow("upper-case md5") << "upper_md5"
                                        << ""
                                        << "Verification error, please try again." << md5Error;
        QTest::addRow("wrong id") << "wrong_lead_id"
                                  << ""
                                  << "ID matching error, please contact Quintaro." << idError;
        QTest::addRow("empty id") << "empty_lead_id"
                                  << ""
                                  << "ID matching error, please contact Quintaro." << idError;
        // A msg in the answer replaces the built-in popup text, for the MD5 error as for the id
        // error below.
        QTest::addRow("md5 with msg") << "wrong_md5,msg"
                                      << "Bitte <b>erneut</b> senden"
                                      << "Bitte <b>erneut</b> senden"
                                      << " service msg:Bitte <b>erneut</b> senden";
        QTest::addRow("id with msg") << "wrong_lead_id,msg"
                                     << "Unbekannt"
                                     << "Unbekannt" << idError;
        // Transport and parsing failures share one popup text; the empty popup column stands for
        // connectionError().
        for (const char *mode : {"http500", "malformed_xml", "empty_body", "short_body", "reset", "hang"})
            QTest::addRow("%s", mode) << mode << ""
                                      << "" << ioError;
    }
    void leadFaults_leaveLeadLocal()
    {
        QFETCH(QString, mode);
        QFETCH(QString, text);
        QFETCH(QString, popup);
        QFETCH(QString, logLine);
        if (popup.isEmpty())
            popup = connectionError();
        // Lets the hanging request fail after 300 ms, well inside the 20 s of waitEnd().
        if (mode == QLatin1String("hang"))
            Http::getInstance().setStallTimeoutMs(300);
        // The image is there to prove that no file is sent while the lead's XML is unconfirmed.
        const QString id = addLead(QStringLiteral("Ada"), 1);
        QVERIFY(server.setFault(QStringLiteral("get_lead.php"), mode, text));
        QVERIFY(upload(id));
        QCOMPARE(sc.popup()->headline(), m.text(QStringLiteral("error")));
        QCOMPARE(sc.popup()->subline(), popup);
        QCOMPARE(statusOf(id), Model::LEAD_STATUS_LOCAL);
        QVERIFY(QFile::exists(leadPath(id)));
        QCOMPARE(posts(QStringLiteral("get_lead_detail_img.php")), 0);
        const QString log = TestEnv::logText();
        QVERIFY2(log.contains(logLine), qPrintable(log));
        QVERIFY(!log.contains(m.password));
        QVERIFY(!sc.uploading);
        // The stored list says "local" too.
        storage().reopenStore();
        const auto stored =
            SettingsStore::records<LeadReference>(storage().store().value(QStringLiteral("leads")));
        QVERIFY(std::any_of(stored.cbegin(), stored.cend(), [&](const LeadReference &r) {
            return r.id == id && r.status == Model::LEAD_STATUS_LOCAL;
        }));
    }

    void emptyMsg_countsAsAbsent()
    {
        FakeNetwork net;
        Http::getInstance().setManager(&net);
        const QString id = addLead();
        net.handler = [&](const FakeRequest &) {
            // The id is right and 0 cannot equal an MD5 text of 32 digits, so the run ends in the
            // MD5 error. The msg of blanks must not replace the built-in text.
            return FakeResponse::ok("<result><lead_id>" + id.toUtf8() +
                                    "</lead_id><md5>0</md5><msg>  </msg></result>");
        };
        QVERIFY(upload(id));
        QCOMPARE(sc.popup()->subline(), QStringLiteral("Verification error, please try again."));
    }

    // The password digest travels over https only (or to this machine).
    void apiData_goesOverHttpsOnly_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("sent");
        QTest::addRow("http elsewhere") << "http://customer.example" << false;
        QTest::addRow("https elsewhere") << "https://customer.example" << true;
    }
    void apiData_goesOverHttpsOnly()
    {
        // Hides the DemoServer member of the same name; here server is the address from the row.
        QFETCH(QString, server);
        QFETCH(bool, sent);
        FakeNetwork net;
        // Each request fails, so both rows end with the same popup and the number of requests
        // tells them apart: 0 when the address is refused before sending, 1 over https.
        net.handler = [](const FakeRequest &) {
            return FakeResponse::fail(QNetworkReply::HostNotFoundError, "no host");
        };
        Http::getInstance().setManager(&net);
        m.sendAPIData = true;
        const QString held = m.serverURL;
        m.serverURL = server;
        const QString id = addLead();
        const bool ended = upload(id);
        // Restored before the first check, since a failing QVERIFY returns from the function at
        // once.
        m.serverURL = held;
        QVERIFY(ended);
        QCOMPARE(sc.popup()->subline(), connectionError());
        QCOMPARE(net.requests.size(), sent ? 1 : 0);
        if (sent)
            QVERIFY(net.requests.at(0).body.contains("apidata="));
        QCOMPARE(statusOf(id), Model::LEAD_STATUS_LOCAL);
    }

    void imageFaults_leaveLeadXmlVerified_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("popup");
        QTest::addRow("wrong md5") << "wrong_md5"
                                   << "Image verification error, please try again.";
        QTest::addRow("upper-case md5") << "upper_md5"
                                        << "Image verification error, please try again.";
        for (const char *mode : {"http500", "malformed_xml", "empty_body", "short_body", "reset", "hang"})
            QTest::addRow("%s", mode) << mode << "";
    }
    void imageFaults_leaveLeadXmlVerified()
    {
        QFETCH(QString, mode);
        QFETCH(QString, popup);
        if (popup.isEmpty())
            popup = connectionError();
        if (mode == QLatin1String("hang"))
            Http::getInstance().setStallTimeoutMs(300);
        // Two images let the test see whether the run goes on after the first has failed.
        const QString id = addLead(QStringLiteral("Ada"), 2);
        // The fault sits on the image address alone, so get_lead.php confirms the XML and the
        // status gets as far as xmlverified.
        QVERIFY(server.setFault(QStringLiteral("get_lead_detail_img.php"), mode));
        QVERIFY(upload(id));
        QCOMPARE(sc.popup()->subline(), popup);
        QCOMPARE(statusOf(id), Model::LEAD_STATUS_XML_VERIFIED);
        QVERIFY(Xml::childText(field(m.currentLead, "f_card"), "status") != Model::FILE_STATUS_VERIFIED);
        // The run ended at the first image (the network may resend a request whose connection was reset).
        for (const DemoServer::Request &r : server.requests(testStart))
            if (r.path.endsWith(QStringLiteral("get_lead_detail_img.php")))
                QCOMPARE(r.vars.value(QStringLiteral("field_id")), QStringLiteral("f_card"));
        QVERIFY(server.clearFault(QStringLiteral("get_lead_detail_img.php")));

        // A rerun sends the images only, and completes.
        const qint64 seq = server.lastSeq();
        QVERIFY(upload(id));
        QVERIFY2(!sc.popup()->hasOkButton(), qPrintable(sc.popup()->subline()));
        QCOMPARE(statusOf(id), QStringLiteral("<gone>"));
        QCOMPARE(posts(QStringLiteral("get_lead.php"), seq), 0);
        // Both images again, because the first was not confirmed; the count starts at seq and
        // leaves out the failed attempt.
        QCOMPARE(posts(QStringLiteral("get_lead_detail_img.php"), seq), 2);
    }

    void upload_resumesAfterMissingImageWithFirstUnconfirmed()
    {
        const QString id = addLead(QStringLiteral("Ada"), 3);
        const QString second =
            QDir(m.imageDirectory).filePath(Xml::childText(field(m.currentLead, "f_foto"), "imageFileName"));
        // Moves the second of three files away, so the run confirms the first image, stops at the
        // second and does not reach the third.
        QFile::rename(second, second + QStringLiteral(".away"));
        QVERIFY(upload(id));
        QCOMPARE(sc.popup()->subline(), QStringLiteral("file not found"));
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("ServiceController: uploadFile Error: file not found")));
        QCOMPARE(statusOf(id), Model::LEAD_STATUS_XML_VERIFIED);
        // What was confirmed is on the disk already: the list and the lead file.
        storage().reopenStore();
        const auto stored =
            SettingsStore::records<LeadReference>(storage().store().value(QStringLiteral("leads")));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.at(0).status, Model::LEAD_STATUS_XML_VERIFIED);
        const XmlElement onDisk = StorageController::readLeadFile(leadPath(id), nullptr);
        QCOMPARE(Xml::childText(field(onDisk, "f_card"), "status"), Model::FILE_STATUS_VERIFIED);
        QVERIFY(Xml::childText(field(onDisk, "f_foto"), "status").isEmpty());

        QFile::rename(second + QStringLiteral(".away"), second);
        const qint64 seq = server.lastSeq();
        m.sendImages = false; // an "xmlverified" lead still sends its pending files
        QVERIFY(upload(id));
        QVERIFY2(!sc.popup()->hasOkButton(), qPrintable(sc.popup()->subline()));
        QCOMPARE(statusOf(id), QStringLiteral("<gone>"));
        QStringList sent;
        for (const DemoServer::Request &r : server.requests(seq))
            sent << r.path.section(u'/', -1) + u':' + r.vars.value(QStringLiteral("field_id"));
        // f_card is not in the list, because its stored status already says verified.
        QCOMPARE(sent, (QStringList{"get_lead_detail_img.php:f_foto", "get_lead_detail_img.php:f_sig"}));
    }

    void imageNameOutsideFolder_isMissingFile_data()
    {
        // Names that point out of the image folder, upwards, absolutely or to the parent folder
        // itself. They have to end like a missing file even where such a path exists.
        QTest::addColumn<QString>("name");
        QTest::addRow("parent") << "../leads/x.jpg";
        QTest::addRow("absolute") << "/etc/hostname";
        QTest::addRow("dot dot") << "..";
    }
    void imageNameOutsideFolder_isMissingFile()
    {
        QFETCH(QString, name);
        const QString id = addLead();
        Xml::setChildText(field(m.currentLead, "f_foto"), "imageFileName", name);
        // The name was set in memory, and upload() loads the lead again before sending.
        storage().saveStatus();
        QVERIFY(upload(id));
        QCOMPARE(sc.popup()->subline(), QStringLiteral("file not found"));
        QCOMPARE(posts(QStringLiteral("get_lead_detail_img.php")), 0);
    }

    void sendImagesOff_deletesWithoutSendingImages()
    {
        m.sendImages = false;
        const QString id = addLead(QStringLiteral("Ada"), 2);
        const QString card =
            QDir(m.imageDirectory).filePath(Xml::childText(field(m.currentLead, "f_card"), "imageFileName"));
        QVERIFY(upload(id));
        QCOMPARE(statusOf(id), QStringLiteral("<gone>"));
        // The file goes with the lead although it was not sent.
        QVERIFY(!QFile::exists(card));
        QCOMPARE(posts(QStringLiteral("get_lead_detail_img.php")), 0);
    }

    void statusWithoutPost_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("after");
        // An incomplete lead is held back and stays. A verified one needs no further confirmation
        // and is deleted without a request.
        QTest::addRow("incomplete") << "incomplete"
                                    << "incomplete";
        QTest::addRow("verified") << "verified"
                                  << "<gone>";
    }
    void statusWithoutPost()
    {
        QFETCH(QString, status);
        const QString id = addLead(QStringLiteral("Ada"), 0, status);
        storage().loadLead(indexOf(id));
        sc.uploadSelectedLead();
        // Checked without waiting: the message has to be up when the call returns.
        QCOMPARE(sc.popup()->headline(), m.text(QStringLiteral("uploading")));
        // The message stays for about two seconds, then goes by itself.
        QVERIFY(QTest::qWaitFor([&] { return !sc.popup()->isShown(); }, 10000));
        QTEST(statusOf(id), "after");
        QCOMPARE(posts(QStringLiteral("get_lead.php")), 0);
    }

    void customerMode_failureWritesAndClosesLead()
    {
        const QString id = addLead();
        m.customerMode = true;
        // The visitor's last answer, not yet written.
        Xml::setChildText(field(m.currentLead, "f_name"), "value", QStringLiteral("Grace"));
        QVERIFY(server.setFault(QStringLiteral("get_lead.php"), QStringLiteral("http500")));
        sc.uploadSelectedLead();
        QVERIFY(waitEnd());
        // waitEnd() has ended through the closed popup here: customer mode shows the visitor no
        // error and closes the lead instead.
        QVERIFY(!sc.popup()->isShown());
        QVERIFY(m.currentLead.isNull());
        QCOMPARE(m.leadSelected(), -1);
        QCOMPARE(statusOf(id), Model::LEAD_STATUS_LOCAL);
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("ServiceController: uploadLeadError in customerMode, closing lead...")));
        const XmlElement onDisk = StorageController::readLeadFile(leadPath(id), nullptr);
        QCOMPARE(Xml::childText(field(onDisk, "f_name"), "value"), QStringLiteral("Grace"));
    }

    void noOpenLead_showsError()
    {
        addLead();
        // The lead stays in the list but is no longer selected, which is the case the upload has
        // to report.
        storage().closeSelectedLead();
        sc.uploadSelectedLead();
        QVERIFY(waitEnd());
        QVERIFY(sc.popup()->hasOkButton());
        QCOMPARE(sc.popup()->subline(), QStringLiteral("No lead selected."));
        QVERIFY(
            TestEnv::logText().contains(QStringLiteral("ServiceController: uploadLead: no lead selected")));
        QCOMPARE(posts(QStringLiteral("get_lead.php")), 0);
    }

    void leadDeletedDuringUpload_endsQuietly()
    {
        const QString id = addLead();
        QVERIFY(server.setFault(QStringLiteral("get_lead.php"), QStringLiteral("hang")));
        sc.uploadSelectedLead();
        // Waits until the server has the request, so that the lead disappears while an answer is
        // still outstanding.
        QVERIFY(QTest::qWaitFor([&] { return posts(QStringLiteral("get_lead.php")) == 1; }, 10000));
        // As the inactivity countdown of customer mode does.
        storage().deleteSelectedLead();
        QVERIFY(server.clearFault(QStringLiteral("get_lead.php")));
        QVERIFY(waitEnd());
        QVERIFY(!sc.popup()->isShown());
        QVERIFY(TestEnv::logText().contains(QStringLiteral("is no longer listed, upload ended")));
        QCOMPARE(posts(QStringLiteral("get_lead_detail_img.php")), 0);
    }

    void uploadAll_stopsAtMissingLeadFile()
    {
        // The four leads cover what uploadAll() meets in list order: a is sent and deleted, b is
        // passed over as incomplete, c stops the run because its file is missing, and d behind it
        // must stay untouched.
        const QString a = addLead(QStringLiteral("A"), 1);
        const QString b = addLead(QStringLiteral("B"), 0, Model::LEAD_STATUS_INCOMPLETE);
        const QString c = addLead(QStringLiteral("C"), 1);
        const QString d = addLead(QStringLiteral("D"), 1, Model::LEAD_STATUS_XML_VERIFIED);
        QFile::remove(leadPath(c));
        sc.uploadAll();
        QVERIFY(waitEnd());
        QCOMPARE(sc.popup()->subline(), QStringLiteral("Lead file not found."));
        QVERIFY(!sc.uploading);
        QCOMPARE(statusOf(a), QStringLiteral("<gone>"));
        QCOMPARE(statusOf(b), Model::LEAD_STATUS_INCOMPLETE);
        QCOMPARE(statusOf(c), Model::LEAD_STATUS_LOCAL);
        QCOMPARE(statusOf(d), Model::LEAD_STATUS_XML_VERIFIED);
        QVERIFY(QFile::exists(leadPath(d)));
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("ServiceController: uploadAll: the lead file cannot be opened, id: ") + c));

        // Without the broken lead the rest goes through; "xmlverified" leads send their files only.
        m.leads->removeAt(indexOf(c));
        const qint64 seq = server.lastSeq();
        sc.uploadAll();
        QVERIFY(waitEnd());
        QVERIFY2(!sc.popup()->isShown(), qPrintable(sc.popup()->subline()));
        // The entry left is b: d was already xmlverified, so it sent one image, no XML, and was
        // deleted.
        QCOMPARE(m.leads->size(), 1);
        QCOMPARE(statusOf(b), Model::LEAD_STATUS_INCOMPLETE);
        QCOMPARE(posts(QStringLiteral("get_lead.php"), seq), 0);
        QCOMPARE(posts(QStringLiteral("get_lead_detail_img.php"), seq), 1);
    }

    void uploadAll_withNothingToSendShowsNothing()
    {
        addLead(QStringLiteral("B"), 0, Model::LEAD_STATUS_INCOMPLETE);
        sc.uploadAll();
        // No wait is needed, because with nothing to send the run does not begin and no popup
        // opens.
        QVERIFY(!sc.popup()->isShown());
        QVERIFY(!sc.uploading);
        QCOMPARE(posts(QStringLiteral("get_lead.php")), 0);
    }
};

// Creates the QApplication before TestUpload is constructed, which its stage widget member
// requires.
QTEST_MAIN(TestUpload)
#include "tst_upload.moc"
