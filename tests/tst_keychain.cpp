// Runs against a real Secret Service: the test starts itself again inside a private D-Bus session with an
// unlocked gnome-keyring, in a fresh HOME, so no user keyring is touched.
#include "Model.h"
#include "controller/StorageController.h"
#include "platform/KeychainProtectedStorage.h"
#include "support/EventOrder.h"
#include "support/TestEnv.h"

#include <QDateTime>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Marks a process that already runs inside the private bus session. main() sets it for the process
// it starts, which keeps that process from wrapping itself again, and initTestCase() skips the run
// when it is absent.
const char *WRAPPED = "BOOTHWISE_KEYCHAIN_WRAPPED";
// The euro sign makes the value non-ASCII, so a round trip that loses the encoding fails the
// comparison. The same value is what the file searches look for, as UTF-8 bytes.
const QString SECRET = QStringLiteral("kc-Secret-\u20AC-4711");

// Decides in main() whether the run can be wrapped. When either program is missing from the PATH,
// the tests start unwrapped and initTestCase() skips them.
bool toolsPresent()
{
    return !QStandardPaths::findExecutable(QStringLiteral("dbus-run-session")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty();
}

// Whether any file below `dir` holds `text` in plain UTF-8.
bool anyFileContains(const QString &dir, const QString &text)
{
    // Without QDir::Hidden the search would pass over dot files and dot directories such as
    // .config or .local, where settings and keyrings usually live.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(text.toUtf8()))
            return true;
    }
    return false;
}

// Child mode: a session bus that does not exist. Prints what the keychain answered.
int noBusChild()
{
    // Uses the same key and secret as the parent process, which afterwards searches its home
    // directory for that secret.
    KeychainProtectedStorage storage(KeychainProtectedStorage::SERVICE, 10000);
    QString error;
    const bool wrote = storage.write(QStringLiteral("deletePass"), SECRET, &error);
    const auto read = storage.read(QStringLiteral("deletePass"));
    QTextStream(stdout) << "wrote=" << wrote << " read=" << int(read.status) << Qt::endl;
    return 0;
}
} // namespace

