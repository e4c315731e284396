// The whole road of a first login against the stand-in server: the login screen sends, the configuration is
// applied and stored, the content is mirrored into the cache, the local database is created and filled, and
// the end of the chain leaves the login screen for the main shell.
#include "Main.h"
#include "Model.h"
#include "Quintaro_Boothwise_v2.h"
#include "controller/StorageController.h"
#include "kit/ScreenNavigator.h"
#include "kit/TextInput.h"
#include "platform/DeploymentSettings.h"
#include "platform/EmbeddedResources.h"
#include "platform/MemoryProtectedStorage.h"
#include "platform/Runtime.h"
#include "screens/Login.h"
#include "support/DemoServer.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

namespace {
// Key -> language -> text of a localisation document.
using Texts = QMap<QString, QMap<QString, QString>>;

Texts readTexts(const XmlElement &doc)
{
    Texts out;
    if (doc.isNull())
        return out;
    for (pugi::xml_node key = doc.node().first_child(); key; key = key.next_sibling()) {
        if (key.type() != pugi::node_element)
            continue;
        for (pugi::xml_node res = key.child("res"); res; res = res.next_sibling("res"))
            out[Xml::qs(key.name())][Xml::attr(res, "lang")] = Xml::text(res);
    }
    return out;
}

Texts readTexts(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return readTexts(XmlElement::parse(f.readAll()));
}

// The app's built-in localisation: the keys and languages the app shows texts for.
Texts defaultTexts()
{
    return readTexts(QString::fromLatin1(DEFAULT_LOCALIZATION_PATH));
}
} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        QVERIFY2(m_server.start(), qPrintable(m_server.errorText()));
        StorageController::getInstance().setProtectedStorage(&m_secrets);
        DeploymentSettings &d = DeploymentSettings::getInstance();
        d.setBootstrapServer(m_server.baseUrl());
        d.setServerLookupPassword(m_server.lookupPassword());
        Runtime::getInstance().setStageSize(QSize(1024, 768));
        Runtime::getInstance().setScreenDpi(132);
    }

    // The sample customer's localisation replaces the app's own after a login, and the app has no fallback:
    // a key or a language missing from it would be an empty text on the screens.
    void sampleLocalization_hasEveryBuiltInKeyInEveryLanguage()
    {
        const Texts builtIn = defaultTexts();
        QVERIFY(builtIn.size() > 100);
        const QString path = QDir(m_server.dataDir()).filePath(QStringLiteral("config/localization.xml"));
        const Texts sample = readTexts(path);
        QVERIFY2(!sample.isEmpty(), qPrintable(path));
        QStringList missing;
        int own = 0;
        for (auto key = builtIn.cbegin(); key != builtIn.cend(); ++key) {
            for (auto lang = key->cbegin(); lang != key->cend(); ++lang) {
                const QString text = sample.value(key.key()).value(lang.key());
                if (text.isEmpty())
                    missing << key.key() + u'/' + lang.key();
                else if (text != lang.value())
                    ++own;
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
        // Some texts are the sample's own, so that the replacement can be seen.
        QVERIFY(own > 0);
    }

    void firstLogin_reachesMainShellWithContentAndDatabase()
    {
        Quintaro_Boothwise_v2 entry;
        entry.startEngine();
        Main *main = entry.main();
        QVERIFY(main);
        QCOMPARE(main->nav->activeScreenID(), QStringLiteral("login"));
        auto *login = qobject_cast<Login *>(main->nav->activeScreen());
        QVERIFY(login);

        login->customerInput()->setText(DemoServer::sampleCustomer());
        login->userInput()->setText(DemoServer::sampleUser());
        login->passwordInput()->setText(DemoServer::samplePassword());
        login->send();

        Model &m = Model::getInstance();
        QTRY_COMPARE_WITH_TIMEOUT(main->nav->activeScreenID(), QStringLiteral("main"), 120000);
        // The last step of the chain (the database update) has run: the update stamp and dbReady are set.
        QTRY_VERIFY_WITH_TIMEOUT(m.dbReady, 120000);
        QVERIFY(!m.requireScreenRefresh);
        QVERIFY(!m.lastUpdate.isEmpty());

        QVERIFY(m.sheets->size() >= 3);
        QVERIFY(!m.layout.isEmpty());
        QCOMPARE(m.customer, DemoServer::sampleCustomer());

        // The customer's localisation is in use: the texts come from it, in every language, and those that
        // read differently from the built-in ones show the customer's wording.
        {
            const Texts sample =
                readTexts(QDir(m_server.dataDir()).filePath(QStringLiteral("config/localization.xml")));
            const Texts builtIn = defaultTexts();
            const QString shown = m.lang;
            QVERIFY(!sample.isEmpty());
            for (const char *key :
                 {"home", "settings", "upload", "minutes", "leads", "configSuccessHeadline"})
                QCOMPARE(m.text(QString::fromLatin1(key)),
                         sample.value(QString::fromLatin1(key)).value(shown));
            QVERIFY(m.text(QStringLiteral("leads")) != builtIn.value(QStringLiteral("leads")).value(shown));
            QStringList empty;
            for (auto key = builtIn.cbegin(); key != builtIn.cend(); ++key) {
                for (auto lang = key->cbegin(); lang != key->cend(); ++lang) {
                    m.lang = lang.key();
                    if (m.text(key.key()).isEmpty())
                        empty << key.key() + u'/' + lang.key();
                }
            }
            m.lang = shown;
            QVERIFY2(empty.isEmpty(), qPrintable(empty.join(u' ')));
        }

        // Every catalogue file is cached under its record, in the content folder.
        QVERIFY(!m.localFiles.isEmpty());
        for (auto it = m.localFiles.cbegin(); it != m.localFiles.cend(); ++it) {
            QVERIFY2(QFile::exists(it->nativePath), qPrintable(it->nativePath));
            QVERIFY(it->nativePath.startsWith(QDir(m.contentDirectory).absolutePath()));
        }

        // The local database holds every announced table with its announced row count.
        QVERIFY(!m.localDBTables.isEmpty());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                   .filePath(QStringLiteral("db/db.db")));
            QVERIFY(db.open());
            for (const DBTableReference &t : m.localDBTables) {
                QSqlQuery q(db);
                QString name = t.name;
                name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(name)));
                QVERIFY(q.next());
                QCOMPARE(q.value(0).toInt(), t.entries);
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));

        // What the chain stored comes back on the next start.
        const QString stored = TestEnv::readFile(
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("boothwise109.json")));
        QVERIFY(stored.contains(QStringLiteral("localDBTables")));
        QVERIFY(stored.contains(QStringLiteral("localFiles")));
    }

private:
    DemoServer m_server;
    MemoryProtectedStorage m_secrets;
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
