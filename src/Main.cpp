#include "Main.h"

#include "Model.h"
#include "Theme.h"
#include "components/popups/InactivityPopup.h"
#include "components/popups/ServicePopup.h"
#include "components/popups/TestModePopup.h"
#include "controller/ContentController.h"
#include "controller/ContentDisplayController.h"
#include "controller/DatabaseController.h"
#include "controller/LogUploader.h"
#include "controller/ServiceController.h"
#include "controller/StorageController.h"
#include "controller/TimerController.h"
#include "kit/PopUpManager.h"
#include "kit/ScreenNavigator.h"
#include "platform/Runtime.h"
#include "screens/Login.h"
#include "screens/MainScreen.h"
#include "screens/MainScreenPhone.h"
#include "utils/Logger.h"

#include <QPainter>

namespace {
void log(const QString &line)
{
    Logger::getInstance().log(line);
}
} // namespace

Main::Main(QWidget *parent) : KitWidget(parent)
{
    setAccessibleName(QStringLiteral("Boothwise"));
    // The links to the singletons are taken now; creating the database controller creates its folder.
    Model::getInstance();
    Logger::getInstance();
    StorageController::getInstance();
    ServiceController::getInstance();
    ContentController::getInstance();
    DatabaseController::getInstance();
    // Logger::upload goes out through this uploader while Main lives.
    m_logUploader = new LogUploader(this);
}

Main::~Main()
{
    // The connections to the singletons go with this object; model.main is a guarded pointer.
    Model &model = Model::getInstance();
    if (m_theme && model.theme == m_theme.get())
        model.theme = nullptr;
}

QSize Main::stageSize() const
{
    const QWidget *w = window();
    if (w != this && w->isVisible() && !w->size().isEmpty())
        return w->size();
    return Runtime::getInstance().stageSize();
}

void Main::start()
{
    if (m_started)
        return;
    m_started = true;
    Model &model = Model::getInstance();
    StorageController &storage = StorageController::getInstance();
    Runtime &runtime = Runtime::getInstance();

    // 1. Which device this is; the theme, the navigator and every layout that differs read it.
    checkDevice();

    // 2. Exiting and suspend save the status.
    connect(&runtime, &Runtime::exiting, this, &Main::onExit);
    connect(&runtime, &Runtime::suspend, this, &Main::onSuspend);

    // 3. Default localisation, texture atlas, asset store.
    model.init();

    // 4. The stored configuration, login, selections, lead list, open lead and language.
    storage.loadData();

    // 5. What the storage controller asks of the application: the test-mode warning of a new lead.
    connect(&storage, &StorageController::testModeWarningRequested, this, [] {
        auto *popup = new TestModePopup();
        PopUpManager::addPopUp(popup, true, true);
    });
    // A lead opened, closed or deleted in customer mode starts or stops the inactivity timer; its warning
    // shows on the pop-up layer.
    TimerController &timer = TimerController::getInstance();
    connect(&storage, &StorageController::inactivityTimerStartRequested, this, [&timer] { timer.start(); });
    connect(&storage, &StorageController::inactivityTimerStopRequested, this, [&timer] { timer.stop(); });
    InactivityPopup::follow(timer, this);
    // A document or video on display rests the timer while it is open (a visitor reading is not idle).
    ContentDisplayController::getInstance().setInactivityTimer(
        {[&timer] { return timer.isRunning(); }, [&timer] { timer.stop(); }, [&timer] { timer.start(); }});
    // A customer-mode lead rests from the inactivity timer while it is uploaded: no countdown deletes a lead
    // on its way to the server. Afterwards the timer runs again for a lead still open, unless its pictures
    // are still pending (it is not deleted then either).
    ServiceController &uploads = ServiceController::getInstance();
    connect(&uploads, &ServiceController::leadUploadStarted, this, [&timer] {
        if (Model::getInstance().customerMode)
            timer.stop();
    });
    connect(&uploads, &ServiceController::leadUploadEnded, this, [&timer] {
        const Model &m = Model::getInstance();
        if (m.customerMode && m.hasOpenLead() && m.leads->inRange(m.leadSelected()) &&
            m.leads->at(m.leadSelected()).status != Model::LEAD_STATUS_XML_VERIFIED)
            timer.start();
    });

    // 6. The legacy file list becomes local file records.
    storage.fileListCheck();

    // 7. The synchronisation controllers ask for a screen rebuild through the model (step 9). The update
    // chain runs from the configuration download into the content update, which hands over to the database
    // update.
    ServiceController &service = ServiceController::getInstance();
    ContentController &content = ContentController::getInstance();
    DatabaseController &database = DatabaseController::getInstance();
    // Connected with this Main as the context, so a later Main does not find them doubled.
    connect(&service, &ServiceController::contentUpdateRequested, this, [&content] { content.getContent(); });
    connect(&content, &ContentController::databaseUpdateRequested, this,
            [&database] { database.getDBConfig(); });
    service.reportStorageFailures();

    // 8. The theme (scale, default colours, atlas textures), then the stored colours over the defaults.
    m_theme = std::make_unique<Theme>(true);
    model.theme = m_theme.get();
    m_theme->parseXMLColors();

    // 9. The root object; every layer below asks for a rebuild of the screens through the model.
    model.main = this;
    connect(&model, &Model::screenRefreshRequested, this, &Main::screenRefresh);

    // 10. The stored local database, opened without asking the server.
    if (model.dbEnabled)
        database.init();

    // 11. The root navigator: the only child of Main, fading between its screens.
    nav = new ScreenNavigator(this);
    nav->setTransition(ScreenNavigator::Transition::Fade);
    nav->setAccessibleName(QStringLiteral("root navigator"));
    nav->addScreen<Login>(QStringLiteral("login"));
    if (model.isPhone)
        nav->addScreen<MainScreenPhone>(QStringLiteral("main"));
    else
        nav->addScreen<MainScreen>(QStringLiteral("main"));
    nav->setVisible(true); // the navigator itself; no screen is shown yet

    // 12. The cached pictures flagged as assets go into the asset store before any screen is built; then
    // 13. the first screen and 14. file access.
    QPointer<Main> self = this;
    content.loadAssetsStartup([self]() {
        if (!self)
            return;
        self->showFirstScreen();
        self->initFilePermissions();
    });
}