// The tests share one keyring and the Model and StorageController singletons, and QtTest runs them
// in declaration order. The round trip expects "uploadPass" to be absent at its start, so it has
// to stay ahead of the tests that save that key.
class TestKeychain : public QObject
{
    Q_OBJECT
private slots:
    // A skip in initTestCase() skips every test of the class, so an unwrapped run ends here before
    // it touches a keychain.
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet(WRAPPED))
            QSKIP("dbus-run-session or gnome-keyring-daemon is not installed");
        TestEnv::isolate();
        // The daemon may still be registering its service when the test starts; wait until it answers.
        KeychainProtectedStorage probe(KeychainProtectedStorage::SERVICE, 5000);
        // Starting from Failed lets the loop run at least once. Ok and NotFound both count as an
        // answer; in a fresh keyring "probe" gives NotFound. After 100 failures, with 100 ms
        // between tries, the run is given up.
        ProtectedStorage::Status status = ProtectedStorage::Status::Failed;
        for (int i = 0; i < 100 && status == ProtectedStorage::Status::Failed; ++i) {
            status = probe.read(QStringLiteral("probe")).status;
            if (status == ProtectedStorage::Status::Failed)
                QTest::qWait(100);
        }
        QVERIFY2(status != ProtectedStorage::Status::Failed, "the secret service did not come up");
    }

    void secrets_roundTripThroughSecretService()
    {
        KeychainProtectedStorage storage;
        QString error;
        // The first read proves that the key starts out absent; otherwise a leftover value could
        // make the later comparison pass without a working write.
        QCOMPARE(storage.read(QStringLiteral("uploadPass")).status, ProtectedStorage::Status::NotFound);
        QVERIFY2(storage.write(QStringLiteral("uploadPass"), SECRET, &error), qPrintable(error));
        const auto r = storage.read(QStringLiteral("uploadPass"));
        QCOMPARE(r.status, ProtectedStorage::Status::Ok);
        QCOMPARE(r.value, SECRET);
        QVERIFY2(storage.remove(QStringLiteral("uploadPass"), &error), qPrintable(error));
        QCOMPARE(storage.read(QStringLiteral("uploadPass")).status, ProtectedStorage::Status::NotFound);
        // Removing a key that is already gone counts as success, so callers need not check for it
        // first.
        QVERIFY(storage.remove(QStringLiteral("uploadPass"), &error));
    }

    void storageController_restoresSecretsFromKeychain()
    {
        Model &m = Model::getInstance();
        StorageController &sc = StorageController::getInstance();
        m.deletePass = SECRET;
        m.password = QStringLiteral("a").repeated(64);
        QVERIFY(sc.saveConfig());
        QVERIFY(sc.saveLogin());
        // Blanking the model and reopening the store means that the values compared below can come
        // from loadData() alone, not from what was set above.
        m.deletePass = m.password = QString();
        sc.reopenStore();
        sc.loadData();
        QCOMPARE(m.deletePass, SECRET);
        QCOMPARE(m.password, QStringLiteral("a").repeated(64));
        QVERIFY(!m.loginDigestLost);
        // Neither the store, the log nor any fallback file holds a secret in plain text.
        QVERIFY(!anyFileContains(TestEnv::home(), SECRET));
    }

    // With the real keychain too, no timer or reply queued before a save runs before the save returns.
    void saves_runNoQueuedEventBeforeTheyReturn_data()
    {
        // Each row is matched by its text in the lambda below. A new row needs a branch of its own
        // there, because an unmatched name falls through to the last branch and runs remove().
        QTest::addColumn<QString>("operation");
        for (const char *operation : {"saveLogin", "saveConfig", "loadData", "saveStatus", "keychain write",
                                      "keychain read", "keychain remove"})
            QTest::addRow("%s", operation) << QString::fromLatin1(operation);
    }
    void saves_runNoQueuedEventBeforeTheyReturn()
    {
        QFETCH(QString, operation);
        Model &m = Model::getInstance();
        StorageController &sc = StorageController::getInstance();
        // Fresh values, so that each save writes the keychain.
        const QString fresh = QString::number(QDateTime::currentMSecsSinceEpoch());
        // The different prefixes keep the two values apart, so a mix-up of the two keys would fail
        // the comparisons.
        m.password = QStringLiteral("digest-") + fresh;
        m.uploadPass = QStringLiteral("upload-") + fresh;
        // Loading needs saved data, so the saves happen before the measured call, and the model is
        // blanked to show that the load filled it.
        if (operation == QLatin1String("loadData")) {
            QVERIFY(sc.saveConfig());
            QVERIFY(sc.saveLogin());
            sc.reopenStore();
            m.password = m.uploadPass = QString();
        }
        KeychainProtectedStorage direct;
        const QString key = QStringLiteral("deleteLeadPass");
        QString error;
        // Reading and removing need an existing entry. It is written outside the measured call so
        // that just one operation is observed.
        if (operation == QLatin1String("keychain read") || operation == QLatin1String("keychain remove"))
            QVERIFY2(direct.write(key, fresh, &error), qPrintable(error));
        // Stays true for loadData() and the keychain read, which give no bool; their results are
        // checked at the end.
        bool ok = true;
        ProtectedStorage::ReadResult read;
        const QStringList order = EventOrder::around([&] {
            if (operation == QLatin1String("saveLogin"))
                ok = sc.saveLogin();
            else if (operation == QLatin1String("saveConfig"))
                ok = sc.saveConfig();
            else if (operation == QLatin1String("saveStatus"))
                ok = sc.saveStatus();
            else if (operation == QLatin1String("loadData"))
                sc.loadData();
            else if (operation == QLatin1String("keychain write"))
                ok = direct.write(key, fresh, &error);
            else if (operation == QLatin1String("keychain read"))
                read = direct.read(key);
            else
                ok = direct.remove(key, &error);
        });
        QVERIFY2(ok, qPrintable(error));
        // Three entries must be recorded, with "returned" at the front. If the operation ran a
        // nested event loop, an event queued beforehand would be recorded ahead of it.
        QCOMPARE(order.size(), 3);
        QCOMPARE(order.first(), QStringLiteral("returned"));
        // The call did its work through the keychain.
        KeychainProtectedStorage check;
        // Reading through a separate object avoids relying on anything the controller or `direct`
        // may hold. The "saveStatus" row has no value check, just its result and the event order.
        if (operation == QLatin1String("saveLogin"))
            QCOMPARE(check.read(QStringLiteral("password")).value, QStringLiteral("digest-") + fresh);
        if (operation == QLatin1String("saveConfig"))
            QCOMPARE(check.read(QStringLiteral("uploadPass")).value, QStringLiteral("upload-") + fresh);
        if (operation == QLatin1String("loadData")) {
            QCOMPARE(m.password, QStringLiteral("digest-") + fresh);
            QCOMPARE(m.uploadPass, QStringLiteral("upload-") + fresh);
        }
        if (operation == QLatin1String("keychain write"))
            QCOMPARE(check.read(key).value, fresh);
        if (operation == QLatin1String("keychain read"))
            QCOMPARE(read.value, fresh);
        if (operation == QLatin1String("keychain remove"))
            QCOMPARE(check.read(key).status, ProtectedStorage::Status::NotFound);
    }

    // A keychain that does not answer in time fails the call (fail closed); once it has answered, later
    // calls work again.
    void slowKeychain_failsInTimeAndRecovers()
    {
        // A time limit of 0 leaves the service no time to reply, so the write has to give up at
        // once and report the reason.
        KeychainProtectedStorage impatient(KeychainProtectedStorage::SERVICE, 0);
        QString error;
        QVERIFY(!impatient.write(QStringLiteral("customerModePassword"), SECRET, &error));
        QVERIFY2(error.startsWith(QStringLiteral("keychain did not answer")), qPrintable(error));
        KeychainProtectedStorage patient;
        // "probe" is never written, so NotFound means a real answer, while Failed keeps the wait
        // going for up to 10 s.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return patient.read(QStringLiteral("probe")).status == ProtectedStorage::Status::NotFound;
            },
            10000));
        // Repeats the write under the key that timed out, which shows that the earlier failure
        // does not block it.
        QVERIFY2(patient.write(QStringLiteral("customerModePassword"), SECRET, &error), qPrintable(error));
        QCOMPARE(patient.read(QStringLiteral("customerModePassword")).value, SECRET);
    }

    void noSecretService_failsWithoutPlainTextFallback()
    {
        // A separate process is needed because this one runs on a working bus. It gets the same
        // HOME, so the search at the end also covers files that the child left behind.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=/nonexistent/boothwise-bus"));
        env.insert(QStringLiteral("HOME"), TestEnv::home());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--no-bus-child")});
        // The child makes two keychain calls with a limit of 10000 each, so 60 s leaves ample room
        // for both to time out.
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(),
                 QStringLiteral("wrote=0 read=%1").arg(int(ProtectedStorage::Status::Failed)));
        QVERIFY(!anyFileContains(TestEnv::home(), SECRET));
    }
};

