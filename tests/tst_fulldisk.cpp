// Every operation that writes and then moves on, on a full disk: the open lead and the model keep what
// was entered, the files on disk stay as they were, the status popup says what failed, and once space is
// back the next saves write everything.
#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "controller/DatabaseController.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "kit/PopUpManager.h"
#include "platform/AtomicFile.h"
#include "platform/EmbeddedResources.h"
#include "platform/Http.h"
#include "platform/MemoryProtectedStorage.h"
#include "platform/SqlConnection.h"
#include "support/DemoServer.h"
#include "support/TestEnv.h"
#include "utils/Digest.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

namespace {
// The sheet has a single field, `f_name`. Both the setup and `editOf` look it up by that id, so
// renaming it here means changing them too.
const char *SHEET = R"(<sheet><sheetName>Fair</sheetName><cat><page><group><col>
  <field><id>f_name</id><type>TextInput</type></field>
</col></group></page></cat></sheet>)";
// This answer is put only into the open lead in memory. Finding it in a lead file therefore proves
// that a later save wrote it.
const QString EDIT = QStringLiteral("typed but not yet written");
// Stands for a full disk: every atomic write fails at its first byte.
constexpr qint64 NO_SPACE = 0;

// A file that cannot be opened gives the same empty array as an empty file, so a comparison of two
// results means something only once one of them is known not to be empty.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Works on the lead in memory and on one read back from its file alike, so both can be compared
// with `EDIT`.
QString editOf(const XmlElement &lead)
{
    return Xml::childText(Xml::findDescendant(lead.node(), "field", "id", QStringLiteral("f_name")), "value");
}
} // namespace

class TestFullDisk : public QObject
{
    Q_OBJECT
    MemoryProtectedStorage secrets;
    DemoServer server;
    // The status popups show on a stage; without one they never count as shown.
    QWidget stage;
    // Reached only after initTestCase has isolated the test from the user's folders.
    Model &m = Model::getInstance();
    ServiceController &sc = ServiceController::getInstance();
    static StorageController &storage() { return StorageController::getInstance(); }
    static DatabaseController &dc() { return DatabaseController::getInstance(); }
    QString first;
    QString open;

    // Gives -1 for an id that is not in the list. The callers use the result as an index without
    // checking it, so they may only ask for leads that `init` created.
    int indexOf(const QString &id) const
    {
        for (int i = 0; i < m.leads->size(); ++i)
            if (m.leads->at(i).id == id)
                return i;
        return -1;
    }
    QString leadPath(const QString &id) const
    {
        return QDir(m.leadDirectory).filePath(id + QStringLiteral(".xml"));
    }
    // Counts by the end of the path alone, whatever the request method. Passing a sequence number
    // taken before the operation keeps earlier requests out of the count.
    int posts(const QString &endpoint, qint64 since)
    {
        int n = 0;
        for (const DemoServer::Request &r : server.requests(since))
            n += r.path.endsWith(endpoint) ? 1 : 0;
        return n;
    }
    // Reads the lead list from the settings store and not from the model, so that the two can be
    // compared.
    static QList<LeadReference> storedLeads()
    {
        return SettingsStore::records<LeadReference>(storage().store().value(QStringLiteral("leads")));
    }

private slots:
    void initTestCase()
    {
        // Comes before everything that creates folders or writes settings, so that those land in
        // the test's own place.
        TestEnv::isolate();
        initEmbeddedResources();
        m.init();
        m.initFolders();
        m.appVersion = QStringLiteral("2.0.0");
        storage().setProtectedStorage(&secrets);
        // As at start-up: the status popup reports the storage controller's failed writes.
        sc.reportStorageFailures();
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        stage.resize(800, 600);
        stage.show();
        PopUpManager::setRoot(&stage);
    }

