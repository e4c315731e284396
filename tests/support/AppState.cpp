/*
 * Returns the application's singletons to their start-up state between tests. reset() first runs
 * the event loop until the content and database controllers are idle, then takes off the test
 * seams, and only then resets the model, the controllers, the keychain and the settings store,
 * with the log last. The keychain from secrets() is one object for the whole process, shared by
 * the tests and the storage controller.
 */
#include "AppState.h"

#include "Model.h"
#include "TestEnv.h"
#include "controller/ContentController.h"
#include "controller/DatabaseController.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "kit/AssetStore.h"
#include "platform/AtomicFile.h"
#include "platform/Http.h"
#include "platform/MemoryProtectedStorage.h"
#include "utils/Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QtDebug>

namespace {
constexpr int IDLE_TIMEOUT_MS = 30000;

// Opens the store anew in its default folder with none of its files left, as on a first start.
void emptyStore(StorageController &storage)
{
    // The path is asked for only after this first reopen, so it names the file in the default
    // folder even when a test had the store elsewhere.
    storage.reopenStore();
    const QFileInfo file(storage.store().filePath());
    QDir folder = file.absoluteDir();
    // The pattern also takes companion files: for a store named a.db it is "a*", which matches
    // a.db and a.db-journal alike.
    for (const QString &name : folder.entryList({file.completeBaseName() + u'*'}, QDir::Files | QDir::Hidden))
        folder.remove(name);
    storage.reopenStore();
}

void resetModel()
{
    // The model outlives each test, so a field added to it needs a line here unless start-up sets
    // it once.
    Model &m = Model::getInstance();
    // Kept: main, nav, theme, atlas, deviceId, appVersion, the device class, the scale and the folders.
    m.relationValidatorsByID.clear();
    m.requireScreenRefresh = false;
    m.dbReady = false;
    m.sheetSelected = 0;
    m.currentLead = XmlElement();
    m.setLeadSelected(0);
    m.leadCounter = 0;
    m.setLangSelected(0);
    m.lang = QStringLiteral("en-GB");
    m.userSelected = 0;
    m.ocrLanguages = XmlElement();
    m.colors = XmlElement();
    m.layout = XmlElement();
    m.content = XmlElement();
    m.customer = QString();
    m.user = QString();
    m.password = QString();
    m.serverURL = QString();
    m.lastUpdate = QString();
    m.disasterStruck = false;
    m.debug = false;
    m.sendAPIData = false;
    m.deleteVerifiedLead = true;
    m.sendImages = true;
    m.uploadPass = QString();
    m.deletePass = QString();
    m.deleteLeadPass = QString();
    m.dbEnabled = false;
    m.sendContentEnabled = false;
    m.customerModeEnabled = false;
    m.customerMode = false;
    m.customerModePassword = QString();
    m.customerModeTimer1 = 10;
    m.customerModeTimer2 = 10;
    m.multimediaMode = false;
    if (m.atlas)
        m.writeDefaultLocalization(); // init() has run: the default document is what start-up leaves
    else
        m.local = XmlElement();
    if (m.assets)
        m.assets->purge();
    // The lists are emptied in place, so pointers to them held elsewhere stay valid.
    m.sheets->clear();
    m.leads->clear();
    m.languages->clear();
    m.users->clear();
    m.fileList = XmlElement();
    m.localFiles.clear();
    m.localDBTables.clear();
    m.loginDigestLost = false;
}
} // namespace

namespace AppState {

MemoryProtectedStorage &secrets()
{
    // Static, so the address given to the storage controller stays good after the test that asked
    // for it.
    static MemoryProtectedStorage storage;
    return storage;
}

bool reset()
{
    ContentController &content = ContentController::getInstance();
    DatabaseController &database = DatabaseController::getInstance();
    ServiceController &service = ServiceController::getInstance();
    StorageController &storage = StorageController::getInstance();

    // An update still running would write into the state about to be cleared.
    const bool idle =
        QTest::qWaitFor([&] { return !content.isUpdating() && !database.isUpdating(); }, IDLE_TIMEOUT_MS);
    // The reset goes on regardless; only the result tells the caller that an update may still
    // write into the fresh state.
    if (!idle)
        qWarning("AppState::reset: an update of the content or the database did not end");

    // The seams come off before the store and the log are opened again, so a fault left by the
    // last test is not still set during the reset's own work.
    AtomicFile::setFailAfterBytesForTests(-1);
    Http::getInstance().setManager(nullptr);
    Http::getInstance().setStallTimeoutMs(60000);

    resetModel();

    service.resetPopup();
    service.uploading = false;
    service.uploadStepPause = 0.2;
    content.resetPopup();
    content.hadErrors = false;
    content.loadAssetsPause = 0.5;
    database.resetPopup();
    database.tableDataPause = 0.1;

    // The keychain is made working and empty, and handed over, before the store is reopened, so
    // the store never starts on the last test's secrets.
    MemoryProtectedStorage &keychain = secrets();
    keychain.setFailing(false);
    keychain.clear();
    storage.setProtectedStorage(&keychain);
    emptyStore(storage);

    Logger::getInstance().init(); // a test may have pointed the log elsewhere
    TestEnv::clearLog();
    return idle;
}

} // namespace AppState
