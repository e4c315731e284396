/*
 * Drives the storage controller through creating, saving, loading, deleting and restoring leads,
 * and checks the results in the shared model, in the lead files on disk and in the log text. Model
 * and controller are singletons, so state would leak from one test into the next: init() resets it
 * before a test, and cleanup() disarms the simulated write failure afterwards. A new lead is made
 * from the selected template, appended to the list and selected, which is why tests address leads
 * by index in order of creation. A restart is imitated by emptying the model's list, reopening the
 * store and calling loadData(); the open document is emptied beforehand as well.
 */
#include "Model.h"
#include "controller/StorageController.h"
#include "platform/AtomicFile.h"
#include "support/AppState.h"
#include "support/TestEnv.h"
#include "utils/DateUtil.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace {
// The smallest useful template. Its name element already has an attribute, so a test can tell
// whether the element was edited or replaced. It has no overview list, no card and no mandatory
// field, so leads made from it have empty overview lines and an empty preview.
const char *PLAIN_SHEET = R"(<sheet>
  <sheetName>Fair</sheetName>
  <name old="1">Template name</name>
  <cat><page><group><col>
    <field><id>f1</id><type>TextInput</type><value>x</value></field>
  </col></group></page></cat>
</sheet>)";
} // namespace

// Qt Test runs the private slots in order of declaration; a slot ending in _data supplies the rows
// for the slot of the same name without that ending.
class TestLeads : public QObject
{
    Q_OBJECT

    static Model &model() { return Model::getInstance(); }
    static StorageController &storage() { return StorageController::getInstance(); }

    // Replaces the whole template list with one entry and selects it, so the next createNewLead()
    // uses it. Leads made earlier stay as they are, which lets a test change the template between
    // two leads.
    static void useSheet(const QString &text)
    {
        model().sheets->setItems({XmlElement::parse(text)});
        model().sheetSelected = 0;
    }
    // Takes the path from the stored reference instead of building it from the id, so the checks
    // follow what the controller really recorded. The index must exist in the list; it is not
    // checked here.
    static QString leadPath(int index)
    {
        return StorageController::leadFilePath(model().leads->at(index).fileURL);
    }
    // Keeps document order, so a comparison with the result checks the sequence of the elements as
    // well as their presence.
    static QStringList rootChildNames(const XmlElement &doc)
    {
        QStringList names;
        for (pugi::xml_node n = doc.node().first_child(); n; n = n.next_sibling())
            names.append(Xml::qs(n.name()));
        return names;
    }

private slots:
    void initTestCase()
    {
        // Isolation comes before the first use of the model here, so init() and initFolders()
        // already run in the test environment.
        TestEnv::isolate();
        model().setDefaultLocalizationSource(TestEnv::fixture(QStringLiteral("core-localization.xml")));
        model().init();
        // Set after init(), so that nothing done there can replace the value the header test
        // compares with.
        model().appVersion = QStringLiteral("2.0.0");
        model().initFolders();
    }
    void init()
    {
        // When a check fails in init(), Qt Test skips the test function, so no test runs on state
        // that was not reset.
        QVERIFY(AppState::reset());
        // A restart in a test reads the users back from the store.
        model().users->setItems({XmlElement::parse(QByteArray(R"(<user username="anna"/>)"))});
        // Differs on purpose from the username "anna" in the user list: a lead's editor element
        // takes the username and its user element takes this login.
        model().user = QStringLiteral("anna.login");
        model().customer = QStringLiteral("acme");
        model().setLeadSelected(-1); // no lead open
        useSheet(QString::fromUtf8(PLAIN_SHEET));
    }
    // Runs even when a failed check left a test early, between arming and disarming the write
    // failure. Without it the writes of the following tests would fail too. The value -1 switches
    // the limit off.
    void cleanup() { AtomicFile::setFailAfterBytesForTests(-1); }

