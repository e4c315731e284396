// The start-up repair: lead files without references, the login rebuilt from the lead files, the legacy
// file list, and the disaster simulation followed by a restart.
#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "controller/DatabaseController.h"
#include "controller/StorageController.h"
#include "kit/PopUpManager.h"
#include "support/AppState.h"
#include "support/TestEnv.h"
#include "vo/LeadReference.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QWidget>

namespace {
// Builds a lead file whose name and times all carry the id, so a reference can be traced to its
// file. Id 100 gives "Lead 100" and a created value of 2026-02-01T09:0100:00Z; that is not a real
// time, and the tests compare it as plain text. With mandatory set, the one field is marked as
// required, which decides the status the repair assigns.
QByteArray leadText(const QString &id, const QString &customer = QStringLiteral("acme"),
                    const QString &user = QStringLiteral("anna"), bool mandatory = false)
{
    return QStringLiteral(
               "<sheet>\n  <sheetName>Fair</sheetName>\n  <cat><page><group><col><field><id>f1</id>"
               "%4</field></col></group></page></cat>\n  <createdShort>01/02/2026, 10:0%1</createdShort>\n"
               "  <created>2026-02-01T09:0%1:00Z</created>\n  <name>Lead %1</name>\n  <id>%1</id>\n"
               "  <user>%3</user>\n  <customer>%2</customer>\n</sheet>\n")
        .arg(id, customer, user,
             mandatory ? QStringLiteral("<mandatory>standard</mandatory>") : QStringLiteral(""))
        .toUtf8();
}
} // namespace

class TestRepair : public QObject
{
    Q_OBJECT
    QWidget *stage = nullptr;

    static Model &m() { return Model::getInstance(); }
    static StorageController &storage() { return StorageController::getInstance(); }
    static QString leadFile(const QString &name) { return QDir(m().leadDirectory).filePath(name); }

    // Other kinds of pop-up and hidden ones are left out. The result is a separate list, so
    // cleanup() can remove pop-ups while it loops over it.
    static QList<ServicePopup *> errorPopups()
    {
        QList<ServicePopup *> out;
        for (QWidget *w : PopUpManager::popUps())
            if (auto *p = qobject_cast<ServicePopup *>(w); p && p->isVisible())
                out.append(p);
        return out;
    }
    // The names come in the order of the lead list, so comparing them also checks where the repair
    // puts new references.
    static QStringList referencedNames()
    {
        QStringList out;
        for (const LeadReference &r : *m().leads)
            out << QFileInfo(StorageController::leadFilePath(r.fileURL)).fileName();
        return out;
    }
    // A restart: the store opened anew and read back.
    static void restart()
    {
        storage().reopenStore();
        storage().loadData();
    }

private slots:
    // The environment is isolated before the model sets up its folders, because init() later
    // deletes the lead folder with all its contents. The stage must exist before a repair runs,
    // since it is the root on which the recovery message opens.
    void initTestCase()
    {
        TestEnv::isolate();
        m().init();
        m().initFolders();
        stage = new QWidget();
        stage->resize(1024, 768);
        stage->show();
        PopUpManager::setRoot(stage);
    }
    void cleanupTestCase() { delete stage; }
    // Sets up a state in which the repair has nothing to do: no lead files, one template, and a
    // login with customer and user. Each test then takes away or adds just what it is about. A
    // leftover lead file would upset the comparison of files and references.
    void init()
    {
        QVERIFY(AppState::reset());
        QDir(m().leadDirectory).removeRecursively();
        QDir().mkpath(m().leadDirectory);
        m().sheets->setItems({XmlElement::parse(QByteArray("<sheet><sheetName>Fair</sheetName></sheet>"))});
        m().customer = QStringLiteral("acme");
        m().user = QStringLiteral("anna");
        m().setLeadSelected(-1);
    }
    // A pop-up left open would be counted by the next test, which expects exactly one or none.
    void cleanup()
    {
        for (ServicePopup *p : errorPopups())
            PopUpManager::removePopUp(p, true);
        QCoreApplication::processEvents();
    }

