/*
 * Checks that AppState::reset() undoes what a test leaves in the model, the controllers, the store
 * and keychain, and the network and logger. A snapshot of the model is taken before the first
 * test; the model test fills the members with other values, resets and compares a second snapshot
 * with the first. The other tests disturb the singletons directly and compare them with values
 * they read beforehand or with fixed ones.
 */
#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "controller/ContentController.h"
#include "controller/DatabaseController.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "kit/PopUpManager.h"
#include "platform/AtomicFile.h"
#include "platform/Http.h"
#include "platform/MemoryProtectedStorage.h"
#include "support/AppState.h"
#include "support/FakeNetwork.h"
#include "support/TestEnv.h"
#include "utils/Logger.h"

#include <QFile>
#include <QPointer>
#include <QTest>
#include <QVariantMap>
#include <QWidget>

// The clean application state the suites start from: whatever a test leaves behind, the next one finds the
// state of a fresh process. The fresh values are taken from this process's own untouched model.
class TestAppState : public QObject
{
    Q_OBJECT

    static Model &m() { return Model::getInstance(); }

    // The data members the fixture resets, as the model holds them now.
    static QVariantMap modelState()
    {
        // Documents go in as text and containers as their size, so that plain QVariant comparison
        // works. A container therefore counts as changed only when its number of entries differs,
        // which is why dirtyModel() adds entries.
        const Model &model = m();
        return {{"relationValidatorsByID", model.relationValidatorsByID.size()},
                {"requireScreenRefresh", model.requireScreenRefresh},
                {"dbReady", model.dbReady},
                {"sheetSelected", model.sheetSelected},
                {"currentLead", model.currentLead.toString()},
                {"leadSelected", model.leadSelected()},
                {"leadCounter", model.leadCounter},
                {"langSelected", model.langSelected()},
                {"lang", model.lang},
                {"userSelected", model.userSelected},
                {"ocrLanguages", model.ocrLanguages.toString()},
                {"colors", model.colors.toString()},
                {"layout", model.layout.toString()},
                {"content", model.content.toString()},
                {"customer", model.customer},
                {"user", model.user},
                {"password", model.password},
                {"serverURL", model.serverURL},
                {"lastUpdate", model.lastUpdate},
                {"disasterStruck", model.disasterStruck},
                {"debug", model.debug},
                {"sendAPIData", model.sendAPIData},
                {"deleteVerifiedLead", model.deleteVerifiedLead},
                {"sendImages", model.sendImages},
                {"uploadPass", model.uploadPass},
                {"deletePass", model.deletePass},
                {"deleteLeadPass", model.deleteLeadPass},
                {"dbEnabled", model.dbEnabled},
                {"sendContentEnabled", model.sendContentEnabled},
                {"customerModeEnabled", model.customerModeEnabled},
                {"customerMode", model.customerMode},
                {"customerModePassword", model.customerModePassword},
                {"customerModeTimer1", model.customerModeTimer1},
                {"customerModeTimer2", model.customerModeTimer2},
                {"multimediaMode", model.multimediaMode},
                {"local", model.local.toString()},
                {"sheets", model.sheets->size()},
                {"leads", model.leads->size()},
                {"languages", model.languages->size()},
                {"users", model.users->size()},
                {"fileList", model.fileList.toString()},
                {"localFiles", model.localFiles.size()},
                {"localDBTables", model.localDBTables.size()},
                {"loginDigestLost", model.loginDigestLost}};
    }

    // What a test might leave behind in every member.
    static void dirtyModel()
    {
        Model &model = m();
        const XmlElement doc = XmlElement::parse(QByteArray("<x>left over</x>"));
        // A null validator is enough, since only the size of the map is compared.
        model.relationValidatorsByID.insert(QStringLiteral("f1"), nullptr);
        model.requireScreenRefresh = true;
        model.dbReady = true;
        model.sheetSelected = 3;
        model.currentLead = doc;
        model.setLeadSelected(4);
        model.leadCounter = 17;
        model.setLangSelected(2);
        model.lang = QStringLiteral("de-DE");
        model.userSelected = 5;
        // These members are compared by their text, so one small document can serve all six.
        model.ocrLanguages = model.colors = model.layout = model.content = model.local = model.fileList = doc;
        model.customer = model.user = model.password = model.serverURL = model.lastUpdate =
            QStringLiteral("x");
        model.uploadPass = model.deletePass = model.deleteLeadPass = model.customerModePassword =
            QStringLiteral("secret");
        model.disasterStruck = model.debug = model.sendAPIData = model.dbEnabled = model.sendContentEnabled =
            model.customerModeEnabled = model.customerMode = model.multimediaMode = model.loginDigestLost =
                true;
        // The flags above are set to true and these two to false: a leftover can be noticed only
        // where it differs from the fresh value.
        model.deleteVerifiedLead = model.sendImages = false;
        model.customerModeTimer1 = model.customerModeTimer2 = 99;
        model.sheets->setItems({doc});
        model.leads->setItems({LeadReference{}});
        model.languages->setItems({doc});
        model.users->setItems({doc});
        model.localFiles.insert(QStringLiteral("abc"), LocalFileRecord{});
        model.localDBTables.append(DBTableReference{});
    }

