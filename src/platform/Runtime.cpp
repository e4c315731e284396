/*
 * Describes the screen and device, with overrides going before what Qt reports, and tracks whether
 * the program is in view. Application state and window visibility both feed updateActive(), which
 * signals only a change and has input dropped by an application-wide event filter while inactive.
 * whenActive() runs a completion at once or queues it in m_waiting, which runWaiting() empties one
 * per event while active. attachToApplication() takes effect only once a QGuiApplication exists.
 */
#include "platform/Runtime.h"

#include "utils/Digest.h"
#include "utils/Logger.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <QUuid>

Runtime &Runtime::getInstance()
{
    static Runtime instance;
    return instance;
}

namespace {
// Reads "1024x768" or "1024X768". "1024x", "0x768" and "1024x768x2" give nothing: both sides must
// be whole numbers above zero, with exactly one x between them.
std::optional<QSize> readSize(const QString &s)
{
    const QStringList parts = s.toLower().split(u'x');
    if (parts.size() != 2)
        return std::nullopt;
    bool okW = false, okH = false;
    const int w = parts.at(0).toInt(&okW);
    const int h = parts.at(1).toInt(&okH);
    if (!okW || !okH || w <= 0 || h <= 0)
        return std::nullopt;
    return QSize(w, h);
}
} // namespace

Runtime::Arguments Runtime::parseArguments(const QStringList &arguments)
{
    Arguments out;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        QString name;
        QString value;
        bool hasValue = false;
        // The separate form takes the next argument as its value whatever it looks like, and ++i
        // keeps that one from being read as an option itself.
        if (a == QLatin1String("--stage") || a == QLatin1String("--dpi") || a == QLatin1String("--zoom")) {
            name = a;
            if (i + 1 < arguments.size()) {
                value = arguments.at(++i);
                hasValue = true;
            }
        } else if (a.startsWith(QLatin1String("--stage=")) || a.startsWith(QLatin1String("--dpi=")) ||
                   a.startsWith(QLatin1String("--zoom="))) {
            name = a.section(u'=', 0, 0);
            // Everything after the first "=" belongs to the value. "--dpi=" therefore has an empty
            // value, reported as not a number rather than as missing.
            value = a.section(u'=', 1);
            hasValue = true;
        } else {
            // Other arguments are passed over without an error.
            continue;
        }
        // An error leaves the option as it was and parsing goes on, so one call can collect
        // several errors. Of a repeated option the last valid value counts.
        if (!hasValue) {
            out.errors.append(name + QStringLiteral(": value missing"));
        } else if (name == QLatin1String("--stage")) {
            if (auto s = readSize(value))
                out.stage = *s;
            else
                out.errors.append(QStringLiteral("--stage: expected WIDTHxHEIGHT, got ") + value);
        } else if (name == QLatin1String("--zoom")) {
            bool ok = false;
            const double z = value.toDouble(&ok);
            if (ok && z >= 0.1 && z <= 4)
                out.zoom = z;
            else
                out.errors.append(QStringLiteral("--zoom: expected a number from 0.1 to 4, got ") + value);
        } else {
            bool ok = false;
            const double d = value.toDouble(&ok);
            if (ok && d > 0)
                out.dpi = d;
            else
                out.errors.append(QStringLiteral("--dpi: expected a positive number, got ") + value);
        }
    }
    return out;
}

void Runtime::applyArguments(const Arguments &arguments)
{
    // Options not given leave an earlier override in place; clearOverrides() is what takes them
    // back.
    if (arguments.stage)
        m_stage = arguments.stage;
    if (arguments.dpi)
        m_dpi = arguments.dpi;
    if (arguments.zoom)
        m_zoom = arguments.zoom;
}

Runtime::DeviceClass Runtime::classifyDevice(QSize stage, QSize fullScreenPx, double dpi)
{
    DeviceClass d;
    // The longer side, so that turning the device does not change its class.
    const int longer = qMax(fullScreenPx.width(), fullScreenPx.height());
    // Written as a negation so that NaN, which fails every comparison, counts as unknown too.
    // isPhone then depends on the stage sizes below alone.
    if (!(dpi > 0) || !qIsFinite(dpi)) {
        d.densityUnknown = true;
    } else {
        d.inches = double(longer) / dpi;
        d.isPhone = d.inches < TABLET_MIN_INCHES;
    }
    // An exact match makes the device a phone whatever its inches say: 1125x2436 is the portrait
    // case, 2436x1125 the landscape one.
    static const QSize TALL[] = {QSize(1125, 2436), QSize(750, 1624), QSize(1242, 2688)};
    for (const QSize &s : TALL) {
        if (stage == s) {
            d.isPhone = true;
            d.isPhoneXPortrait = true;
        } else if (stage == s.transposed()) {
            d.isPhone = true;
            d.isPhoneXLandscape = true;
        }
    }
    return d;
}