    void init()
    {
        // The setup itself saves the status and creates leads, so writing has to work again before
        // any of it runs.
        AtomicFile::setFailAfterBytesForTests(-1);
        QVERIFY(server.reset());
        Http::getInstance().setManager(nullptr);
        // Both popups start each row afresh, since a message left by the row before could pass for
        // the error this row expects.
        sc.resetPopup();
        dc().resetPopup();
        sc.uploading = false;
        // With this localisation a text shows as its key in brackets, which is why the headline is
        // later compared with `[error]`.
        m.local = TestEnv::keyLocalization({QStringLiteral("error"), QStringLiteral("uploading")});
        m.serverURL = server.baseUrl();
        m.customer = DemoServer::sampleCustomer();
        m.user = DemoServer::sampleUser();
        // The model holds the SHA-256 hex digest of the password, not the password as typed.
        m.password = Digest::sha256HexUtf8(DemoServer::samplePassword());
        m.customerMode = false;
        m.sendImages = true;
        m.sendAPIData = false;
        m.sheets->setItems({XmlElement::parse(QByteArray(SHEET))});
        m.sheetSelected = 0;
        m.users->setItems({XmlElement::parse(QByteArray(R"(<user username="anna"/>)"))});
        m.userSelected = 0;
        m.currentLead = XmlElement();
        m.leads->clear();
        m.setLeadSelected(-1);
        QVERIFY(storage().saveStatus());

        // Two leads; the second is open and holds an answer that only memory has.
        storage().createNewLead();
        // Leads are remembered by id, and `indexOf` turns the id back into a position when one is
        // needed.
        first = m.leads->at(0).id;
        storage().createNewLead();
        open = m.leads->at(1).id;
        // Creating a lead also opens it, so the second one, at index 1, is the one that receives
        // the edit below.
        QCOMPARE(m.leadSelected(), 1);
        Xml::setChildText(Xml::findDescendant(m.currentLead.node(), "field", "id", QStringLiteral("f_name")),
                          "value", EDIT);
        // The log is searched later both for a line that must be there and for one that must not,
        // so lines from the setup have to go.
        TestEnv::clearLog();
    }

    void cleanup()
    {
        // A failing check returns from the test function at once and skips its own reset of the
        // write failure. This function still runs then, so the failure does not reach the next
        // row.
        AtomicFile::setFailAfterBytesForTests(-1);
        m.customerMode = false;
    }

