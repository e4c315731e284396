/*
 * Runs ServiceController::disasterBackup() against a demo server and checks what arrives there:
 * lead files, then images, then the log, one request per file under a shared backup id. Before
 * each test init() resets application and server, clears the folders and moves testStart up to the
 * server's latest request, so that backupPosts() leaves out what came earlier. A test then starts
 * a backup, waits for the popup's OK button and looks at the popup, the requests and the log.
 */
#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "platform/DeploymentSettings.h"
#include "platform/EmbeddedResources.h"
#include "platform/Http.h"
#include "platform/Runtime.h"
#include "support/AppState.h"
#include "support/DemoServer.h"
#include "support/TestEnv.h"
#include "utils/Logger.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QTest>

class TestBackup : public QObject
{
    Q_OBJECT
    DemoServer server;
    // A position in the server's request sequence. Moving it forward within a test separates a
    // second backup from the first.
    qint64 testStart = 0;
    QString leads, images;

    static Model &m() { return Model::getInstance(); }
    static ServiceController &sc() { return ServiceController::getInstance(); }

    // The OK button comes after a success as well as after an error, so true means only that the
    // backup has ended; the popup's texts tell how. The wait keeps the event loop running, which
    // the uploads need, and gives up after 20 s.
    bool waitEnd()
    {
        return QTest::qWaitFor([] { return sc().popup()->hasOkButton(); }, 20000);
    }

    QList<DemoServer::Request> backupPosts()
    {
        QList<DemoServer::Request> out;
        for (const DemoServer::Request &r : server.requests(testStart))
            if (r.path.endsWith(QStringLiteral("get_disaster_files.php")))
                out.append(r);
        return out;
    }
    // The names of the files the server stored under this id. A set has no order, so the order of
    // sending is checked separately from the requests; a missing folder gives an empty set.
    QSet<QString> received(const QString &backupId) const
    {
        const QStringList names =
            QDir(server.storeDir() + QStringLiteral("/backups/") + backupId).entryList(QDir::Files);
        return QSet<QString>(names.cbegin(), names.cend());
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        m().init();
        m().appVersion = QStringLiteral("2.0.0");
        QVERIFY2(server.start(), qPrintable(server.errorText()));
        DeploymentSettings::getInstance().setBootstrapServer(server.baseUrl());
        const QString home = TestEnv::home();
        leads = home + QStringLiteral("/store/leads");
        images = home + QStringLiteral("/store/images");
    }

    void init()
    {
        // The reset comes before the model is set up, because it also puts customer and user back
        // to their fresh values.
        QVERIFY(AppState::reset());
        QVERIFY(server.reset());
        m().customer = QStringLiteral("demo");
        // A name outside ASCII shows whether the text keeps its encoding on the way to the server.
        m().user = QStringLiteral("björn");
        // The folders are not created again here; writeFile() does so when a test needs them, and
        // otherwise they stay missing.
        QDir(leads).removeRecursively();
        QDir(images).removeRecursively();
        m().leadDirectory = leads;
        m().imageDirectory = images;
        testStart = server.lastSeq();
    }

