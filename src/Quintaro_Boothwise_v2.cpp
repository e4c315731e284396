#include "Quintaro_Boothwise_v2.h"

#include "Main.h"
#include "Model.h"
#include "controller/StorageController.h"
#include "kit/Kit.h"
#include "kit/PopUpManager.h"
#include "platform/BoothwiseApplication.h"
#include "platform/Runtime.h"
#include "utils/Logger.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QVBoxLayout>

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

    // Deactivate saves the status and stops the engine; activate starts it again. Connected to this entry,
    // so they go with it.
    Runtime &runtime = Runtime::getInstance();
    runtime.attachToApplication();
    connect(&runtime, &Runtime::deactivate, this, &Quintaro_Boothwise_v2::onDeactivate);
    connect(&runtime, &Runtime::activate, this, &Quintaro_Boothwise_v2::onActivate);

    logger.init();
    // The application descriptor's version is the build's version; the log's lines carry it too.
    model.appVersion = QStringLiteral(BOOTHWISE_VERSION);
    logger.setAppVersion(model.appVersion);
}

Quintaro_Boothwise_v2::~Quintaro_Boothwise_v2()
{
    // The window goes before this entry's connections would: its hiding on the way out must not reach the
    // handlers of an entry half gone. Nothing stays stopped once the engine is gone.
    Runtime &runtime = Runtime::getInstance();
    runtime.watchWindow(nullptr);
    runtime.disconnect(this);
    Kit::setPaused(false);
    m_window.reset();
}

Main *Quintaro_Boothwise_v2::main() const
{
    return m_main;
}

void Quintaro_Boothwise_v2::onDeactivate()
{
    StorageController::getInstance().saveStatusReporting();
    // The engine stands still until the next activate: no tween, delayed call or spinner moves (input is
    // held back by the runtime), and the window is not drawn.
    Kit::setPaused(true);
    // After the event that deactivated: switching updates off in the middle of the window's own hide
    // leaves it without repaints once it is shown again.
    if (m_window)
        QMetaObject::invokeMethod(
            m_window.get(),
            [w = m_window.get()] {
                if (!Runtime::getInstance().isActive())
                    w->setUpdatesEnabled(false);
            },
            Qt::QueuedConnection);
}

void Quintaro_Boothwise_v2::onActivate()
{
    if (m_window)
        m_window->setUpdatesEnabled(true);
    Kit::setPaused(false);
}

void Quintaro_Boothwise_v2::startEngine()
{
    if (m_window)
        return;
    m_window = std::make_unique<QMainWindow>();
    m_window->setWindowTitle(QStringLiteral("Boothwise"));
    m_main = new Main();

    const Runtime &runtime = Runtime::getInstance();
    const QScreen *screen = QGuiApplication::primaryScreen();
    QSize stage = runtime.stageSize();
    if (screen && stage == screen->size())
        stage = screen->availableSize(); // no override: the room the desktop leaves
    if (stage.isEmpty())
        stage = QSize(1024, 768);

    if (runtime.hasStageOverride()) {
        // A device's stage keeps its shape: the window shows the whole stage and does not resize.
        const double zoom = runtime.zoom();
        QSize window(qRound(stage.width() * zoom), qRound(stage.height() * zoom));
        const QString platform = QGuiApplication::platformName();
        const bool headless = platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
        if (screen && !headless) {
            const QSize room = screen->availableSize();
            if (window.width() > room.width() || window.height() > room.height())
                Logger::getInstance().log(
                    QStringLiteral(
                        "Boothwise: the window (%1x%2) is larger than the screen (%3x%4); --zoom %5 "
                        "shows the whole stage")
                        .arg(window.width())
                        .arg(window.height())
                        .arg(room.width())
                        .arg(room.height())
                        .arg(QString::number(qMin(double(room.width()) / stage.width(),
                                                  double(room.height()) / stage.height()),
                                             'f', 2)));
        }
        if (qFuzzyCompare(zoom, 1.0)) {
            m_window->setCentralWidget(m_main);
            PopUpManager::setRoot(m_window.get());
        } else {
            // Zoomed: the stage is laid out at its own size in a host widget and drawn scaled, input mapped
            // back, by a graphics view. The layout is the device's; only the picture is smaller or larger.
            auto *view = new QGraphicsView();
            view->setFrameShape(QFrame::NoFrame);
            view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            view->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                                 QPainter::TextAntialiasing);
            view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
            view->setAccessibleName(QStringLiteral("Boothwise"));
            auto *scene = new QGraphicsScene(view);
            auto *host = new QWidget();
            host->setAccessibleName(QStringLiteral("stage"));
            auto *layout = new QVBoxLayout(host);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(m_main);
            host->setFixedSize(stage);
            scene->addWidget(host);
            scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(stage)));
            view->setScene(scene);
            view->setTransform(QTransform::fromScale(zoom, zoom));
            m_window->setCentralWidget(view);
            PopUpManager::setRoot(host);
        }
        m_window->setFixedSize(window);
    } else {
        // Content at the top left, unscaled: one stage unit is one logical pixel of the window. The central
        // widget follows every resize of the window, so the stage follows it too.
        m_window->setCentralWidget(m_main);
        PopUpManager::setRoot(m_window.get());
        m_window->resize(stage);
    }
    m_window->show();
    // Hiding or minimising the window deactivates the stage; a focus change to another window does not.
    Runtime::getInstance().watchWindow(m_window->windowHandle());
    m_main->start();
}
