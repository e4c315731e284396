#pragma once

#include "kit/KitWidget.h"

#include <QPointer>
#include <memory>

class LogUploader;
class ScreenNavigator;
class ServicePopup;
class Theme;

// The root of the display list: runs the start-up sequence and owns the root navigator ("login", "main").
class Main : public KitWidget
{
    Q_OBJECT
public:
    explicit Main(QWidget *parent = nullptr);
    ~Main() override;

    // Runs the start-up sequence (device check, model, stored state, theme, database, navigator, first screen,
    // file access). Called once when Main first stands on the stage; later calls do nothing.
    void start();
    // Rebuilds every screen from the current state of the model.
    void screenRefresh();

    ScreenNavigator *nav = nullptr;

    // The root screen id the first-screen rule picks for the model's current state: "main" when templates
    // and a non-empty layout are stored or multimedia mode is on, else "login".
    static QString firstScreenID();
    // The stage: the window's client area once Main stands in a shown window, else the runtime's stage.
    QSize stageSize() const;
    bool isStarted() const { return m_started; }
    // The popup of the last refused file-access request (null when access was granted).
    ServicePopup *permissionPopup() const;
    // Sends the log file when Logger::upload() is called.
    LogUploader *logUploader() const { return m_logUploader; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void checkDevice();
    void showFirstScreen();
    void initFilePermissions();
    void onFilePermissionGranted();
    void showPermissionDenied();
    void onExit();
    void onSuspend();

    bool m_started = false;
    bool m_permissionRequestOpen = false;
    std::unique_ptr<Theme> m_theme;
    QPointer<QWidget> m_permissionPopup;
    LogUploader *m_logUploader = nullptr;
};
