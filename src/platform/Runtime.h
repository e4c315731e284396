#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWindow>
#include <functional>
#include <optional>

class QScreen;

// The runtime as the application sees it: stage size and screen density (overridable, so phone and
// tablet layouts run anywhere), device class, OS and runtime texts, lifecycle notifications, idle mode and
// the file-access permission.
class Runtime : public QObject
{
    Q_OBJECT
public:
    static constexpr double TABLET_MIN_INCHES = 5.6;

    struct DeviceClass
    {
        bool isPhone = false;
        bool isPhoneXPortrait = false;
        bool isPhoneXLandscape = false;
        // The screen size in inches (0 when the density is unknown).
        double inches = 0;
        // The density was 0 or unknown: the device was taken for a tablet; callers log it.
        bool densityUnknown = false;
    };

    struct Arguments
    {
        std::optional<QSize> stage;
        std::optional<double> dpi;
        std::optional<double> zoom;
        // One text per argument that could not be read.
        QStringList errors;
    };

    // The screen as the window system reports it. Qt gives sizes in logical pixels and the density per
    // logical pixel (QScreen::physicalDotsPerInch); the device pixel ratio says how many device pixels
    // each one has.
    struct ScreenDescription
    {
        QSize size;
        qreal devicePixelRatio = 1;
        double dotsPerInch = 0;
    };

    enum class IdleMode
    {
        Normal,
        KeepAwake
    };

    static Runtime &getInstance();

    // "--stage WIDTHxHEIGHT" and "--dpi N" (also "--stage=..." and "--dpi=..."); other arguments are ignored.
    static Arguments parseArguments(const QStringList &arguments);
    void applyArguments(const Arguments &arguments);

    // The device class of a stage on a screen: the longer side of the full screen in pixels divided by the
    // density is its size in inches; 5.6 or more is a tablet. The stages 1125x2436, 750x1624 and 1242x2688
    // are tall phones in portrait, the same turned in landscape, whatever the size in inches.
    static DeviceClass classifyDevice(QSize stage, QSize fullScreenPx, double dpi);
    // "Main: checkDevice: screenDPI:<dpi> isPhone:<b> isPhoneXPortrait:<b> isPhoneXLandscape:<b> width:<w>
    // height:<h>"
    static QString checkDeviceLogLine(const DeviceClass &device, double dpi, QSize stage);

    // The stage: the override when set, else the screen's size in logical pixels.
    QSize stageSize() const;
    void setStageSize(QSize size) { m_stage = size; }
    // True when the stage was given (--stage, or set by code) rather than taken from the screen.
    bool hasStageOverride() const { return m_stage.has_value(); }
    // How large a stage unit shows on the desktop ("--zoom F", 1 without): the window shows the whole stage
    // at this factor. The layout does not change; only the picture and the input are scaled.
    double zoom() const { return m_zoom.value_or(1.0); }
    // The full screen in pixels: the stage override when set (the simulated device), else the screen's
    // size in logical pixels, the unit of screenDpi().
    QSize fullScreenSize() const;
    // Pixels per inch: the override when set, else the screen's density per logical pixel (0 when unknown).
    double screenDpi() const;
    void setScreenDpi(double dpi) { m_dpi = dpi; }
    // The primary screen's description, or the injected one (tests describe screens they do not have).
    ScreenDescription screenDescription() const;
    void setScreenDescription(std::optional<ScreenDescription> screen) { m_screen = screen; }
    static ScreenDescription describe(const QScreen *screen);
    // Clears the stage and density overrides and the injected screen.
    void clearOverrides();
    DeviceClass deviceClass() const { return classifyDevice(stageSize(), fullScreenSize(), screenDpi()); }

    static QString osText();
    static QString runtimeText();
    // A stable identifier of this device: SHA-256 of the machine id and a fixed label, 32 hex digits; where
    // the system has no machine id, a random UUID kept in the file "device_id" of the storage folder.
    static QString deviceId();

    // Connects the lifecycle signals to the running QGuiApplication. Call once after it exists.
    void attachToApplication();
    // The stage's window: hiding or minimising it deactivates, showing it again activates.
    void watchWindow(QWindow *window);

    // Whether the stage runs for this application state and window visibility. It stands still while the
    // application is hidden or suspended or the window is hidden or minimised; focus moving to another
    // window (Qt::ApplicationInactive) does not stop it.
    static bool isRunning(Qt::ApplicationState application, QWindow::Visibility window);
    // Between deactivate and the next activate the stage is inactive: input to the application is dropped
    // and the completions handed to whenActive() wait.
    bool isActive() const { return m_active; }
    // The lifecycle inputs; attachToApplication() and watchWindow() feed them, tests call them directly.
    void handleApplicationState(Qt::ApplicationState state);
    void handleWindowVisibility(QWindow::Visibility visibility);
    // Runs `fn` now while the stage is active; otherwise after the next activate, in the order of the calls.
    // Dropped when `context` is destroyed first. Network completions go through here, so a transfer that
    // ends while the stage stands still is handled once it runs again.
    void whenActive(QObject *context, std::function<void()> fn);

    // Keep-awake while long updates run; desktop systems have no such switch, so this only logs.
    void setIdleMode(IdleMode mode);
    IdleMode idleMode() const { return m_idleMode; }

    // File access is granted on desktop; the answer still comes asynchronously, as it does on devices.
    bool fileAccessGranted() const { return m_fileAccessGranted; }
    void requestFileAccess(std::function<void(bool granted)> callback);
    void setFileAccessGrantedForTests(bool granted) { m_fileAccessGranted = granted; }

signals:
    void activate();
    void deactivate();
    void suspend();
    void exiting();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Waiting
    {
        QPointer<QObject> context;
        std::function<void()> fn;
    };

    Runtime() = default;
    void updateActive();
    void runWaiting();

    std::optional<QSize> m_stage;
    std::optional<double> m_zoom;
    std::optional<double> m_dpi;
    std::optional<ScreenDescription> m_screen;
    Qt::ApplicationState m_applicationState = Qt::ApplicationActive;
    QWindow::Visibility m_windowVisibility = QWindow::AutomaticVisibility;
    QPointer<QWindow> m_window;
    QList<Waiting> m_waiting;
    bool m_runScheduled = false;
    bool m_filtering = false;
    IdleMode m_idleMode = IdleMode::Normal;
    bool m_fileAccessGranted = true;
    bool m_attached = false;
    bool m_active = true;
};