QString Runtime::checkDeviceLogLine(const DeviceClass &device, double dpi, QSize stage)
{
    auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("Main: checkDevice: screenDPI:") + QString::number(dpi) +
           QStringLiteral(" isPhone:") + flag(device.isPhone) + QStringLiteral(" isPhoneXPortrait:") +
           flag(device.isPhoneXPortrait) + QStringLiteral(" isPhoneXLandscape:") +
           flag(device.isPhoneXLandscape) + QStringLiteral(" width:") + QString::number(stage.width()) +
           QStringLiteral(" height:") + QString::number(stage.height());
}

Runtime::ScreenDescription Runtime::describe(const QScreen *screen)
{
    ScreenDescription d;
    // Without a screen the description keeps its default values.
    if (!screen)
        return d;
    d.size = screen->size();
    d.devicePixelRatio = screen->devicePixelRatio();
    d.dotsPerInch = screen->physicalDotsPerInch();
    return d;
}

Runtime::ScreenDescription Runtime::screenDescription() const
{
    // A screen description set here stands in for the primary screen, which is otherwise asked
    // anew on each call.
    if (m_screen)
        return *m_screen;
    return describe(QGuiApplication::primaryScreen());
}

QSize Runtime::stageSize() const
{
    if (m_stage)
        return *m_stage;
    return screenDescription().size;
}

QSize Runtime::fullScreenSize() const
{
    // A stage override stands for the whole screen as well, so the size in inches follows it: a
    // stage of 1000x2000 at 200 dpi makes classifyDevice() see 2000 / 200 = 10 inches.
    if (m_stage)
        return *m_stage;
    // Logical pixels, like the density: with device pixels over a logical density the inches would grow
    // with the device pixel ratio.
    return screenDescription().size;
}

double Runtime::screenDpi() const
{
    if (m_dpi)
        return *m_dpi;
    return screenDescription().dotsPerInch;
}

void Runtime::clearOverrides()
{
    m_stage.reset();
    m_dpi.reset();
    m_zoom.reset();
    m_screen.reset();
}

QString Runtime::osText()
{
    return QSysInfo::prettyProductName();
}

QString Runtime::runtimeText()
{
    // qVersion() names the Qt library loaded at run time, not the one compiled against.
    return QStringLiteral("Qt ") + QString::fromLatin1(qVersion());
}

QString Runtime::deviceId()
{
    const QByteArray machine = QSysInfo::machineUniqueId();
    // Hashed with a fixed prefix and cut to 32 hex digits, so the raw machine id is not handed
    // out; the same machine gives the same result without a file.
    if (!machine.isEmpty())
        return Digest::sha256Hex(QByteArrayLiteral("boothwise-device:") + machine).left(32);
    // Systems without a machine id get a random one, kept in a file so that later calls find it
    // again. An empty file counts as none.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QFile file(QDir(dir).filePath(QStringLiteral("device_id")));
    if (file.open(QIODevice::ReadOnly)) {
        const QString id = QString::fromLatin1(file.readAll()).trimmed();
        if (!id.isEmpty())
            return id;
        // The same QFile is opened again for writing below, which fails on a device that is still
        // open.
        file.close();
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(dir);
    // When the file cannot be written the id is still returned, but the next call makes a
    // different one.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(id.toLatin1());
    return id;
}

void Runtime::attachToApplication()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    // Without a GUI application m_attached stays false, so a later call can still attach; a second
    // call after success would connect the signals twice.
    if (!app || m_attached)
        return;
    m_attached = true;
    m_applicationState = app->applicationState();
    // Set directly, so the starting state is not announced by activate or deactivate.
    m_active = isRunning(m_applicationState, m_windowVisibility);
    connect(app, &QGuiApplication::applicationStateChanged, this, &Runtime::handleApplicationState);
    connect(app, &QCoreApplication::aboutToQuit, this, &Runtime::exiting);
}

void Runtime::watchWindow(QWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        disconnect(m_window, &QWindow::visibilityChanged, this, &Runtime::handleWindowVisibility);
    m_window = window;
    if (!window) {
        // isRunning() counts AutomaticVisibility as visible, so without a window only the
        // application state decides.
        handleWindowVisibility(QWindow::AutomaticVisibility);
        return;
    }
    connect(window, &QWindow::visibilityChanged, this, &Runtime::handleWindowVisibility);
    // A window that goes away leaves the application state alone in charge.
    connect(window, &QObject::destroyed, this, [this, window] {
        // If another window is being watched by now, both tests fail and its visibility stays
        // untouched.
        if (m_window == window || !m_window)
            handleWindowVisibility(QWindow::AutomaticVisibility);
    });
    // The signal tells only later changes, so the present visibility is taken over here.
    handleWindowVisibility(window->visibility());
}