    void create_setsHeaderInPlaceAndAppendsTheRest()
    {
        // Read beforehand because the lead's number is relative to it: with a counter of 0 the new
        // lead is called "Lead 1".
        const int counter = model().leadCounter;
        storage().createNewLead();
        QCOMPARE(model().leads->size(), 1);
        QCOMPARE(model().leadSelected(), 0);
        QVERIFY(model().hasOpenLead());
        const XmlElement lead = model().currentLead;
        // The first three elements are the template's own and keep their places; the other header
        // elements follow behind them in this fixed order.
        QCOMPARE(rootChildNames(lead),
                 (QStringList{"sheetName", "name", "cat", "createdShort", "created", "id", "device_id", "os",
                              "runtime", "appVersion", "editor", "user", "customer"}));
        const pugi::xml_node root = lead.node();
        QCOMPARE(Xml::childText(root, "name"), QStringLiteral("Lead %1").arg(counter + 1));
        // The attribute survives only if the text of the existing name element was changed and the
        // element itself was kept.
        QCOMPARE(Xml::attr(root.child("name"), "old"), QStringLiteral("1"));
        QCOMPARE(Xml::childText(root, "editor"), QStringLiteral("anna"));
        QCOMPARE(Xml::childText(root, "user"), QStringLiteral("anna.login"));
        QCOMPARE(Xml::childText(root, "customer"), QStringLiteral("acme"));
        QCOMPARE(Xml::childText(root, "appVersion"), QStringLiteral("2.0.0"));
        QCOMPARE(Xml::childText(root, "device_id"), model().deviceId);
        QVERIFY(!model().deviceId.isEmpty());
        QVERIFY(Xml::childText(root, "runtime").startsWith(QStringLiteral("Qt ")));
        const QString id = Xml::childText(root, "id");
        const QString created = Xml::childText(root, "created");
        QVERIFY(created.endsWith(QStringLiteral("-00:00")));
        // The id counts milliseconds and the date has whole seconds, so the id is cut by integer
        // division: 1700000000999 / 1000 gives 1700000000, the second that the date must name.
        // Both therefore have to come from the same moment.
        QCOMPARE(DateUtil::parseW3CDTF(created).toSecsSinceEpoch(), id.toLongLong() / 1000);

        // The reference in the list repeats header values of the document; the two must agree
        // right after creation.
        const LeadReference ref = model().leads->at(0);
        QCOMPARE(ref.id, id);
        QCOMPARE(ref.name, Xml::childText(root, "name"));
        QCOMPARE(ref.created, created);
        QCOMPARE(ref.createdShort, Xml::childText(root, "createdShort"));
        QCOMPARE(ref.status, Model::LEAD_STATUS_LOCAL);
        QCOMPARE(QFileInfo(leadPath(0)).fileName(), id + QStringLiteral(".xml"));
        QCOMPARE(QFileInfo(leadPath(0)).absolutePath(), model().leadDirectory);
        // The file: UTF-8 text without declaration, two blanks per level.
        const QString file = TestEnv::readFile(leadPath(0));
        QVERIFY(file.startsWith(QStringLiteral("<sheet>\n  <sheetName>Fair</sheetName>\n")));
        // The number is filled in first and takes %1. The second arg() call then replaces %2 to %4
        // in one pass, so a percent sign inside one of those values is not taken for a
        // placeholder.
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("StorageController: createNewLead name:Lead %1 from:Fair created:%2 id:%3 "
                           "deviceID:%4 status:local\n")
                .arg(counter + 1)
                .arg(created, id, model().deviceId)));
        // The store holds the new reference.
        QCOMPARE(
            SettingsStore::records<LeadReference>(storage().store().value(QStringLiteral("leads"))).size(),
            1);
    }

    // Only the exact word "standard" makes a field mandatory for the status; another word or an
    // empty element leaves the new lead local.
    void create_statusIncompleteOnlyForStandardMandatory_data()
    {
        QTest::addColumn<QString>("mandatory");
        QTest::addColumn<QString>("status");
        QTest::newRow("standard") << "standard"
                                  << "incomplete";
        QTest::newRow("other") << "group"
                               << "local";
        QTest::newRow("empty") << ""
                               << "local";
    }
    void create_statusIncompleteOnlyForStandardMandatory()
    {
        QFETCH(QString, mandatory);
        QFETCH(QString, status);
        // Field b has neither a type nor a value, so the expected status depends on the text of
        // its mandatory element alone.
        useSheet(QStringLiteral("<sheet><cat><page><field><id>a</id><type>TextInput</type></field>"
                                "<field><id>b</id><mandatory>%1</mandatory></field></page></cat></sheet>")
                     .arg(mandatory));
        storage().createNewLead();
        QCOMPARE(model().leads->at(0).status, status);
    }

    void overviewLines_joinFieldValuesWithBlanks()
    {
        useSheet(QStringLiteral(R"(<sheet>
          <overview_list>
            <overview_thumb><id>p</id></overview_thumb>
            <overview_description>
              <line1><id>a</id><id>b</id><id>c</id><id>nosuch</id></line1>
              <line2><id>b</id><id>c</id></line2>
            </overview_description>
          </overview_list>
          <cat><page>
            <field><id>a</id><value>Anna</value></field>
            <field><id>b</id><value></value></field>
            <field><id>c</id><value>Acme</value></field>
            <field><id>p</id><type>foto</type><thumbURL>file:///img/t.jpg</thumbURL></field>
          </page></cat></sheet>)"));
        storage().createNewLead();
        // This is a copy, so it does not follow later saves; the check after the save reads the
        // list again.
        LeadReference ref = model().leads->at(0);
        QCOMPARE(ref.overviewLine1, QStringLiteral("Anna  Acme"));
        QCOMPARE(ref.overviewLine2, QStringLiteral("Acme"));
        // The preview comes from the thumbURL of the field that overview_thumb names.
        QCOMPARE(ref.previewURL, QStringLiteral("file:///img/t.jpg"));
        // Lines follow the answers on the next write.
        Xml::setChildText(Xml::findDescendant(model().currentLead.node(), "field", "id", QStringLiteral("b")),
                          "value", QStringLiteral("B"));
        QVERIFY(storage().saveCurrentLead());
        QCOMPARE(model().leads->at(0).overviewLine1, QStringLiteral("Anna B Acme"));
        QVERIFY(TestEnv::readFile(leadPath(0)).contains(QStringLiteral("<value>B</value>")));
    }

    void leadFile_textsLoseWhiteSpaceAtTheirEnds()
    {
        storage().createNewLead();
        QCOMPARE(model().leads->size(), 1);
        // A pugixml node is a handle into the live document, so reading it again after the save
        // shows whether saving changed the document in memory.
        const pugi::xml_node value =
            Xml::findDescendant(model().currentLead.node(), "field", "id", "f1").child("value");
        Xml::setText(value, QStringLiteral(" M\u00fcller \n"));
        QVERIFY(storage().saveCurrentLead());
        const QByteArray file = TestEnv::readFile(leadPath(0)).toUtf8();
        // The letter u with umlaut is the two bytes c3 bc in UTF-8. The escape \xbc ends before
        // the l, because l is no hexadecimal digit.
        QVERIFY2(file.contains("<value>M\xc3\xbcller</value>"), file.constData());
        // What was posted and digested is what the file holds.
        QCOMPARE(model().currentLead.toUtf8(), file);
        // Trimming happens on the way out only: the open document keeps the blanks and the line
        // break that the file lacks.
        QCOMPARE(Xml::text(value), QStringLiteral(" M\u00fcller \n"));
    }

    void preview_fromFirstCardWithoutOverviewList()
    {
        storage().createNewLead();
        // The template has neither an overview list nor a card, and the result is an empty string
        // for the preview and for both lines.
        QCOMPARE(model().leads->at(0).previewURL, QStringLiteral(""));
        QCOMPARE(model().leads->at(0).overviewLine1, QStringLiteral(""));
        QCOMPARE(model().leads->at(0).overviewLine2, QStringLiteral(""));

        // Two cards with different pictures show that the first one in document order supplies the
        // preview.
        useSheet(
            QStringLiteral("<sheet><field><type>card</type><thumbURL>file:///c.jpg</thumbURL></field>"
                           "<field><type>card</type><thumbURL>file:///d.jpg</thumbURL></field></sheet>"));
        storage().createNewLead();
        QCOMPARE(model().leads->at(1).previewURL, QStringLiteral("file:///c.jpg"));
    }

    void delete_passesOverMissingAndForeignPictures()
    {
        const QString images = model().imageDirectory;
        TestEnv::writeFile(images + QStringLiteral("/1.jpg"), "jpg");
        TestEnv::writeFile(images + QStringLiteral("/2.png"), "png");
        const QString outside = TestEnv::home() + QStringLiteral("/outside.png");
        TestEnv::writeFile(outside, "keep me");
        TestEnv::writeFile(images + QStringLiteral("/text.jpg"), "not a picture field");
        // The picture fields cover an existing file with a missing thumb, a name that climbs out
        // of the image folder, an absolute path, and a missing picture whose thumb exists. The
        // last one shows that a missing file does not end the deletion early. The TextInput field
        // names a file that exists, but its type holds no picture, so that file has to stay.
        useSheet(QStringLiteral(R"(<sheet><cat><page>
            <field><type>foto</type><imageFileName>1.jpg</imageFileName><thumbFileName>gone.jpg</thumbFileName></field>
            <field><type>sketch</type><imageFileName>../outside.png</imageFileName></field>
            <field><type>Signature</type><imageFileName>%1</imageFileName></field>
            <field><type>card</type><imageFileName>missing.jpg</imageFileName><thumbFileName>2.png</thumbFileName></field>
            <field><type>TextInput</type><imageFileName>text.jpg</imageFileName></field>
          </page></cat></sheet>)")
                     .arg(outside));
        // Both leads come from the same template. The second is selected as the newest, so it is
        // the one deleted, and the first must keep its file and its reference.
        storage().createNewLead();
        storage().createNewLead();
        const QString first = leadPath(0);
        const QString second = leadPath(1);
        const LeadReference kept = model().leads->at(0);
        QCOMPARE(model().leadSelected(), 1);
        // A spy records only signals sent after its construction, so it has to exist before the
        // deletion.
        QSignalSpy stops(&storage(), &StorageController::inactivityTimerStopRequested);
        model().customerMode = true;
        storage().deleteSelectedLead();
        model().customerMode = false;
        QCOMPARE(stops.size(), 1);
        QVERIFY(!QFile::exists(images + QStringLiteral("/1.jpg")));
        QVERIFY(!QFile::exists(images + QStringLiteral("/2.png")));
        QVERIFY(QFile::exists(outside));
        QVERIFY(QFile::exists(images + QStringLiteral("/text.jpg")));
        QVERIFY(!QFile::exists(second));
        QVERIFY(QFile::exists(first));
        QCOMPARE(model().leads->size(), 1);
        QCOMPARE(model().leads->at(0), kept);
        // Deleting leaves nothing selected; the selection does not move on to the remaining lead.
        QCOMPARE(model().leadSelected(), -1);
        QVERIFY(model().currentLead.isNull());
        QVERIFY(TestEnv::logText().contains(QStringLiteral("StorageController: DELETE LEAD name:")));
        QCOMPARE(
            SettingsStore::records<LeadReference>(storage().store().value(QStringLiteral("leads"))).size(),
            1);
    }

    void unparsableLead_opensNothingAndIsNeverOverwritten()
    {
        storage().createNewLead();
        storage().createNewLead();
        const QString broken = leadPath(0);
        // Lead 0 gets damaged while lead 1 is the open one, so the load below has to close a
        // healthy lead.
        TestEnv::writeFile(broken, "<sheet><unclosed>");
        // The failed load closes the lead that was open before, so that no document stays paired
        // with the wrong reference.
        storage().loadLead(0);
        QVERIFY(model().currentLead.isNull());
        QCOMPARE(model().leadSelected(), -1);
        QVERIFY(!model().hasOpenLead());
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("StorageController: loadLead ERROR: file parse error: ")));
        QVERIFY(storage().isKeptUnparsable(broken));
        // Nothing written later touches it, not even with the reference selected and a document open.
        storage().saveStatus();
        // Sets up by hand the state in which a save would normally succeed: a selected reference
        // and a document. Only the controller's memory of the unparsable path can still refuse the
        // write.
        model().setLeadSelected(0);
        model().currentLead = XmlElement::parse(QByteArray("<sheet/>"));
        QVERIFY(!storage().saveCurrentLead());
        QCOMPARE(TestEnv::readFile(broken), QStringLiteral("<sheet><unclosed>"));
        // The other lead still opens.
        storage().loadLead(1);
        // The refusal belongs to the one damaged path and does not block other leads.
        QCOMPARE(model().leadSelected(), 1);
        QVERIFY(!model().currentLead.isNull());
    }

    // Two kinds of failure are told apart. A valid index whose file is gone closes the open lead;
    // an index outside the list changes nothing.
    void loadLead_missingFileClosesTheLead()
    {
        storage().createNewLead();
        storage().createNewLead();
        QFile::remove(leadPath(0));
        storage().loadLead(0);
        QVERIFY(model().currentLead.isNull());
        QCOMPARE(model().leadSelected(), -1);
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("StorageController: loadLead ERROR: file not found error\n")));

        storage().loadLead(1);
        QCOMPARE(model().leadSelected(), 1);
        // The list has two entries, so 5 lies behind its end and -1 before its start. In both
        // cases lead 1 stays selected and its document stays open.
        storage().loadLead(5);
        QVERIFY(TestEnv::logText().contains(QStringLiteral("StorageController: loadLead: no lead found\n")));
        QCOMPARE(model().leadSelected(), 1);
        storage().loadLead(-1);
        QCOMPARE(model().leadSelected(), 1);
        QVERIFY(!model().currentLead.isNull());
    }

    void ids_areUniqueWhenFilesOrReferencesExist()
    {
        // Ids come from the clock in milliseconds, so files are laid down for the next 300 of
        // them, from now to now + 299. A lead created in that span meets a taken name and has to
        // move to a free id.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        QSet<QString> taken;
        for (qint64 id = now; id < now + 300; ++id) {
            TestEnv::writeFile(model().leadDirectory + QStringLiteral("/%1.xml").arg(id), "<old/>");
            taken.insert(QString::number(id));
        }
        QSet<QString> ids;
        // Five leads in quick succession may fall into the same millisecond. Position i holds the
        // lead just made because the list starts empty and new leads are appended. A repeated id
        // would shrink the set below 5.
        for (int i = 0; i < 5; ++i) {
            storage().createNewLead();
            ids.insert(model().leads->at(i).id);
        }
        QCOMPARE(ids.size(), 5);
        for (const QString &id : ids)
            QVERIFY(!taken.contains(id));
        // The file that was there first still has its old content, so no new lead was written over
        // it.
        QCOMPARE(TestEnv::readFile(model().leadDirectory + QStringLiteral("/%1.xml").arg(now)),
                 QStringLiteral("<old/>"));
    }

    void failedWrite_addsNoLeadAndKeepsSelection()
    {
        storage().createNewLead();
        const QString firstFile = TestEnv::readFile(leadPath(0));
        const int counter = model().leadCounter;
        // The number of files is compared after the failure, so a half-written file left in the
        // folder would be noticed.
        const int files = QDir(model().leadDirectory).entryList(QDir::Files).size();
        // Selected but not open, so the new lead's own file is the first write that fails.
        model().currentLead = XmlElement();
        // Ten bytes are far fewer than a lead takes, so the write breaks off partway, as on a full
        // disk.
        AtomicFile::setFailAfterBytesForTests(10);
        storage().createNewLead();
        AtomicFile::setFailAfterBytesForTests(-1);
        QCOMPARE(model().leads->size(), 1);
        QCOMPARE(model().leadSelected(), 0);
        // The counter has moved on although no lead was added, so the number of the failed lead is
        // skipped: after "Lead 1" and a failure the next one is "Lead 3".
        QCOMPARE(model().leadCounter, counter + 1);
        QCOMPARE(QDir(model().leadDirectory).entryList(QDir::Files).size(), files);
        QVERIFY(TestEnv::logText().contains(QStringLiteral(
            "StorageController: createNewLead ERROR: cannot write the lead file: No space left on device")));

        // A failed save of the open lead leaves its previous file intact.
        QVERIFY(storage().loadLead(0));
        // Changes only the document in memory. If the failed save reached the real file, the
        // comparison with the content read at the start would show it.
        Xml::setChildText(model().currentLead.node(), "sheetName", QStringLiteral("changed"));
        AtomicFile::setFailAfterBytesForTests(10);
        QVERIFY(!storage().saveCurrentLead());
        AtomicFile::setFailAfterBytesForTests(-1);
        QCOMPARE(TestEnv::readFile(leadPath(0)), firstFile);
    }

    void create_failsWithoutUserOrTemplate()
    {
        // The list holds one user, so 3 is outside it.
        model().userSelected = 3;
        storage().createNewLead();
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("StorageController: createNewLead ERROR: no user at userSelected 3")));
        // The user is made valid again, so the second failure can only come from the missing
        // template.
        model().userSelected = 0;
        model().sheetSelected = -1;
        storage().createNewLead();
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("StorageController: createNewLead ERROR: no template at sheetSelected -1")));
        QVERIFY(model().leads->isEmpty());
    }

    void signals_testModeAndInactivityTimer()
    {
        // The three spies are set up before the first action and count over the whole test, so the
        // expected numbers are totals.
        QSignalSpy warnings(&storage(), &StorageController::testModeWarningRequested);
        QSignalSpy starts(&storage(), &StorageController::inactivityTimerStartRequested);
        QSignalSpy stops(&storage(), &StorageController::inactivityTimerStopRequested);
        useSheet(QStringLiteral("<sheet><sheet_test_status>true</sheet_test_status></sheet>"));
        storage().createNewLead();
        QCOMPARE(warnings.size(), 1);
        // Outside customer mode, creating a lead does not ask for the inactivity timer.
        QCOMPARE(starts.size(), 0);
        model().customerMode = true;
        model().userSelected = 9; // fails, the timer starts all the same
        storage().createNewLead();
        QCOMPARE(starts.size(), 1);
        // The lead from the first, successful creation is still open here, because the failed one
        // did not replace it.
        storage().closeSelectedLead();
        QCOMPARE(stops.size(), 1);
        QVERIFY(model().currentLead.isNull());
        QCOMPARE(model().leadSelected(), -1);
    }

    void saveCurrentLead_withoutReferenceLogsOnly()
    {
        model().currentLead = XmlElement::parse(QByteArray("<sheet/>"));
        // The list is empty after the reset, so index 4 has no reference and the document has no
        // file to go to.
        model().setLeadSelected(4);
        QVERIFY(!storage().saveCurrentLead());
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("StorageController: saveCurrentLead ERROR: reference error\n")));
    }

    // A tampered store names a lead file outside the lead folder: that reference goes, with a log line, and
    // the file is neither read nor written.
    void storedReference_outsideTheLeadFolderIsDropped_data()
    {
        QTest::addColumn<QString>("path");
        // Qt Test calls a data slot before init(), so the folder must already have been set by
        // initTestCase().
        const QString leads = model().leadDirectory;
        QTest::newRow("elsewhere") << QDir(TestEnv::home()).filePath(QStringLiteral("elsewhere/1.xml"));
        QTest::newRow("dot-dot") << leads + QStringLiteral("/../2.xml");
        // Climbing out and naming a folder "leads" again does not help: such a path is dropped
        // too.
        QTest::newRow("dot-dot-back-in") << leads + QStringLiteral("/../leads/3.xml");
        // A lead file has to lie directly in the lead folder, so a sub-folder is already outside.
        QTest::newRow("sub-folder") << leads + QStringLiteral("/sub/4.xml");
        QTest::newRow("backslash-in-name") << leads + QStringLiteral("/sub\\5.xml");
        // This path ends at a folder and not at a file, so the test neither writes nor reads a
        // file for this row.
        QTest::newRow("folder-itself") << leads + QStringLiteral("/..");
    }
    void storedReference_outsideTheLeadFolderIsDropped()
    {
        QFETCH(QString, path);
        const QByteArray foreign("<lead><id>foreign</id></lead>");
        if (!path.endsWith(QStringLiteral("/..")))
            TestEnv::writeFile(path, foreign);
        storage().createNewLead();
        QVERIFY2(model().leads->size() == 1, qPrintable(TestEnv::logText()));
        const LeadReference good = model().leads->at(0);
        // Copied from the good reference and changed only in id and path, so its other values
        // cannot be the reason for dropping it.
        LeadReference bad = good;
        bad.id = QStringLiteral("foreign");
        bad.fileURL = StorageController::leadFileURL(path);
        // The foreign reference stands first and is selected, which tests the drop and the loss of
        // the selection together.
        model().leads->setItems({bad, good});
        model().setLeadSelected(0);
        // No document stays open while the foreign reference is selected, so there is nothing that
        // could be written into its file.
        model().currentLead = XmlElement();
        QVERIFY(storage().saveStatus());

        // Emptying the list proves that what it holds later came from the store. The log is
        // cleared as well, so the expected message must stem from this loadData() call.
        model().leads->clear();
        storage().reopenStore();
        TestEnv::clearLog();
        storage().loadData();
        QCOMPARE(model().leads->size(), 1);
        QCOMPARE(model().leads->at(0), good);
        // The dropped reference was the selected one: nothing is open.
        QCOMPARE(model().leadSelected(), -1);
        QVERIFY(model().currentLead.isNull());
        QVERIFY2(TestEnv::logText().contains(
                     QStringLiteral("StorageController: loadData: lead reference dropped, its file is not in "
                                    "the lead folder: ") +
                     bad.fileURL),
                 qPrintable(TestEnv::logText()));
        // Saves once more after the drop; the foreign file must still have its bytes afterwards.
        QVERIFY(storage().saveStatus());
        if (!path.endsWith(QStringLiteral("/..")))
            QCOMPARE(TestEnv::readFile(path).toUtf8(), foreign);
        // The kept reference still opens.
        storage().loadLead(0);
        QCOMPARE(Xml::childText(model().currentLead.node(), "id"), good.id);
    }

    // At start the store is read before the folders are set up: the lead folder's own references stay.
    void storedReferences_stayWhenReadBeforeTheFolders()
    {
        storage().createNewLead();
        storage().createNewLead();
        // A copy of both references, to compare with after the list has been cleared and read
        // back.
        const QList<LeadReference> made = model().leads->items();
        QVERIFY(storage().saveStatus());
        model().currentLead = XmlElement();
        model().leads->clear();
        const QString folder = model().leadDirectory;
        // An empty folder stands for the moment before initFolders(). It must not make the check
        // treat the references as foreign. The real value is put back after loading, for the tests
        // that follow.
        model().leadDirectory = QString();
        storage().reopenStore();
        storage().loadData();
        model().leadDirectory = folder;
        QCOMPARE(model().leads->items(), made);
        QCOMPARE(model().leadSelected(), 1);
        // The selected lead was opened during loadData(), while the folder was still empty.
        QVERIFY(!model().currentLead.isNull());
    }

    // A reference dropped before the selected one moves the selection with the list.
    void storedReference_droppedBeforeTheSelectionKeepsTheSelectedLead()
    {
        storage().createNewLead();
        storage().createNewLead();
        LeadReference bad = model().leads->at(0);
        bad.fileURL = StorageController::leadFileURL(QStringLiteral("/etc/hostname"));
        // The id is noted because the index changes; it identifies the lead whatever its position.
        const QString selectedId = model().leads->at(1).id;
        // The list becomes good, foreign, good, with index 2 selected. Dropping index 1 moves the
        // last entry down, so the selection must become 1; left at 2 it would point past the end.
        model().leads->setItems({model().leads->at(0), bad, model().leads->at(1)});
        model().setLeadSelected(2);
        QVERIFY(storage().saveStatus());
        model().currentLead = XmlElement();
        model().leads->clear();
        storage().reopenStore();
        storage().loadData();
        QCOMPARE(model().leads->size(), 2);
        QCOMPARE(model().leadSelected(), 1);
        QCOMPARE(Xml::childText(model().currentLead.node(), "id"), selectedId);
    }

    void restart_reopensTheSelectedLead()
    {
        storage().createNewLead();
        storage().createNewLead();
        const QString id = model().leads->at(1).id;
        storage().saveStatus();
        // Document and list are both emptied, so finding them filled again shows that loadData()
        // restored the list, the selection and the open lead.
        model().currentLead = XmlElement();
        model().leads->clear();
        storage().reopenStore();
        storage().loadData();
        QCOMPARE(model().leads->size(), 2);
        QCOMPARE(model().leadSelected(), 1);
        QCOMPARE(Xml::childText(model().currentLead.node(), "id"), id);
    }
};

QTEST_MAIN(TestLeads)
#include "tst_leads.moc"
