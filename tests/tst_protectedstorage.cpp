/*
 * Saves and loads secrets through StorageController while an in-memory protected storage stands in
 * for the keychain, then checks that storage, the plain store file and the log. A test typically
 * sets fields on the shared Model, saves, and calls restart() to have them filled again from what
 * was stored. The model, the controller and the fake storage are shared by all tests, so init()
 * has to reset them each time; some tests end with the storage still failing and rely on that
 * reset.
 */
#include "Model.h"
#include "controller/StorageController.h"
#include "platform/MemoryProtectedStorage.h"
#include "support/AppState.h"
#include "support/EventOrder.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QTest>

class TestProtectedStorage : public QObject
{
    Q_OBJECT
    MemoryProtectedStorage &secrets = AppState::secrets();

    // The process and the Model object live on, so a field keeps its old value until the load
    // overwrites it. A test that wants proof of a reload clears or changes the field first.
    static void restart()
    {
        StorageController::getInstance().reopenStore();
        StorageController::getInstance().loadData();
    }

private slots:
    void initTestCase() { TestEnv::isolate(); }
    void init() { QVERIFY(AppState::reset()); }

    void secrets_goToProtectedStorageOnly()
    {
        Model &m = Model::getInstance();
        m.deletePass = QStringLiteral("s3cr3t-delete");
        m.password = QStringLiteral("0123456789abcdef");
        StorageController::getInstance().saveConfig();
        StorageController::getInstance().saveLogin();
        QCOMPARE(secrets.valueOf(QStringLiteral("deletePass")), QStringLiteral("s3cr3t-delete"));
        QCOMPARE(secrets.valueOf(QStringLiteral("password")), QStringLiteral("0123456789abcdef"));
        // Read from disk, not through the store's own getters, so the checks see the bytes another
        // program would see.
        const QString plain = TestEnv::readFile(StorageController::getInstance().store().filePath());
        QVERIFY(!plain.contains(QStringLiteral("s3cr3t-delete")));
        QVERIFY(!plain.contains(QStringLiteral("0123456789abcdef")));
        // The plain store keeps a marker with the key's name in place of the secret. That is how a
        // later load can tell a secret that was set from one that never was.
        QVERIFY(plain.contains(QStringLiteral("protected:deletePass")));
        QVERIFY(!TestEnv::logText().contains(QStringLiteral("s3cr3t")));
        m.deletePass = QString();
        restart();
        QCOMPARE(m.deletePass, QStringLiteral("s3cr3t-delete"));
        // Unchanged secrets are not written again.
        const int writes = secrets.writeCount();
        StorageController::getInstance().saveConfig();
        QCOMPARE(secrets.writeCount(), writes);
    }

    void emptyAndNoneSecrets_keepTheGuardOpen()
    {
        Model &m = Model::getInstance();
        // Empty and null are two different states that must both survive the round trip. Comparing
        // QStrings with == treats them as equal, which is why isNull() is checked on its own after
        // the restart.
        m.uploadPass = QStringLiteral("");
        m.deletePass = QString();
        StorageController::getInstance().saveConfig();
        QVERIFY(!secrets.contains(QStringLiteral("uploadPass")));
        // Even a keychain that fails does not matter for values that need none.
        secrets.setFailing(true);
        restart();
        QVERIFY(!m.uploadPass.isNull());
        QVERIFY(m.uploadPass.isEmpty());
        QVERIFY(m.deletePass.isNull());
        QVERIFY(!Model::passwordRequired(m.uploadPass));
        // With no password set, whatever is typed matches; this is the open guard.
        QVERIFY(Model::passwordMatches(m.deletePass, QStringLiteral("anything")));
    }