void Main::checkDevice()
{
    Model &model = Model::getInstance();
    const Runtime &runtime = Runtime::getInstance();
    const QSize stage = stageSize();
    const double dpi = runtime.screenDpi();
    const Runtime::DeviceClass device = Runtime::classifyDevice(stage, runtime.fullScreenSize(), dpi);
    if (device.densityUnknown)
        log(QStringLiteral("Main: checkDevice: screen density unknown, taking the device for a tablet"));
    model.isPhone = device.isPhone;
    model.isPhoneXPortrait = device.isPhoneXPortrait;
    model.isPhoneXLandscape = device.isPhoneXLandscape;
    log(Runtime::checkDeviceLogLine(device, dpi, stage));
}

QString Main::firstScreenID()
{
    const Model &model = Model::getInstance();
    const bool configured = !model.sheets->isEmpty() && !model.layout.isNull() && !model.layout.isEmpty();
    return configured || model.multimediaMode ? QStringLiteral("main") : QStringLiteral("login");
}

void Main::showFirstScreen()
{
    log(QStringLiteral("Main: showFirstScreen"));
    nav->show(firstScreenID());
}

void Main::screenRefresh()
{
    if (!nav)
        return;
    Model::getInstance().requireScreenRefresh = false;
    // Only the screens go; popups of the controllers stay on the pop-up layer above them.
    nav->clear();
    showFirstScreen();
}

void Main::initFilePermissions()
{
    Runtime &runtime = Runtime::getInstance();
    if (runtime.fileAccessGranted()) {
        log(QStringLiteral("Main: initFilePermissions: permission granted"));
        onFilePermissionGranted();
        return;
    }
    if (m_permissionRequestOpen) {
        // Another request is still open: it cannot be asked again now.
        showPermissionDenied();
        return;
    }
    m_permissionRequestOpen = true;
    QPointer<Main> self = this;
    runtime.requestFileAccess([self](bool granted) {
        if (!self)
            return;
        self->m_permissionRequestOpen = false;
        if (granted) {
            log(QStringLiteral("Main: initFilePermissions: permission granted"));
            self->onFilePermissionGranted();
        } else {
            self->showPermissionDenied();
        }
    });
}

ServicePopup *Main::permissionPopup() const
{
    return qobject_cast<ServicePopup *>(m_permissionPopup.data());
}

void Main::showPermissionDenied()
{
    log(QStringLiteral("Main: initFilePermissions: permission denied, showing popup!"));
    // A fresh popup for each refusal; it goes away with its OK, which asks again.
    auto *popup = new ServicePopup();
    m_permissionPopup = popup;
    connect(popup, &ServicePopup::removed, popup, &QObject::deleteLater);
    QPointer<Main> self = this;
    popup->showMsgConfirm(
        QStringLiteral("Error"),
        QStringLiteral("Boothwise requires permission to the Camera and Filesystem to work."), false, 0,
        [self]() {
            if (self)
                self->initFilePermissions();
        });
}

void Main::onFilePermissionGranted()
{
    m_permissionPopup = nullptr;
    Model::getInstance().initFolders();
    // The lead list and the login are repaired from the lead files once the folders exist.
    StorageController::getInstance().sanityCheck();
}

void Main::onExit()
{
    log(QStringLiteral("Main: onExit"));
    StorageController::getInstance().saveStatus();
}

void Main::onSuspend()
{
    StorageController::getInstance().saveStatusReporting();
}

void Main::paintEvent(QPaintEvent *)
{
    // The stage colour behind every screen.
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
}
