/*
 * Drives the storage controller against the shared Model and checks what survives saving,
 * forgetting and loading again. Both are process-wide singletons and the tests run in declaration
 * order, so later tests see what earlier ones left: the first needs an untouched model, the second
 * fills and saves it, and the next two build on that stored data. Secrets go into an in-memory
 * store that belongs to the test object. Log text is checked next to the model fields, so log
 * wording is part of what is fixed here. The lead file tests at the end leave the key store aside
 * and send single documents through write and read.
 */
#include "Model.h"
#include "controller/StorageController.h"
#include "platform/MemoryProtectedStorage.h"
#include "support/TestEnv.h"
#include "utils/Digest.h"

#include <QSignalSpy>
#include <QTest>

// The secrets member is handed to the controller by address in initTestCase(), so it has to stay
// in place while any test saves or loads.
class TestStorage : public QObject
{
    Q_OBJECT
    MemoryProtectedStorage secrets;

    static XmlElement xml(const char *text) { return XmlElement::parse(QByteArray(text)); }

private slots:
    void initTestCase()
    {
        // Runs before the first getInstance() call, so the singletons are first used in the
        // prepared environment.
        TestEnv::isolate();
        Model &m = Model::getInstance();
        // The texts come from a fixture and are set before init(). The tests below rely on its
        // entry "home", which reads "Home" in en-GB and "Start" in de-DE.
        m.setDefaultLocalizationSource(TestEnv::fixture(QStringLiteral("core-localization.xml")));
        m.init();
        StorageController::getInstance().setProtectedStorage(&secrets);
    }

    // Must stay the first test: it needs the untouched model of a fresh process.
    void firstStart_emptyStoreGivesDefaults()
    {
        Model &m = Model::getInstance();
        // The log checks at the end use contains(), so lines written during start-up must be gone
        // first.
        TestEnv::clearLog();
        // A spy counts signals from its construction on, so it has to exist before loadData().
        QSignalSpy selected(&m, &Model::leadSelectedChange);
        StorageController::getInstance().loadData();
        QVERIFY(m.sheets->isEmpty() && m.leads->isEmpty() && m.languages->isEmpty() && m.users->isEmpty());
        QCOMPARE(m.sheetSelected, 0);
        QCOMPARE(m.leadSelected(), 0);
        // The whole load gives exactly one notification, although there is no lead to select.
        QCOMPARE(selected.size(), 1);
        QCOMPARE(m.langSelected(), 0);
        QCOMPARE(m.userSelected, 0);
        QCOMPARE(m.leadCounter, 0);
        QVERIFY(!m.debug && !m.sendAPIData && !m.dbEnabled && !m.sendContentEnabled &&
                !m.customerModeEnabled && !m.multimediaMode && !m.dbReady);
        // Unlike the flags above, this one starts as true.
        QVERIFY(m.sendImages);
        // Ten is also what remains when the stored timers are unusable, see
        // storedTimersThatAreNoNumbers_leaveTenSeconds().
        QCOMPARE(m.customerModeTimer1, 10.0);
        QCOMPARE(m.customerModeTimer2, 10.0);
        QCOMPARE(m.lang, QStringLiteral("en-GB"));
        QCOMPARE(m.text(QStringLiteral("home")), QStringLiteral("Home"));
        QVERIFY(m.currentLead.isNull());
        QVERIFY(!m.hasOpenLead());
        // isNull() is stricter than isEmpty(): a string set to "" would fail here, so an empty
        // store must leave these unset.
        QVERIFY(m.password.isNull() && m.user.isNull() && m.customer.isNull() && m.uploadPass.isNull());
        QVERIFY(m.layout.isEmpty() && m.colors.isEmpty() && m.content.isEmpty());
        const QString log = TestEnv::logText();
        QVERIFY(
            log.contains(QStringLiteral("StorageController: loadData ERROR: no password digest is stored")));
        QVERIFY(log.contains(QStringLiteral("StorageController: loadLead: no lead found")));
        QVERIFY(log.contains(QStringLiteral("StorageController: loading done. customer: user: leads:0")));
    }