    void unreadableSecret_guardAcceptsNothing()
    {
        Model &m = Model::getInstance();
        m.customerModePassword = QStringLiteral("exit-me");
        StorageController::getInstance().saveConfig();
        // Failing starts after the save, so the secret is in the storage but cannot be read at the
        // restart.
        secrets.setFailing(true);
        m.customerModePassword = QString();
        restart();
        QVERIFY(Model::isUnreadableSecret(m.customerModePassword));
        QVERIFY(Model::passwordRequired(m.customerModePassword));
        // The last of the typed values is the marker the field now holds. A plain comparison of
        // field and input would accept it, so passwordMatches() has to refuse it explicitly.
        for (const QString &typed :
             {QStringLiteral("exit-me"), QStringLiteral(""), QString(), Model::UNREADABLE_SECRET})
            QVERIFY(!Model::passwordMatches(m.customerModePassword, typed));
        QVERIFY(Model::UNREADABLE_SECRET.startsWith(QChar(u'\0')));
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("StorageController: protected storage: cannot read customerModePassword")));
        // Saving while still unreadable keeps the stored secret for a later start.
        StorageController::getInstance().saveConfig();
        // During the save above the field held the marker, not the password. Reading back with a
        // working storage shows that the marker did not replace "exit-me".
        secrets.setFailing(false);
        restart();
        QCOMPARE(m.customerModePassword, QStringLiteral("exit-me"));
    }

    void secretMissingFromKeychain_isUnreadableNotNone()
    {
        Model &m = Model::getInstance();
        m.deleteLeadPass = QStringLiteral("dl");
        StorageController::getInstance().saveConfig();
        secrets.clear(); // the keychain lost it, the store still says it is set
        restart();
        QVERIFY(Model::isUnreadableSecret(m.deleteLeadPass));
        QVERIFY(!Model::passwordMatches(m.deleteLeadPass, QStringLiteral("dl")));
    }

    void unreadableLoginDigest_asksForNewLogin()
    {
        Model &m = Model::getInstance();
        m.password = QStringLiteral("abcd");
        StorageController::getInstance().saveLogin();
        secrets.setFailing(true);
        restart();
        // The digest gets no marker: it becomes null, and loginDigestLost tells this case from a
        // user who never logged in.
        QVERIFY(m.password.isNull());
        QVERIFY(m.loginDigestLost);
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("StorageController: loadData ERROR: the password digest cannot be read")));
    }

    void refusedWrite_keepsSecretForSessionAndLogsLengthOnly()
    {
        Model &m = Model::getInstance();
        secrets.setFailing(true);
        m.uploadPass = QStringLiteral("up-secret");
        // A refused secret does not make the save fail; the refusal shows up in the log, where
        // "up-secret" appears as its 9 characters of length.
        QVERIFY(StorageController::getInstance().saveConfig());
        QCOMPARE(m.uploadPass, QStringLiteral("up-secret"));
        const QString log = TestEnv::logText();
        QVERIFY(
            log.contains(QStringLiteral("cannot store uploadPass (length 9), kept for this session only")));
        QVERIFY(!log.contains(QStringLiteral("up-secret")));
        // The next start knows a secret was set and keeps the guard closed.
        restart();
        QVERIFY(Model::isUnreadableSecret(m.uploadPass));
        // Once the keychain answers again, the next save stores it.
        secrets.setFailing(false);
        // The restart replaced the field with the marker, so the password has to be set again
        // before there is something to store.
        m.uploadPass = QStringLiteral("up-secret");
        StorageController::getInstance().saveConfig();
        QCOMPARE(secrets.valueOf(QStringLiteral("uploadPass")), QStringLiteral("up-secret"));
    }

    // A save is complete when it returns: no timer or reply queued before it runs in the middle of it.
    void saves_runNoQueuedEventBeforeTheyReturn_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char *operation : {"saveLogin", "saveConfig", "loadData", "saveStatus"})
            QTest::addRow("%s", operation) << QString::fromLatin1(operation);
    }
    void saves_runNoQueuedEventBeforeTheyReturn()
    {
        QFETCH(QString, operation);
        Model &m = Model::getInstance();
        StorageController &sc = StorageController::getInstance();
        // Fresh values, so that each save writes the protected storage.
        const QString fresh = QString::number(QDateTime::currentMSecsSinceEpoch());
        m.password = QStringLiteral("digest-") + fresh;
        m.uploadPass = QStringLiteral("upload-") + fresh;
        m.customerModePassword = QStringLiteral("leave-") + fresh;
        // A load needs something to find: the values are stored first, then cleared in memory.
        if (operation == QLatin1String("loadData")) {
            QVERIFY(sc.saveConfig());
            QVERIFY(sc.saveLogin());
            sc.reopenStore();
            m.password = m.uploadPass = m.customerModePassword = QString();
        }
        // Stays true for loadData, whose branch assigns no result.
        bool ok = true;
        const QStringList order = EventOrder::around([&] {
            if (operation == QLatin1String("saveLogin"))
                ok = sc.saveLogin();
            else if (operation == QLatin1String("saveConfig"))
                ok = sc.saveConfig();
            else if (operation == QLatin1String("saveStatus"))
                ok = sc.saveStatus();
            else
                sc.loadData();
        });
        QVERIFY(ok);
        // Three entries are expected, with the call's own return first. An event loop run inside
        // the call would let a queued event get in ahead of "returned".
        QCOMPARE(order.size(), 3);
        QCOMPARE(order.first(), QStringLiteral("returned"));
        // The call did its work through the protected storage.
        if (operation == QLatin1String("saveLogin"))
            QCOMPARE(secrets.valueOf(QStringLiteral("password")), QStringLiteral("digest-") + fresh);
        // For saveStatus no secret is compared; its row rests on the result and the order.
        if (operation == QLatin1String("saveConfig"))
            QCOMPARE(secrets.valueOf(QStringLiteral("uploadPass")), QStringLiteral("upload-") + fresh);
        if (operation == QLatin1String("loadData")) {
            QCOMPARE(m.password, QStringLiteral("digest-") + fresh);
            QCOMPARE(m.customerModePassword, QStringLiteral("leave-") + fresh);
        }
    }
};

QTEST_MAIN(TestProtectedStorage)
#include "tst_protectedstorage.moc"
