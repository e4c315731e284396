#include "Quintaro_Boothwise_v2.h"

#include "Main.h"
#include "Model.h"
#include "controller/StorageController.h"
#include "kit/PopUpManager.h"
#include "platform/BoothwiseApplication.h"
#include "platform/Runtime.h"
#include "utils/Logger.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

Quintaro_Boothwise_v2::Quintaro_Boothwise_v2(QObject *parent) : QObject(parent)
{
    // Taking the singletons creates them; the storage controller opens the settings store.
    StorageController &storage = StorageController::getInstance();
    Model &model = Model::getInstance();
    Logger &logger = Logger::getInstance();
    Q_UNUSED(storage);

    // Uncaught errors: BoothwiseApplication::notify logs an exception that escapes an event handler (message,
    // then stack) and goes on with the next event. Without it they would end the process.
    if (!qobject_cast<BoothwiseApplication *>(QCoreApplication::instance()))
        qWarning("Quintaro_Boothwise_v2: the application object does not log uncaught errors");

    // Activate does nothing; deactivate saves the status. Connected to this entry, so they go with it.
    Runtime &runtime = Runtime::getInstance();
    runtime.attachToApplication();
    connect(&runtime, &Runtime::deactivate, this, &Quintaro_Boothwise_v2::onDeactivate);

    logger.init();
    // The application descriptor's version is the build's version; the log's lines carry it too.
    model.appVersion = QStringLiteral(BOOTHWISE_VERSION);
    logger.setAppVersion(model.appVersion);
}

Quintaro_Boothwise_v2::~Quintaro_Boothwise_v2() = default;

Main *Quintaro_Boothwise_v2::main() const
{
    return m_main;
}

void Quintaro_Boothwise_v2::onDeactivate()
{
    StorageController::getInstance().saveStatusReporting();
}

void Quintaro_Boothwise_v2::startEngine()
{
    if (m_window)
        return;
    m_window = std::make_unique<QMainWindow>();
    m_window->setWindowTitle(QStringLiteral("Boothwise"));
    // Content at the top left, unscaled: one stage unit is one logical pixel of the window.
    m_main = new Main();
    m_window->setCentralWidget(m_main);
    PopUpManager::setRoot(m_window.get());

    const Runtime &runtime = Runtime::getInstance();
    QSize stage = runtime.stageSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen(); screen && stage == screen->size())
        stage = screen->availableSize(); // no override: the room the desktop leaves
    if (stage.isEmpty())
        stage = QSize(1024, 768);
    m_window->resize(stage);
    // The central widget follows every resize of the window, so the stage follows it too.
    m_window->show();
    m_main->start();
}