    // A round trip: fill the model with values that differ from its defaults, run the five saves,
    // set everything back, then reopen the store and load. A field that is not set back before the
    // load would pass its check without ever having been stored, so a new key needs a line in all
    // three places.
    void saveAndLoad_restoreEveryKey()
    {
        Model &m = Model::getInstance();
        StorageController &sc = StorageController::getInstance();
        m.sheets->setItems(
            {xml("<sheet><sheetName>A</sheetName></sheet>"), xml("<sheet><sheetName>B</sheetName></sheet>")});
        // German comes first so that index 0 selects a language other than the default en-GB.
        m.languages->setItems({xml(R"(<language lang="de-DE" name="Deutsch" lang_id="2"/>)"),
                               xml(R"(<language lang="en-GB" name="English" lang_id="1"/>)")});
        m.users->setItems({xml(R"(<user username="anna"/>)")});
        m.colors = xml("<colors><COLOR_A>#112233</COLOR_A></colors>");
        m.layout = xml("<layout><page><type>home</type></page></layout>");
        m.ocrLanguages = xml("<ocr><lang>deu</lang></ocr>");
        m.serverURL = QStringLiteral("https://customer.example");
        m.debug = true;
        m.sendAPIData = true;
        // The default is true, so false is the value that proves the flag was stored.
        m.sendImages = false;
        m.uploadPass = QStringLiteral("up");
        m.deletePass = QStringLiteral("del");
        m.deleteLeadPass = QStringLiteral("dl");
        m.dbEnabled = true;
        m.sendContentEnabled = true;
        m.customerModeEnabled = true;
        m.customerModePassword = QStringLiteral("cm");
        // The fraction would be lost if the timer passed through an integer on its way.
        m.customerModeTimer1 = 30.5;
        m.customerModeTimer2 = 5;
        m.multimediaMode = true;
        m.content = xml("<contents><file md5hash=\"h\">x</file></contents>");
        m.fileList = xml("<fileList><f md5hash=\"h1\"/><f md5hash=\"h2\"/></fileList>");
        // The key is the md5hash of the file in m.content. The third value, the file address, is
        // what getFileURL() must return for "h" after the load.
        m.localFiles.insert(QStringLiteral("h"),
                            LocalFileRecord{QStringLiteral("/c/x.pdf"), QStringLiteral("/c/x.pdf"),
                                            QStringLiteral("file:///c/x.pdf"), QStringLiteral("logo"),
                                            QStringLiteral("true")});
        m.localDBTables = {DBTableReference{QStringLiteral("t"), 3, 100, 12}};
        m.user = QStringLiteral("anna");
        m.customer = QStringLiteral("acme");
        // A SHA-256 digest has 32 bytes, which makes 64 hex characters; the log line checked below
        // must name that length.
        m.password = Digest::sha256HexUtf8(QStringLiteral("pw"));
        // Valid because two sheets were set above, and different from the default 0.
        m.sheetSelected = 1;
        m.setLang(0, false);
        m.userSelected = 0;
        m.leadCounter = 9;
        m.lastUpdate = QStringLiteral("01/02/2025 10:00");
        m.dbReady = true;
        // Each save is checked by itself, so a failure names the part that was not written.
        QVERIFY(sc.saveConfig());
        QVERIFY(sc.saveContent());
        QVERIFY(sc.saveDB());
        QVERIFY(sc.saveLogin());
        QVERIFY(sc.saveStatus());
        // The store holds the language code under this key, not the list index 0.
        QCOMPARE(sc.store().value(QStringLiteral("lang")).toString(), QStringLiteral("de-DE"));

        // Everything forgotten, as after a restart.
        m.sheets->clear();
        m.languages->clear();
        m.users->clear();
        m.colors = m.layout = m.ocrLanguages = m.content = m.fileList = XmlElement();
        m.serverURL = m.uploadPass = m.deletePass = m.deleteLeadPass = m.customerModePassword = QString();
        m.user = m.customer = m.password = m.lastUpdate = QString();
        m.debug = m.sendAPIData = m.dbEnabled = m.sendContentEnabled = m.customerModeEnabled =
            m.multimediaMode = false;
        m.dbReady = false;
        m.sendImages = true;
        m.customerModeTimer1 = m.customerModeTimer2 = 10;
        m.localFiles.clear();
        m.localDBTables.clear();
        m.sheetSelected = m.userSelected = m.leadCounter = 0;
        // -1 stands for no selection, as the language list is empty now. It differs from the
        // expected 0, so the load has to select the language itself.
        m.setLang(-1, false);
        // The load has to start from a freshly opened store, as it would in a new process.
        sc.reopenStore();
        TestEnv::clearLog();
        sc.loadData();

        QCOMPARE(m.sheets->size(), 2);
        QCOMPARE(Xml::childText(m.sheets->at(1).node(), "sheetName"), QStringLiteral("B"));
        QCOMPARE(m.sheetSelected, 1);
        QCOMPARE(m.languages->size(), 2);
        QCOMPARE(m.langSelected(), 0);
        QCOMPARE(m.lang, QStringLiteral("de-DE"));
        // The German text shows that the load switched the texts too and did not just set m.lang.
        QCOMPARE(m.text(QStringLiteral("home")), QStringLiteral("Start"));
        QCOMPARE(Xml::attr(m.users->at(0).node(), "username"), QStringLiteral("anna"));
        QCOMPARE(Xml::childText(m.colors.node(), "COLOR_A"), QStringLiteral("#112233"));
        QVERIFY(!m.layout.isEmpty());
        QCOMPARE(Xml::childText(m.ocrLanguages.node(), "lang"), QStringLiteral("deu"));
        QCOMPARE(m.serverURL, QStringLiteral("https://customer.example"));
        QVERIFY(m.debug && m.sendAPIData && !m.sendImages && m.dbEnabled && m.sendContentEnabled &&
                m.customerModeEnabled && m.multimediaMode && m.dbReady);
        QCOMPARE(m.uploadPass, QStringLiteral("up"));
        QCOMPARE(m.deletePass, QStringLiteral("del"));
        QCOMPARE(m.deleteLeadPass, QStringLiteral("dl"));
        QCOMPARE(m.customerModePassword, QStringLiteral("cm"));
        QCOMPARE(m.customerModeTimer1, 30.5);
        QCOMPARE(m.customerModeTimer2, 5.0);
        QCOMPARE(Xml::attr(m.content.node().child("file"), "md5hash"), QStringLiteral("h"));
        QCOMPARE(m.fileList.node().select_nodes("*").size(), size_t(2));
        QCOMPARE(m.localFiles.value(QStringLiteral("h")).asset_name, QStringLiteral("logo"));
        QCOMPARE(m.getFileURL(QStringLiteral("h")), QStringLiteral("file:///c/x.pdf"));
        // The outer parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(m.localDBTables,
                 (QList<DBTableReference>{DBTableReference{QStringLiteral("t"), 3, 100, 12}}));
        QCOMPARE(m.user, QStringLiteral("anna"));
        QCOMPARE(m.customer, QStringLiteral("acme"));
        QCOMPARE(m.password, Digest::sha256HexUtf8(QStringLiteral("pw")));
        QCOMPARE(m.leadCounter, 9);
        QCOMPARE(m.lastUpdate, QStringLiteral("01/02/2025 10:00"));
        // The closing newline fixes the length at 64; without it, 640 would match as well.
        QVERIFY(TestEnv::logText().contains(QStringLiteral(
            "StorageController: loadData  so.data.leads:object so.data.user:anna so.data.customer:acme "
            "so.data.password.length:64\n")));
        // The plain store holds no secret.
        QString plain;
        // The store may consist of several files, so their contents are joined and searched
        // together.
        for (const QString &file : sc.store().filePaths())
            plain += TestEnv::readFile(file);
        // The quotes matter, as a bare del would also be found inside a longer word such as a key
        // name. The digest is long enough to be searched for without them.
        QVERIFY(!plain.contains(QStringLiteral("\"del\"")) && !plain.contains(m.password));
    }

    // QVariant would turn the string "30" into 30 and true into 1. Finding 10 in both fields shows
    // that the load goes by the stored type and not by whether a conversion succeeds.
    void storedTimersThatAreNoNumbers_leaveTenSeconds()
    {
        Model &m = Model::getInstance();
        StorageController &sc = StorageController::getInstance();
        sc.store().setValue(QStringLiteral("customerModeTimer1"), QStringLiteral("30"));
        sc.store().setValue(QStringLiteral("customerModeTimer2"), true);
        sc.store().setValue(QStringLiteral("leads"), QVariantList());
        // The changed values have to be written out before reopenStore() below, or the load could
        // miss them.
        QVERIFY(sc.store().flush());
        // The previous test left 30.5 and 5 here, which would hide whether the bad values were
        // skipped.
        m.customerModeTimer1 = m.customerModeTimer2 = 10;
        ListCollection<LeadReference> *own = m.leads;
        sc.reopenStore();
        sc.loadData();
        QCOMPARE(m.customerModeTimer1, 10.0);
        QCOMPARE(m.customerModeTimer2, 10.0);
        // Compares pointers: loading an empty list must keep the same collection object, because
        // code that holds the pointer would otherwise watch the wrong one.
        QCOMPARE(m.leads, own);
        QVERIFY(TestEnv::logText().contains(QStringLiteral("so.data.leads:object")));
    }

    // The names anna and acme are still in the model from saveAndLoad_restoreEveryKey(), so this
    // test has to run after it. The tab and the newline in the patterns fix both ends of the
    // message.
    void saveStatus_logsCountUserAndCustomer()
    {
        TestEnv::clearLog();
        StorageController::getInstance().saveStatus();
        const QString log = TestEnv::logText();
        QVERIFY(
            log.contains(QStringLiteral("\tStorageController: saveStatus  model.leads.data:object length:0 "
                                        "model.user:anna model.customer:acme\n")));
        QVERIFY(log.contains(QStringLiteral("\tStorageController: saveStatus end\n")));
    }

    // U+FEFF is a character of the text; only UTF-8 decoders that look for a file's byte-order mark drop it.
    void leadFile_textStartingWithByteOrderMarkReadsBackWhole_data()
    {
        QTest::addColumn<QString>("text");
        const QChar mark(0xFEFF);
        QTest::newRow("mark, then text") << QString(mark) + QStringLiteral("Lead 1");
        // Dropping the mark would leave an empty text here.
        QTest::newRow("mark alone") << QString(mark);
        // Two marks reveal a reader that drops just the first one.
        QTest::newRow("two marks") << QString(2, mark) + QStringLiteral("x");
        QTest::newRow("mark inside") << QStringLiteral("a") + mark + QStringLiteral("b");
        QTest::newRow("plain text") << QStringLiteral("Lead 1");
    }
    void leadFile_textStartingWithByteOrderMarkReadsBackWhole()
    {
        QFETCH(QString, text);
        StorageController &sc = StorageController::getInstance();
        XmlElement doc = XmlElement::create(QStringLiteral("lead"));
        Xml::setChildText(doc.node(), "name", text);
        // The same text also goes into an attribute, since attribute values and element text are
        // separate places in the file.
        doc.node().append_attribute("title").set_value(Xml::u8(text).c_str());
        // Checked before anything is written, so a later mismatch must come from the file round
        // trip.
        QCOMPARE(Xml::childText(doc.node(), "name"), text);

        const QString path = TestEnv::home() + QStringLiteral("/bom-lead.xml");
        QString error;
        QVERIFY2(sc.writeLeadFile(path, doc, &error), qPrintable(error));
        const XmlElement back = StorageController::readLeadFile(path, &error);
        QVERIFY2(!back.isNull(), qPrintable(error));
        QCOMPARE(Xml::childText(back.node(), "name"), text);
        QCOMPARE(Xml::attr(back.node(), "title"), text);
        // Saved again, the file does not change.
        QVERIFY2(sc.writeLeadFile(path, back, &error), qPrintable(error));
        // Compared with the first document and not with the one read back, so a loss in either of
        // the two passes shows.
        QCOMPARE(StorageController::readLeadFile(path, &error).toUtf8(), doc.toUtf8());
    }

    // A reference to a surrogate has no UTF-8 form; the lead must still be written as it reads.
    void leadFile_surrogateReferenceSavesAsItReads_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("in an attribute") << QByteArray("<lead title=\"a&#xD800;b\"><name>x</name></lead>");
        QTest::newRow("in a text") << QByteArray("<lead><name>a&#xDFFF;b</name></lead>");
        // A high surrogate followed by a low one would form a pair. This order cannot, so both
        // stay unpaired.
        QTest::newRow("low then high, attribute and text")
            << QByteArray("<lead title=\"&#xDC00;&#xD800;\"><name>&#xDC00;&#xD800;</name></lead>");
        // The control row: these references stand for A, é and €, which all have a UTF-8 form.
        QTest::newRow("a plain reference")
            << QByteArray("<lead title=\"&#x41;&#xE9;\"><name>&#x20AC;</name></lead>");
    }
    // What a surrogate reference turns into is left open. The test asks that the opened lead is
    // valid UTF-8 and that writing and reading it again changes nothing.
    void leadFile_surrogateReferenceSavesAsItReads()
    {
        QFETCH(QByteArray, file);
        StorageController &sc = StorageController::getInstance();
        const QString path = TestEnv::home() + QStringLiteral("/reference-lead.xml");
        // Written as raw bytes, past writeLeadFile(), so that the reader meets the references
        // themselves.
        TestEnv::writeFile(path, file);
        QString error;
        const XmlElement opened = StorageController::readLeadFile(path, &error);
        QVERIFY2(!opened.isNull(), qPrintable(error));
        QVERIFY(opened.toUtf8().isValidUtf8());

        QVERIFY2(sc.writeLeadFile(path, opened, &error), qPrintable(error));
        const XmlElement back = StorageController::readLeadFile(path, &error);
        QVERIFY2(!back.isNull(), qPrintable(error));
        QCOMPARE(back.toUtf8(), opened.toUtf8());
        QCOMPARE(Xml::attr(back.node(), "title"), Xml::attr(opened.node(), "title"));
        QCOMPARE(Xml::childText(back.node(), "name"), Xml::childText(opened.node(), "name"));
    }
};

QTEST_MAIN(TestStorage)
#include "tst_storage.moc"