    // `operation` selects the branch in the test and `shown` is the exact subline expected in the
    // popup.
    void fullDisk_keepsWhatIsOpenAndShowsTheError_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("shown");
        const QString lead = StorageController::LEAD_NOT_SAVED;
        QTest::addRow("open another lead") << "loadLead" << lead;
        QTest::addRow("create a new lead") << "createNewLead" << lead;
        QTest::addRow("leave the editor") << "leaveEditor" << lead;
        QTest::addRow("deactivate") << "deactivate" << lead;
        QTest::addRow("close after a failed upload in customer mode") << "customerModeClose" << lead;
        QTest::addRow("upload's status step after the confirmation") << "uploadStatus" << lead;
        QTest::addRow("upload all opens the next lead") << "uploadAll" << lead;
        QTest::addRow("login before the server lookup") << "saveLogin" << StorageController::DATA_NOT_SAVED;
        QTest::addRow("accepted configuration") << "saveConfig"
                                                << "The configuration could not be saved.";
        QTest::addRow("database update") << "saveDB"
                                         << "The database tables could not be saved.";
    }
    void fullDisk_keepsWhatIsOpenAndShowsTheError()
    {
        QFETCH(QString, operation);
        QFETCH(QString, shown);
        const QString storePath = storage().store().filePath();
        const QByteArray leadBefore = bytesOf(leadPath(open));
        const QByteArray storeBefore = bytesOf(storePath);
        QVERIFY(!leadBefore.isEmpty());
        QVERIFY(!storeBefore.isEmpty());
        // Shows that the edit is not on disk yet. Otherwise an unchanged file at the end would say
        // nothing about whether the edit was at risk.
        QVERIFY(!leadBefore.contains(EDIT.toUtf8()));
        const int counter = m.leadCounter;
        const qint64 since = server.lastSeq();
        // The database controller reports in a popup of its own; the other operations use the
        // service controller's.
        ServicePopup *popup = operation == QLatin1String("saveDB") ? dc().popup() : sc.popup();

        // Switched on only after the files have been read for comparison and the setup has written
        // its leads.
        AtomicFile::setFailAfterBytesForTests(NO_SPACE);
        if (operation == QLatin1String("loadLead")) {
            QVERIFY(!storage().loadLead(indexOf(first)));
        } else if (operation == QLatin1String("createNewLead")) {
            storage().createNewLead();
            QCOMPARE(m.leads->size(), 2);
            // A creation that fails must neither add a lead nor use up a number of the counter.
            QCOMPARE(m.leadCounter, counter);
        } else if (operation == QLatin1String("leaveEditor")) {
            QVERIFY(!storage().leaveEditor());
        } else if (operation == QLatin1String("deactivate")) {
            QVERIFY(!storage().saveStatusReporting());
        } else if (operation == QLatin1String("customerModeClose")) {
            m.customerMode = true;
            QVERIFY(server.setFault(QStringLiteral("get_lead.php"), QStringLiteral("http500")));
            sc.uploadSelectedLead();
            // The upload runs through the event loop, and the OK button marks the end of the run.
            // The single request counted next shows that the failure came from the server's answer
            // and not before sending.
            QVERIFY(QTest::qWaitFor([&] { return popup->hasOkButton(); }, 20000));
            QCOMPARE(posts(QStringLiteral("get_lead.php"), since), 1);
        } else if (operation == QLatin1String("uploadStatus")) {
            sc.uploadSelectedLead();
            QVERIFY(QTest::qWaitFor([&] { return popup->hasOkButton(); }, 20000));
            QCOMPARE(posts(QStringLiteral("get_lead.php"), since), 1);
            // Confirmed in memory; the run went no further than the write that failed.
            QCOMPARE(m.leads->at(indexOf(open)).status, Model::LEAD_STATUS_XML_VERIFIED);
        } else if (operation == QLatin1String("uploadAll")) {
            sc.uploadAll();
            QVERIFY(QTest::qWaitFor([&] { return popup->hasOkButton(); }, 20000));
            QVERIFY(!sc.uploading);
            // The first step, opening the next lead, needs the open one saved. As that fails, no
            // lead is sent at all.
            QCOMPARE(posts(QStringLiteral("get_lead.php"), since), 0);
        } else if (operation == QLatin1String("saveLogin")) {
            // Makes the model's user differ from the stored one, so the check after reopening the
            // store can tell that the login was really written.
            m.user = QStringLiteral("ben");
            sc.getServer();
            // The lookup, which would replace the configuration in memory, is not asked.
            QVERIFY(!TestEnv::logText().contains(QStringLiteral("ServiceController: getServer server:")));
        } else if (operation == QLatin1String("saveConfig")) {
            QSignalSpy changed(&sc, &ServiceController::configEvent);
            sc.getConfigResult(XmlElement::parse(
                QByteArray("<reply><sheets><sheet><sheetName>Second fair</sheetName></sheet></sheets>"
                           "<config><users><user username=\"anna\"/></users></config></reply>")));
            // The new sheets are already in the model, but the event that announces an accepted
            // configuration must not be sent when storing it failed.
            QCOMPARE(changed.count(), 0);
            QCOMPARE(Xml::childText(m.sheets->at(0).node(), "sheetName"), QStringLiteral("Second fair"));
        } else if (operation == QLatin1String("saveDB")) {
            dc().init(false);
            // Opening the database and updating it both finish later, so each is waited for before
            // the next step relies on it.
            QVERIFY(QTest::qWaitFor([] { return dc().connection()->isOpen(); }, 60000));
            dc().getDBConfig();
            QVERIFY(QTest::qWaitFor([] { return !dc().isUpdating(); }, 60000));
            QVERIFY(!m.localDBTables.isEmpty());
        } else {
            // Catches a row whose operation matches no branch, which would otherwise go on without
            // having done anything.
            QFAIL("unknown operation");
        }

        // Nothing lost: the lead is open with its answer, and the files are as they were.
        QVERIFY(m.hasOpenLead());
        // The selection must still point at the lead that was open, also after operations that
        // were meant to move to another one.
        QCOMPARE(m.leads->at(m.leadSelected()).id, open);
        QCOMPARE(editOf(m.currentLead), EDIT);
        QCOMPARE(bytesOf(leadPath(open)), leadBefore);
        QCOMPARE(bytesOf(storePath), storeBefore);
        // The error is shown and logged.
        QVERIFY(popup->isShown());
        QCOMPARE(popup->headline(), QStringLiteral("[error]"));
        QCOMPARE(popup->subline(), shown);
        QVERIFY(popup->hasOkButton());
        QVERIFY(TestEnv::logText().contains(QStringLiteral("No space left on device")));

        // Space is back: the next saves write everything memory holds.
        AtomicFile::setFailAfterBytesForTests(-1);
        QVERIFY(storage().saveStatus());
        QVERIFY(storage().saveConfig());
        QVERIFY(storage().saveLogin());
        QVERIFY(storage().saveDB());
        QCOMPARE(editOf(StorageController::readLeadFile(leadPath(open), nullptr)), EDIT);
        // The expected values are copied from the model before the store is reopened. The sheet
        // name depends on the row: `Second fair` after `saveConfig`, `Fair` after the others.
        const QList<LeadReference> inMemory = m.leads->items();
        const QList<DBTableReference> tables = m.localDBTables;
        const QString sheets = Xml::childText(m.sheets->at(0).node(), "sheetName");
        const QString user = m.user;
        // Reopening makes the comparisons below use what was written to the file, not values the
        // store still had in memory.
        storage().reopenStore();
        QCOMPARE(storedLeads(), inMemory);
        QCOMPARE(storage().store().value(QStringLiteral("leadCounter")).toInt(), m.leadCounter);
        QCOMPARE(storage().store().value(QStringLiteral("user")).toString(), user);
        QVERIFY(storage().store().value(QStringLiteral("sheets")).toString().contains(sheets));
        QCOMPARE(SettingsStore::records<DBTableReference>(
                     storage().store().value(QStringLiteral("localDBTables"))),
                 tables);
    }
};

// The macro creates the application object before the test object, which the `QWidget` member
// needs in order to be constructed.
QTEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