    void leadRebuild_data()
    {
        QTest::addColumn<QStringList>("referenced"); // files the stored list already names
        QTest::addColumn<QStringList>("expected");   // files named after the repair, in order
        QTest::addColumn<int>("recovered");          // the count the recovery message names (0: no message)
        QTest::addRow("valid files, empty list") << QStringList() << QStringList{"100.xml", "200.xml"} << 2;
        // The existing reference keeps its place and the new one is appended, so 200 comes before
        // 100. The message counts the one lead added, not the two in the list.
        QTest::addRow("referenced file gets no second reference")
            << QStringList{"200.xml"} << QStringList{"200.xml", "100.xml"} << 1;
        // The test adds a truncated 150.xml for this row. It must show up in neither the list nor
        // the count, so the result equals that of the first row.
        QTest::addRow("broken file skipped, kept, never written")
            << QStringList() << QStringList{"100.xml", "200.xml"} << 2;
    }
    void leadRebuild()
    {
        QFETCH(QStringList, referenced);
        QFETCH(QStringList, expected);
        QFETCH(int, recovered);
        TestEnv::writeFile(leadFile(QStringLiteral("100.xml")), leadText(QStringLiteral("100")));
        TestEnv::writeFile(
            leadFile(QStringLiteral("200.xml")),
            leadText(QStringLiteral("200"), QStringLiteral("acme"), QStringLiteral("anna"), true));
        // Not lead files to the repair: another extension, a folder, a link.
        TestEnv::writeFile(leadFile(QStringLiteral("notes.txt")), "<sheet><name>no</name></sheet>");
        TestEnv::writeFile(leadFile(QStringLiteral("sub/300.xml")), leadText(QStringLiteral("300")));
        // If the link were followed, the lead in 100.xml would be found twice.
        QFile::link(leadFile(QStringLiteral("100.xml")), leadFile(QStringLiteral("link.xml")));
        const QByteArray broken = "<sheet><name>Lead 4</name><id>4</id"; // cut off mid-tag
        // The row is recognised by how its tag begins, so rewording that tag would silently drop
        // the broken file from the test.
        const bool withBroken = QByteArray(QTest::currentDataTag()).startsWith("broken");
        if (withBroken)
            TestEnv::writeFile(leadFile(QStringLiteral("150.xml")), broken);
        for (const QString &name : referenced) {
            LeadReference r;
            // Cuts off ".xml", so 200.xml gives the id 200. Neither time is filled in, unlike in
            // the references the repair creates.
            r.id = name.chopped(4);
            r.name = QStringLiteral("Lead ") + r.id;
            r.status = Model::LEAD_STATUS_LOCAL;
            r.fileURL = StorageController::leadFileURL(leadFile(name));
            m().leads->append(r);
        }
        // One more lead file than references, with the stored list short of at least one entry.
        if (withBroken)
            QVERIFY(StorageController::leadFolderFiles(m().leadDirectory).size() == 3);

        // In each row the folder holds more lead files than the list has references, which is what
        // starts the rebuild: 2 against 0, 2 against 1, and 3 against 0 with the broken file.
        storage().sanityCheck();
        QCOMPARE(referencedNames(), expected);
        // Adding references must not open or select a lead.
        QCOMPARE(m().leadSelected(), -1);
        for (const LeadReference &r : *m().leads) {
            const QString id = r.id;
            QCOMPARE(r.name, QStringLiteral("Lead ") + id);
            // This reference was made by the test without times, and the repair leaves existing
            // entries alone, so there is nothing to compare.
            if (referenced.contains(id + QStringLiteral(".xml")))
                continue;
            QCOMPARE(r.created, QStringLiteral("2026-02-01T09:0%1:00Z").arg(id));
            QCOMPARE(r.createdShort, QStringLiteral("01/02/2026, 10:0%1").arg(id));
            // The creation-status rule: a mandatory field makes it incomplete.
            QCOMPARE(r.status,
                     id == QLatin1String("200") ? Model::LEAD_STATUS_INCOMPLETE : Model::LEAD_STATUS_LOCAL);
        }
        const QList<ServicePopup *> popups = errorPopups();
        QCOMPARE(popups.size(), 1);
        QCOMPARE(popups.first()->subline(),
                 QStringLiteral("An error occurred. %1 Leads were recovered. Please re-login to upload your "
                                "leads.")
                     .arg(recovered));
        QCOMPARE(popups.first()->headline(), m().text(QStringLiteral("error")));

        // The rebuilt list is stored with the next status save; the broken file stays as it was, also
        // when the lead list is written and a lead is opened and saved.
        QVERIFY(storage().saveStatus());
        QVERIFY(storage().loadLead(0));
        QVERIFY(storage().saveStatus());
        if (withBroken) {
            // The size is taken from the disk, as readFile() returns decoded text and not the raw
            // bytes.
            QCOMPARE(QFile(leadFile(QStringLiteral("150.xml"))).size(), qint64(broken.size()));
            QCOMPARE(TestEnv::readFile(leadFile(QStringLiteral("150.xml"))).toUtf8(), broken);
            QVERIFY(TestEnv::logText().contains(
                QStringLiteral("StorageController: lead file skipped, it does not parse: 150.xml")));
        }
        // Reads the list back from the store, which shows that the repaired references were saved
        // and not merely held in memory.
        restart();
        QCOMPARE(referencedNames(), expected);
    }