    // Filled once in initTestCase() and only read afterwards.
    QVariantMap m_fresh;
    FakeNetwork *m_net = nullptr;
    QWidget m_stage;

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        // This has to come before any test runs: a snapshot of a model already changed would make
        // the leftovers look like fresh values.
        m_fresh = modelState();
        m_net = new FakeNetwork(this);
        m_stage.resize(800, 600);
        // The stage is a member of the test object, so it stays valid as the popup root for all
        // the tests.
        PopUpManager::setRoot(&m_stage);
    }

    void modelMembers_comeBackAsInAFreshProcess()
    {
        dirtyModel();
        QVERIFY(AppState::reset());
        const QVariantMap now = modelState();
        // Walks the fresh snapshot by key, so the failure message can name the member that kept
        // its value. A key missing from the second snapshot would yield an invalid QVariant.
        for (auto it = m_fresh.cbegin(); it != m_fresh.cend(); ++it)
            QVERIFY2(now.value(it.key()) == it.value(),
                     qPrintable(it.key() + QStringLiteral(": ") + now.value(it.key()).toString()));
    }

    void controllers_comeBackIdleWithFreshPopups()
    {
        ServiceController &service = ServiceController::getInstance();
        ContentController &content = ContentController::getInstance();
        DatabaseController &database = DatabaseController::getInstance();
        // QPointer turns null when its popup is deleted. With raw pointers, a new popup placed at
        // the address of a deleted one would look like the old one, and the comparison below would
        // fail by chance.
        const QPointer<ServicePopup> before[] = {service.popup(), content.popup(), database.popup()};
        // Read before they are set to 0 below, so the test needs no copy of the default pauses.
        const double pauses[] = {service.uploadStepPause, content.loadAssetsPause, database.tableDataPause};
        service.popup()->showError(QStringLiteral("left"), QStringLiteral("over"));
        service.uploading = true;
        content.hadErrors = true;
        service.uploadStepPause = content.loadAssetsPause = database.tableDataPause = 0;
        QVERIFY(AppState::reset());
        // Carries out pending deleteLater() calls now, so the popups fetched next are ones that
        // outlive the clean-up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const ServicePopup *after[] = {service.popup(), content.popup(), database.popup()};
        for (int i = 0; i < 3; ++i) {
            QVERIFY(after[i]);
            QVERIFY(after[i] != before[i].data());
        }
        // A popup that still carried the error shown above would have its OK button.
        QVERIFY(!service.popup()->hasOkButton());
        QVERIFY(!service.uploading);
        QVERIFY(!content.hadErrors);
        QCOMPARE(service.uploadStepPause, pauses[0]);
        QCOMPARE(content.loadAssetsPause, pauses[1]);
        QCOMPARE(database.tableDataPause, pauses[2]);
    }

    void storeAndKeychain_comeBackEmptyAndWorking()
    {
        // Starts from a reset so that the keychain held by AppState is the one in use before the
        // login is saved.
        QVERIFY(AppState::reset());
        StorageController &storage = StorageController::getInstance();
        MemoryProtectedStorage &keychain = AppState::secrets();
        QCOMPARE(storage.protectedStorage(), &keychain);
        m().customer = QStringLiteral("acme");
        m().password = QStringLiteral("0123456789abcdef");
        QVERIFY(storage.saveLogin());
        // Both places must have been written at this point; otherwise the checks after the second
        // reset would pass without anything having been cleared.
        QVERIFY(keychain.contains(QStringLiteral("password")));
        QVERIFY(QFile::exists(storage.store().filePath()));
        // Breaks saving in three ways at once: the keychain fails, file writes fail from the first
        // byte, and the controller has no keychain at all. This has to follow saveLogin(), which
        // needs them working.
        keychain.setFailing(true);
        AtomicFile::setFailAfterBytesForTests(0);
        storage.setProtectedStorage(nullptr);

        QVERIFY(AppState::reset());
        QCOMPARE(storage.protectedStorage(), &keychain);
        QVERIFY(!keychain.contains(QStringLiteral("password")));
        // Not only the open store: its file is gone, so a restart finds nothing either.
        QVERIFY(!storage.store().contains(QStringLiteral("customer")));
        storage.reopenStore();
        QVERIFY(!storage.store().contains(QStringLiteral("customer")));
        // Writes work again, to the store and the keychain.
        m().password = QStringLiteral("fedcba9876543210");
        QVERIFY(storage.saveLogin());
        // The password differs from the first one, so a value left from before the reset cannot
        // satisfy this check.
        QCOMPARE(keychain.valueOf(QStringLiteral("password")), QStringLiteral("fedcba9876543210"));
    }

    void networkAndLog_comeBackToTheirPlace()
    {
        Http::getInstance().setManager(m_net);
        Http::getInstance().setStallTimeoutMs(5);
        // Remembered before the path is changed below, as the place the reset has to return to.
        const QString logFile = Logger::getInstance().file;
        // Logged before the path changes, so the line lands in the original file. logText() reads
        // that same file again after the reset, and the last check shows that it was emptied as
        // well as put back.
        Logger::getInstance().log(QStringLiteral("AppState: left over"));
        Logger::getInstance().file = TestEnv::home() + QStringLiteral("/elsewhere.log");
        QVERIFY(AppState::reset());
        QVERIFY(Http::getInstance().manager() != m_net);
        QCOMPARE(Http::getInstance().stallTimeoutMs(), 60000);
        QCOMPARE(Logger::getInstance().file, logFile);
        QVERIFY(!TestEnv::logText().contains(QStringLiteral("left over")));
    }
};

QTEST_MAIN(TestAppState)
#include "tst_appstate.moc"
