/*
 * Checks the model singleton and the deployment settings: choosing a language, looking up texts,
 * the objects that init builds, change signals, local file URLs, folders, and reading a
 * configuration file. initTestCase sets up the model once with a fixture of texts and a short
 * language list. The tests share both singletons and nothing resets them in between, so language,
 * texts and folders left by one test are what the next one finds. Tests that depend on such a
 * state therefore set it first or restore it at their end.
 */
#include "Model.h"
#include "kit/AssetStore.h"
#include "kit/TextureAtlas.h"
#include "platform/DeploymentSettings.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

// QtTest runs the slots in the order of their declaration, with initTestCase before all others.
class TestModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        Model &m = Model::getInstance();
        // The source is set before init, and writeDefaultLocalization later restores the texts
        // from it.
        m.setDefaultLocalizationSource(TestEnv::fixture(QStringLiteral("core-localization.xml")));
        m.init();
        // Index 0 is a full entry, index 1 has no language code and index 2 is fr-FR. The rows
        // below rely on these positions.
        m.languages->setItems({XmlElement::parse(QByteArray(R"(<language lang="de-DE" name="Deutsch"/>)")),
                               XmlElement::parse(QByteArray(R"(<language name="no code"/>)")),
                               XmlElement::parse(QByteArray(R"(<language lang="fr-FR"/>)"))});
    }

    void setLang_followsTheLanguageList_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("after");
        QTest::newRow("entry") << "en-GB" << 0 << "de-DE";
        // -1 stands for no entry of the list and selects en-GB.
        QTest::newRow("minus-one") << "de-DE" << -1 << "en-GB";
        // The entry exists but gives no code, so the result is en-GB and not the previous de-DE.
        QTest::newRow("no-lang-attribute") << "de-DE" << 1 << "en-GB";
        // Index 7 lies beyond the three entries and leaves the language as it was.
        QTest::newRow("out-of-range-keeps") << "fr-FR" << 7 << "fr-FR";
        // With no earlier language to keep, an index beyond the list ends at en-GB.
        QTest::newRow("out-of-range-empty") << "" << 7 << "en-GB";
    }
    void setLang_followsTheLanguageList()
    {
        QFETCH(QString, before);
        QFETCH(int, index);
        QFETCH(QString, after);
        Model &m = Model::getInstance();
        m.lang = before;
        m.setLang(index, true); // no main set: nothing to rebuild
        QCOMPARE(m.lang, after);
        // The index is stored as given, even 7, which has no entry.
        QCOMPARE(m.langSelected(), index);
    }

    void text_hasNoFallbackLanguage()
    {
        Model &m = Model::getInstance();
        m.setLang(-1, false);
        QCOMPARE(m.text(QStringLiteral("error")), QStringLiteral("Error"));
        QCOMPARE(m.text(QStringLiteral("onlyGerman")), QStringLiteral(""));
        // QCOMPARE treats a null and an empty string as equal, so the difference needs its own
        // check.
        QVERIFY(!m.text(QStringLiteral("missingKey")).isNull());
        QCOMPARE(m.text(QStringLiteral("missingKey")), QStringLiteral(""));
        m.setLang(0, false);
        QCOMPARE(m.text(QStringLiteral("onlyGerman")), QStringLiteral("Nur deutsch"));
        QCOMPARE(m.text(QStringLiteral("error")), QStringLiteral("Fehler"));
        // A replaced localisation document is seen at once.
        m.local = XmlElement::parse(
            QByteArray(R"(<localization><error><res lang="de-DE">Neu</res></error></localization>)"));
        QCOMPARE(m.text(QStringLiteral("error")), QStringLiteral("Neu"));
        // Throws the replaced document away, so the German text comes from the fixture again.
        m.writeDefaultLocalization();
        QCOMPARE(m.text(QStringLiteral("error")), QStringLiteral("Fehler"));
        // Leaves English selected; the next test expects "Home".
        m.setLang(-1, false);
    }

    void writeDefaultLocalization_givesAFreshCopy()
    {
        Model &m = Model::getInstance();
        m.writeDefaultLocalization();
        // Changes the text in the live document only. If the second write shared nodes with the
        // first, "changed" would still be there.
        Xml::setText(m.local.node().child("home").child("res"), QStringLiteral("changed"));
        m.writeDefaultLocalization();
        QCOMPARE(m.text(QStringLiteral("home")), QStringLiteral("Home"));
    }

    void init_buildsTheAtlasAndTheAssetStore()
    {
        Model &m = Model::getInstance();
        QVERIFY(m.atlas);
        QVERIFY2(m.atlas->isValid(), qPrintable(m.atlas->errorString()));
        for (const char *name : {"logo01", "button-bg-white", "input-bg-white", "loading-ani"})
            QVERIFY2(m.atlas->hasTexture(QLatin1String(name)), name);
        QVERIFY(m.assets);
    }

    void setLeadSelected_signalsEveryWrite()
    {
        Model &m = Model::getInstance();
        QSignalSpy spy(&m, &Model::leadSelectedChange);
        m.setLeadSelected(3);
        // The same value again: the signal reports every write, not only a change, so two are
        // expected.
        m.setLeadSelected(3);
        QCOMPARE(spy.size(), 2);
        QCOMPARE(m.leadSelected(), 3);
        m.setLangSelected(2);
        // Setting the language index must not raise the lead signal.
        QCOMPARE(spy.size(), 2);
        QCOMPARE(m.langSelected(), 2);
    }

    void getFileURL_emptyWithoutRecord()
    {
        Model &m = Model::getInstance();
        m.localFiles.insert(QStringLiteral("abc"),
                            LocalFileRecord{{}, {}, QStringLiteral("file:///c/a.pdf"), {}, {}});
        QCOMPARE(m.getFileURL(QStringLiteral("abc")), QStringLiteral("file:///c/a.pdf"));
        // An unknown id gives an empty string that is not null.
        QVERIFY(!m.getFileURL(QStringLiteral("zzz")).isNull());
        QCOMPARE(m.getFileURL(QStringLiteral("zzz")), QStringLiteral(""));
    }

    void initFolders_createsTheThreeFolders()
    {
        Model &m = Model::getInstance();
        m.initFolders();
        const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QCOMPARE(m.imageDirectory, data + QStringLiteral("/images"));
        QCOMPARE(m.leadDirectory, data + QStringLiteral("/leads"));
        QCOMPARE(QFileInfo(m.contentDirectory).fileName(), QStringLiteral("Boothwise"));
        QVERIFY(m.contentDirectory.startsWith(TestEnv::home()));
        for (const QString &d : {m.contentDirectory, m.imageDirectory, m.leadDirectory})
            QVERIFY(QDir(d).exists());
    }

    void clearDirectory_spareFilesWrittenRightAfter()
    {
        Model &m = Model::getInstance();
        m.initFolders();
        TestEnv::writeFile(m.leadDirectory + QStringLiteral("/old.xml"), "<old/>");
        // A file in a subfolder makes sure that the whole tree can be removed, not just the top
        // level.
        TestEnv::writeFile(m.leadDirectory + QStringLiteral("/sub/deep.xml"), "<old/>");
        QFuture<void> done = m.clearLeadDirectory();
        // A lead written at once after the reset must survive the asynchronous delete.
        TestEnv::writeFile(m.leadDirectory + QStringLiteral("/new.xml"), "<new/>");
        // Only after the future has finished is it certain which files survive.
        done.waitForFinished();
        QCOMPARE(QDir(m.leadDirectory).entryList(QDir::Files), QStringList{QStringLiteral("new.xml")});
        // Folders named leads.deleting-* beside the lead folder must be gone as well once the
        // deletion is complete.
        const QStringList leftovers = QDir(QFileInfo(m.leadDirectory).absolutePath())
                                          .entryList({QStringLiteral("leads.deleting-*")}, QDir::Dirs);
        QVERIFY(leftovers.isEmpty());
        // A folder that does not exist is nothing to do.
        QDir(m.imageDirectory).removeRecursively();
        // The future still finishes, and the folder is not created by the call.
        m.clearImageDirectory().waitForFinished();
        QVERIFY(!QDir(m.imageDirectory).exists());
    }

    void deploymentSettings_emptyValuesAcceptNothing()
    {
        DeploymentSettings &d = DeploymentSettings::getInstance();
        const QString conf = TestEnv::home() + QStringLiteral("/boothwise.conf");
        TestEnv::writeFile(
            conf, "[bootstrap]\naddress=https://boot.example\nlookupPassword=lookup\n"
                  "[security]\nmasterDeletePassword=\n[support]\nbackupCode=B-1\ndiagnosticsAccount=\n"
                  "email=help@example.com\ntelephone=+49 1\n");
        // load without an argument takes its path from this variable. It is removed right after,
        // so later loads do not see it.
        qputenv("BOOTHWISE_CONF", conf.toUtf8());
        QVERIFY(d.load());
        qunsetenv("BOOTHWISE_CONF");
        QCOMPARE(d.bootstrapServer(), QStringLiteral("https://boot.example"));
        QCOMPARE(Model::getInstance().getServerPW(), QStringLiteral("lookup"));
        QCOMPARE(Model::getInstance().deletePassDefault(), QStringLiteral(""));
        // The password is present in the file but empty. Empty input must not count as a match for
        // it, or leaving the field blank would be accepted.
        QVERIFY(!d.acceptsMasterDeletePassword(QString()));
        QVERIFY(!d.acceptsMasterDeletePassword(QStringLiteral("")));
        QVERIFY(d.acceptsBackupCode(QStringLiteral("B-1")));
        QVERIFY(!d.acceptsBackupCode(QStringLiteral("")));
        QVERIFY(!d.isDiagnosticsAccount(QStringLiteral("")));
        QVERIFY(!d.isDiagnosticsAccount(QString()));
        QCOMPARE(d.supportTelephone(), QStringLiteral("+49 1"));
        // A missing file leaves every value empty.
        QVERIFY(!d.load(TestEnv::home() + QStringLiteral("/missing.conf")));
        QVERIFY(d.bootstrapServer().isEmpty() && d.serverLookupPassword().isEmpty());
    }

    void deploymentSettings_keepCommasAndDropTrailingSlashes()
    {
        DeploymentSettings &d = DeploymentSettings::getInstance();
        const QString conf = TestEnv::home() + QStringLiteral("/commas.conf");
        // The address has spaces around it and two slashes at its end, all of which are dropped.
        // The commas must not split a value into a list, whether it is quoted or not.
        TestEnv::writeFile(conf, "[bootstrap]\naddress= https://boot.example// \nlookupPassword=\"a,b;c\"\n"
                                 "[security]\nmasterDeletePassword=x,y\n");
        QVERIFY(d.load(conf));
        QCOMPARE(d.bootstrapServer(), QStringLiteral("https://boot.example"));
        QCOMPARE(d.serverLookupPassword(), QStringLiteral("a,b;c"));
        QCOMPARE(d.masterDeletePassword(), QStringLiteral("x,y"));
    }

    void exampleConf_namesEveryKey()
    {
        DeploymentSettings &d = DeploymentSettings::getInstance();
        QVERIFY(d.load(QStringLiteral(BOOTHWISE_SOURCE_DIR "/boothwise.conf.example")));
        QVERIFY(d.bootstrapServer().isEmpty());
        // The raw text is searched because a loaded value cannot tell: a missing key and an empty
        // one both read as empty.
        const QString text =
            TestEnv::readFile(QStringLiteral(BOOTHWISE_SOURCE_DIR "/boothwise.conf.example"));
        for (const char *key : {"address=", "lookupPassword=", "masterDeletePassword=", "backupCode=",
                                "diagnosticsAccount=", "email=", "telephone="})
            QVERIFY2(text.contains(QLatin1String(key)), key);
    }
};

// Creates only a QCoreApplication, so no test here may build a widget.
QTEST_GUILESS_MAIN(TestModel)
#include "tst_model.moc"