int main(int argc, char **argv)
{
    // This check has to come first: the child inherits the marker variable and would otherwise run
    // the whole test class again instead of its two calls.
    if (argc > 1 && qstrcmp(argv[1], "--no-bus-child") == 0) {
        QCoreApplication app(argc, argv);
        return noBusChild();
    }
    if (!qEnvironmentVariableIsSet(WRAPPED) && toolsPresent()) {
        QCoreApplication app(argc, argv);
        // Declared before the process, so it is destroyed after it; the directory is deleted when
        // main() returns.
        QTemporaryDir home(QDir::tempPath() + QStringLiteral("/boothwise-keyring-XXXXXX"));
        QProcess wrapped;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(WRAPPED), QStringLiteral("1"));
        env.insert(QStringLiteral("HOME"), home.path());
        // dbus-run-session sets a new bus address. Dropping the inherited address and runtime
        // directory keeps the wrapped processes from finding the user's own session.
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        wrapped.setProcessEnvironment(env);
        wrapped.setProcessChannelMode(QProcess::ForwardedChannels);
        // After -c comes the script, then the test's path as $0 and the arguments as $@. printf
        // feeds the unlock password without a newline, and exec replaces the shell, so the exit
        // code seen below is the test's own.
        QStringList args{
            QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
            QStringLiteral("printf %s any-password | gnome-keyring-daemon --unlock --components=secrets "
                           ">/dev/null; exec \"$0\" \"$@\""),
            QCoreApplication::applicationFilePath()};
        for (int i = 1; i < argc; ++i)
            args.append(QString::fromLocal8Bit(argv[i]));
        wrapped.start(QStringLiteral("dbus-run-session"), args);
        // Exit code 2 means no end within four minutes and 3 means a crash; otherwise the wrapped
        // test's own exit code is passed on.
        if (!wrapped.waitForFinished(240000))
            return 2;
        return wrapped.exitStatus() == QProcess::NormalExit ? wrapped.exitCode() : 3;
    }
    // Reached inside the wrapped session, or directly when a tool is missing, in which case the
    // tests are skipped.
    QCoreApplication app(argc, argv);
    TestKeychain t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_keychain.moc"
