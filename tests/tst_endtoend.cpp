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
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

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
        QString stored;
        for (const QString &file : StorageController::getInstance().store().filePaths())
            stored += TestEnv::readFile(file);
        QVERIFY(StorageController::getInstance().store().filePath().startsWith(
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
        QVERIFY(stored.contains(QStringLiteral("localDBTables")));
        QVERIFY(stored.contains(QStringLiteral("localFiles")));
    }

private:
    DemoServer m_server;
    MemoryProtectedStorage m_secrets;
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