    // The repair compares numbers, not names. Here 100.xml has no reference and 999.xml does not
    // exist, but one file against one reference counts as complete: no change, no message, no
    // entry in the log.
    void leadFolderWithAsManyFilesAsReferences_isNotExamined()
    {
        TestEnv::writeFile(leadFile(QStringLiteral("100.xml")), leadText(QStringLiteral("100")));
        LeadReference r;
        r.id = QStringLiteral("999");
        r.fileURL = StorageController::leadFileURL(leadFile(QStringLiteral("999.xml")));
        m().leads->append(r);
        storage().sanityCheck();
        QCOMPARE(referencedNames(), QStringList{"999.xml"});
        QVERIFY(errorPopups().isEmpty());
        QVERIFY(!TestEnv::logText().contains(QStringLiteral("disasterLeadRebuild")));
    }

    void loginRebuild_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("withLeads");
        QTest::addColumn<QString>("customerAfter");
        QTest::addColumn<QString>("userAfter");
        // Files are taken by name and the last one that parses wins: 300.xml gives zeta and zed,
        // although 100.xml names alpha and al.
        QTest::addRow("customer and user from the last lead file") << ""
                                                                   << "" << true << "zeta"
                                                                   << "zed";
        // A customer that is present is kept even if the file names another one, so acme stays
        // beside the user zed.
        QTest::addRow("only the missing user is taken") << "acme"
                                                        << "" << true << "acme"
                                                        << "zed";
        QTest::addRow("no lead file: nothing to rebuild from") << ""
                                                               << "" << false << ""
                                                               << "";
    }
    void loginRebuild()
    {
        QFETCH(QString, customer);
        QFETCH(QString, user);
        QFETCH(bool, withLeads);
        // The rows write a missing value as an empty text; the model gets a null string for it.
        m().customer = customer.isEmpty() ? QString() : customer;
        m().user = user.isEmpty() ? QString() : user;
        if (withLeads) {
            TestEnv::writeFile(
                leadFile(QStringLiteral("100.xml")),
                leadText(QStringLiteral("100"), QStringLiteral("alpha"), QStringLiteral("al")));
            TestEnv::writeFile(
                leadFile(QStringLiteral("300.xml")),
                leadText(QStringLiteral("300"), QStringLiteral("zeta"), QStringLiteral("zed")));
            // Last by name but unreadable: passed over, kept.
            TestEnv::writeFile(leadFile(QStringLiteral("900.xml")), "<sheet><customer>x");
        }
        storage().sanityCheck();
        // QTEST compares with the data column of that name in the current row.
        QTEST(m().customer, "customerAfter");
        QTEST(m().user, "userAfter");
        // The flag is raised by the missing login itself, so it is set even where no lead file
        // could supply a new one.
        QVERIFY(m().disasterStruck);
        if (!withLeads)
            QVERIFY(TestEnv::logText().contains(
                QStringLiteral("StorageController: cant rebuild login without leads")));
        // The password digest is not rebuilt, nor is the login stored here.
        QVERIFY(m().password.isNull());
        restart();
        // Even the row that began with acme comes back empty: the login was held in memory and
        // nothing in this test saved it.
        QCOMPARE(m().customer, QString());
    }

    void noTemplates_deletesTheLocalDatabase()
    {
        m().sheets->setItems({});
        // Both flags are raised first so that their fall is visible afterwards.
        m().dbEnabled = true;
        m().dbReady = true;
        const QString path = DatabaseController::getInstance().databasePath();
        // The content is no real database; the test looks only at whether the file exists.
        TestEnv::writeFile(path, "sqlite");
        // The file may still be there when this returns, so the check that follows retries for up
        // to five seconds while events are processed.
        storage().sanityCheck();
        // Deleted on the database's worker.
        QTRY_VERIFY(!QFile::exists(path));
        QVERIFY(!m().dbEnabled);
        QVERIFY(!m().dbReady);
        // Missing templates are a case of their own: the login is complete, so the login repair is
        // not started.
        QVERIFY(!m().disasterStruck);
    }

    void legacyFileList_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("ported");
        QTest::addRow("every entry ported") << false << 2;
        // The list has two entries, aaa and bbb. With a record already held for aaa, only bbb is
        // ported and the count is 1.
        QTest::addRow("entry with a record keeps it and is not counted") << true << 1;
    }
    void legacyFileList()
    {
        QFETCH(bool, existing);
        QFETCH(int, ported);
        // The fields are the path, the native path, the URL, the asset name and the load flag, the
        // last one as text. The values differ from those of the legacy entry, so overwriting would
        // be noticed.
        const LocalFileRecord kept{"old/a.jpg", "/old/a.jpg", "file:///old/a.jpg", "", "false"};
        if (existing)
            m().localFiles.insert(QStringLiteral("aaa"), kept);
        // The old format is a run of elements without a common root. One is called file and the
        // other item, and both must be ported; the md5hash becomes the key in localFiles.
        storage().store().setValue(
            QStringLiteral("fileList"),
            QStringLiteral(R"(<file md5hash="aaa" asset_name="logo" load_asset="true"><path>c/a.png</path>)"
                           R"(<nativePath>/c/a.png</nativePath><url>file:///c/a.png</url></file>)"
                           R"(<item md5hash="bbb" asset_name="" load_asset="false"><path>c/b.pdf</path>)"
                           R"(<nativePath>/c/b.pdf</nativePath><url>file:///c/b.pdf</url></item>)"));
        // Written out now, because restart() opens the store anew and must find the list there.
        QVERIFY(storage().store().flush());
        // The record for aaa was put into the model but never saved, so loading could lose it. The
        // map is kept aside and put back after the restart.
        const QMap<QString, LocalFileRecord> before = m().localFiles;
        restart();
        m().localFiles = before;
        QVERIFY(!m().fileList.isNull());
        storage().fileListCheck();
        QVERIFY(
            TestEnv::logText().contains(QStringLiteral("StorageController: FileList needs to be ported!")));
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("StorageController: %1 files ported to new model.localFiles Object").arg(ported)));
        QCOMPARE(m().localFiles.size(), 2);
        const LocalFileRecord portedB{"c/b.pdf", "/c/b.pdf", "file:///c/b.pdf", "", "false"};
        QCOMPARE(m().localFiles.value(QStringLiteral("bbb")), portedB);
        const LocalFileRecord portedA{"c/a.png", "/c/a.png", "file:///c/a.png", "logo", "true"};
        QCOMPARE(m().localFiles.value(QStringLiteral("aaa")), existing ? kept : portedA);
        // Clearing the old list marks it as done; otherwise each start would port it again.
        QVERIFY(m().fileList.isNull());
        // Stored without the legacy list: the next start has nothing to port.
        restart();
        QVERIFY(m().fileList.isNull());
        QCOMPARE(m().localFiles.size(), 2);
        // The log still holds the lines of the first port, which would make the check below fail.
        TestEnv::clearLog();
        storage().fileListCheck();
        QVERIFY(!TestEnv::logText().contains(QStringLiteral("portFileList")));
    }

    // The simulation forgets the lead list (stored) and the login (in memory only); at the next start the
    // repair rebuilds the list from the files that stayed, with the recovery message, and the login is
    // the stored one.
    void disasterSimulation_thenRestartRebuildsTheLeads()
    {
        m().users->setItems({XmlElement::parse(QByteArray(R"(<user username="kiosk"/>)"))});
        m().userSelected = 0;
        // destroyData() clears the login in memory, so it has to be stored beforehand for the
        // restart to bring it back.
        QVERIFY(storage().saveLogin());
        storage().createNewLead();
        storage().createNewLead();
        QCOMPARE(m().leads->size(), 2);
        // Remembered now, as destroyData() empties the list these names are read from.
        const QStringList files = referencedNames();
        storage().destroyData();
        QVERIFY(m().leads->isEmpty());
        QVERIFY(m().customer.isNull() && m().user.isNull() && m().password.isNull());
        QVERIFY(!m().hasOpenLead());
        for (const QString &f : files)
            QVERIFY(QFile::exists(leadFile(f)));

        restart();
        // The empty list itself was stored, so the leads do not return by loading; the repair has
        // to find them.
        QVERIFY(m().leads->isEmpty());
        QCOMPARE(m().customer, QStringLiteral("acme"));
        storage().sanityCheck();
        QCOMPARE(referencedNames(), files);
        // This flag belongs to a lost login. Here the login was loaded from the store, so only the
        // leads are repaired.
        QVERIFY(!m().disasterStruck);
        QCOMPARE(errorPopups().size(), 1);
        // The blank before the 2 keeps a count such as 12 from matching.
        QVERIFY(errorPopups().first()->subline().contains(QStringLiteral(" 2 Leads were recovered.")));
    }
};

// The pop-ups are widgets, so a full application object is needed here and not just a core one.
QTEST_MAIN(TestRepair)
#include "tst_repair.moc"