    void backup_sendsEveryRegularFileUnderOneId_data()
    {
        QTest::addColumn<bool>("withUser");
        QTest::addColumn<QString>("editor");
        QTest::addRow("selected user") << true << "Chloé Martin";
        QTest::addRow("no user") << false << "";
    }
    void backup_sendsEveryRegularFileUnderOneId()
    {
        QFETCH(bool, withUser);
        // The username is expected as the editor of the backup. Without a user the list stays
        // empty and the editor is sent as an empty text.
        if (withUser)
            m().users->setItems({XmlElement::parse(QStringLiteral(R"(<user username="Chloé Martin"/>)"))});
        TestEnv::writeFile(leads + QStringLiteral("/1.xml"), "<lead><id>1</id></lead>");
        TestEnv::writeFile(leads + QStringLiteral("/2.xml"), "<lead><id>2</id></lead>");
        // This file and the symbolic link below are there to be left out: neither may show up
        // among the requests or the stored files.
        TestEnv::writeFile(leads + QStringLiteral("/sub/3.xml"), "not listed: inside a folder");
        QFile::link(leads + QStringLiteral("/1.xml"), leads + QStringLiteral("/link.xml"));
        TestEnv::writeFile(images + QStringLiteral("/10.jpg"), QByteArray(300000, 'j'));
        Logger::getInstance().log(QStringLiteral("before the backup"));

        sc().disasterBackup();
        // disasterBackup() returns while the uploads are still to come, so this checks the mode
        // during the backup; it has to be back to normal once the popup offers OK.
        QCOMPARE(Runtime::getInstance().idleMode(), Runtime::IdleMode::KeepAwake);
        QVERIFY(waitEnd());
        QCOMPARE(sc().popup()->headline(), QStringLiteral("Backup"));
        QCOMPARE(sc().popup()->subline(), QStringLiteral("Backup done."));
        QCOMPARE(Runtime::getInstance().idleMode(), Runtime::IdleMode::Normal);
        QCOMPARE(sc().popup()->progressText(), QStringLiteral("100%"));

        const QList<DemoServer::Request> posts = backupPosts();
        // Two leads, one image and the log make four; the file in the subfolder and the link would
        // make it six.
        QCOMPARE(posts.size(), 4);
        const QString id = posts.first().vars.value(QStringLiteral("backup_id"));
        QVERIFY(!id.isEmpty());
        QStringList order;
        for (const DemoServer::Request &r : posts) {
            QCOMPARE(r.vars.value(QStringLiteral("backup_id")), id);
            QCOMPARE(r.vars.value(QStringLiteral("customer")), QStringLiteral("demo"));
            QCOMPARE(r.vars.value(QStringLiteral("user")), QStringLiteral("björn"));
            // value() gives an empty text for a missing variable too, so this check is what proves
            // that the editor is sent even when no user is selected.
            QVERIFY(r.vars.contains(QStringLiteral("editor")));
            QTEST(r.vars.value(QStringLiteral("editor")), "editor");
            // The file name is not among the variables; it is taken from the multipart part named
            // Filedata.
            for (const QJsonValue &part : r.raw.value(QStringLiteral("parts")).toArray())
                if (part.toObject().value(QStringLiteral("name")).toString() == QStringLiteral("Filedata"))
                    order << part.toObject().value(QStringLiteral("filename")).toString();
        }
        // Leads come first, then images, and the log last, so that it can include the entries
        // about the other files.
        QCOMPARE(order, (QStringList{"1.xml", "2.xml", "10.jpg", "boothwise.log"}));
        QCOMPARE(received(id), (QSet<QString>{"1.xml", "2.xml", "10.jpg", "boothwise.log"}));
        // The log went as it was when its turn came: a beginning of the file as it is now.
        QFile sentLog(server.storeDir() + QStringLiteral("/backups/") + id +
                      QStringLiteral("/boothwise.log"));
        QVERIFY(sentLog.open(QIODevice::ReadOnly));
        const QByteArray sent = sentLog.readAll();
        // The entry about the image is already in the copy that was sent, so the log was read
        // after the image's turn had begun.
        QVERIFY(sent.contains("DisasterBackup: uploadFile url:10.jpg size:300000"));
        QVERIFY(TestEnv::logText().toUtf8().startsWith(sent));
        QVERIFY(TestEnv::logText().contains(QStringLiteral("DisasterBackup: lead directory files:2")));
        QVERIFY(TestEnv::logText().contains(QStringLiteral("DisasterBackup: image directory files:1")));
        // Nothing was moved or removed.
        QVERIFY(QFile::exists(leads + QStringLiteral("/1.xml")) &&
                QFile::exists(images + QStringLiteral("/10.jpg")));

        // A second backup carries another id.
        testStart = server.lastSeq();
        sc().disasterBackup();
        QVERIFY(waitEnd());
        const QList<DemoServer::Request> again = backupPosts();
        QCOMPARE(again.size(), 4);
        QVERIFY(again.first().vars.value(QStringLiteral("backup_id")) != id);
    }