bool Runtime::isRunning(Qt::ApplicationState application, QWindow::Visibility window)
{
    // ApplicationInactive still counts as running: losing the focus alone stops nothing.
    if (application == Qt::ApplicationHidden || application == Qt::ApplicationSuspended)
        return false;
    return window != QWindow::Hidden && window != QWindow::Minimized;
}

void Runtime::handleApplicationState(Qt::ApplicationState state)
{
    m_applicationState = state;
    // Comes before suspend(), so handlers hear a deactivate that is due first.
    updateActive();
    if (state == Qt::ApplicationSuspended)
        emit suspend();
}

void Runtime::handleWindowVisibility(QWindow::Visibility visibility)
{
    m_windowVisibility = visibility;
    updateActive();
}

void Runtime::updateActive()
{
    const bool active = isRunning(m_applicationState, m_windowVisibility);
    if (active == m_active)
        return;
    // Set before the signals, so handlers that call whenActive() meet the new state.
    m_active = active;
    // Input is dropped only while the stage stands still, so the filter costs nothing otherwise.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        if (!active && !m_filtering)
            app->installEventFilter(this);
        else if (active && m_filtering)
            app->removeEventFilter(this);
        // Remembers whether the filter is installed, so that it is added and removed once per
        // change.
        m_filtering = !active;
    }
    if (active) {
        emit activate();
        if (!m_waiting.isEmpty() && !m_runScheduled) {
            // After the activate handlers, as events of their own.
            m_runScheduled = true;
            QTimer::singleShot(0, this, &Runtime::runWaiting);
        }
    } else {
        emit deactivate();
    }
}

void Runtime::whenActive(QObject *context, std::function<void()> fn)
{
    if (!fn)
        return;
    // Only when nothing waits: a completion never overtakes one that came before it.
    if (m_active && m_waiting.isEmpty()) {
        // Runs inside the caller's call; otherwise the completion runs later from the event loop.
        fn();
        return;
    }
    m_waiting.append({QPointer<QObject>(context), std::move(fn)});
    // m_runScheduled keeps at most one runWaiting() pending. While inactive nothing is scheduled;
    // updateActive() does it on the next activation.
    if (m_active && !m_runScheduled) {
        m_runScheduled = true;
        QTimer::singleShot(0, this, &Runtime::runWaiting);
    }
}

void Runtime::runWaiting()
{
    // Cleared first, so that a completion or signal handler running below can schedule the next
    // round.
    m_runScheduled = false;
    // One per event, so that each completion is a handler of its own; a deactivate in between holds the rest.
    while (m_active && !m_waiting.isEmpty()) {
        // Taken off the list before it runs, since it may call whenActive() and change the list.
        Waiting w = m_waiting.takeFirst();
        // A context destroyed while waiting, or null from the start, drops its completion; the
        // loop goes straight on to the next.
        if (!w.context)
            continue;
        w.fn();
        // Checked again after the call, which may have deactivated the program or scheduled a run
        // already. With A, B and C waiting, A runs now and B in the next event; a deactivate
        // between them leaves B and C queued.
        if (!m_waiting.isEmpty() && m_active && !m_runScheduled) {
            m_runScheduled = true;
            QTimer::singleShot(0, this, &Runtime::runWaiting);
        }
        return;
    }
}

bool Runtime::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_active) {
        // Returning true keeps the event from its receiver. Only input is listed: painting, timers
        // and window changes go through, so the program can still become active again.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::Gesture:
        case QEvent::NativeGesture:
        case QEvent::ContextMenu:
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void Runtime::setIdleMode(IdleMode mode)
{
    // Setting the same mode again writes no log line.
    if (mode == m_idleMode)
        return;
    m_idleMode = mode;
    Logger::getInstance().log(mode == IdleMode::KeepAwake ? QStringLiteral("Runtime: idle mode keep awake")
                                                          : QStringLiteral("Runtime: idle mode normal"));
}

void Runtime::requestFileAccess(std::function<void(bool granted)> callback)
{
    // Read now but reported from the event loop, so the callback does not run inside this call and
    // a later change of the flag does not alter the answer.
    const bool granted = m_fileAccessGranted;
    QTimer::singleShot(0, this, [callback = std::move(callback), granted] {
        if (callback)
            callback(granted);
    });
}