    void backup_withoutFoldersSendsLogAlone()
    {
        // Covers both ways of having no folder: a path that does not exist and an empty path.
        // Neither is an error, and the log still goes out.
        m().leadDirectory = leads + QStringLiteral("-missing");
        m().imageDirectory = QString();
        sc().disasterBackup();
        QVERIFY(waitEnd());
        QCOMPARE(sc().popup()->subline(), QStringLiteral("Backup done."));
        QCOMPARE(backupPosts().size(), 1);
        const QString log = TestEnv::logText();
        QVERIFY(log.contains(QStringLiteral("DisasterBackup: No lead directory")));
        QVERIFY(log.contains(QStringLiteral("DisasterBackup: No image directory")));
    }

    void backup_withoutAnyFileSendsNothing()
    {
        // init() has removed the lead and image folders, and this path points into a folder that
        // does not exist, so there is not even a log to send. The reset before the next test
        // restores the path.
        Logger::getInstance().file = TestEnv::home() + QStringLiteral("/no-such-folder/boothwise.log");
        sc().disasterBackup();
        QVERIFY(waitEnd());
        QCOMPARE(sc().popup()->headline(), QStringLiteral("Backup"));
        QCOMPARE(sc().popup()->subline(), QStringLiteral("no files to backup!"));
        QCOMPARE(backupPosts().size(), 0);
        QCOMPARE(Runtime::getInstance().idleMode(), Runtime::IdleMode::Normal);
    }

    void backup_failedUploadStopsTheRest_data()
    {
        QTest::addColumn<QString>("mode");
        // Four kinds of bad answer that all have to end in the same error message.
        for (const char *mode : {"http500", "malformed_xml", "empty_body", "short_body"})
            QTest::addRow("%s", mode) << mode;
    }
    void backup_failedUploadStopsTheRest()
    {
        QFETCH(QString, mode);
        TestEnv::writeFile(leads + QStringLiteral("/1.xml"), "<lead/>");
        TestEnv::writeFile(leads + QStringLiteral("/2.xml"), "<lead/>");
        QVERIFY(server.setFault(QStringLiteral("get_disaster_files.php"), mode));
        sc().disasterBackup();
        QVERIFY(waitEnd());
        QCOMPARE(sc().popup()->headline(), m().text(QStringLiteral("error")));
        QCOMPARE(sc().popup()->subline(),
                 m().text(QStringLiteral("connectionError")) + QStringLiteral(" (fileIOError)"));
        // Two leads and the log were waiting. A single request shows that the first failure ends
        // the backup, with no second try and without sending the rest.
        QCOMPARE(backupPosts().size(), 1);
        QCOMPARE(Runtime::getInstance().idleMode(), Runtime::IdleMode::Normal);
        QVERIFY(TestEnv::logText().contains(QStringLiteral("DisasterBackup: disasterUploadIOError: ")));
    }

    void backup_vanishedFileEndsWithFileNotFound()
    {
        TestEnv::writeFile(leads + QStringLiteral("/1.xml"), "<lead/>");
        TestEnv::writeFile(leads + QStringLiteral("/2.xml"), "<lead/>");
        // The hanging answer holds the upload of 1.xml open, which leaves time to delete 2.xml
        // after the backup has listed it but before its turn comes.
        QVERIFY(server.setFault(QStringLiteral("get_disaster_files.php"), QStringLiteral("hang")));
        sc().disasterBackup();
        // Once the server has recorded the first request, the list of files is settled and the
        // deletion below can no longer keep 2.xml off it.
        QVERIFY(QTest::qWaitFor([&] { return backupPosts().size() == 1; }, 10000));
        QFile::remove(leads + QStringLiteral("/2.xml"));
        // Lets the first upload finish, so the backup moves on to the file that is now gone.
        QVERIFY(server.clearFault(QStringLiteral("get_disaster_files.php")));
        QVERIFY(waitEnd());
        QCOMPARE(sc().popup()->headline(), QStringLiteral("Error"));
        QCOMPARE(sc().popup()->subline(), QStringLiteral("file not found"));
        // Still only the request for 1.xml: nothing is sent for the missing file, and the log
        // after it is not sent either.
        QCOMPARE(backupPosts().size(), 1);
        QCOMPARE(Runtime::getInstance().idleMode(), Runtime::IdleMode::Normal);
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
