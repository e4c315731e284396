#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class Main;
class QMainWindow;

// The application entry, created first: it sends uncaught errors to the log (the application object's
// event handler wrapper), saves the status when the application is deactivated, opens the log, takes the
// version, and then starts the "engine": the main window whose central widget is Main, as large as the
// stage. Main's start-up sequence runs once it stands in the shown window. From deactivate to the next
// activate the engine stands still (the kit's clock paused, the window not drawn).
class Quintaro_Boothwise_v2 : public QObject
{
    Q_OBJECT
public:
    explicit Quintaro_Boothwise_v2(QObject *parent = nullptr);
    ~Quintaro_Boothwise_v2() override;

    // Creates and shows the window with Main, then starts Main. The window's client area is the stage: the
    // runtime's stage override when one is set, else the primary screen's available area. Runs once.
    void startEngine();

    QMainWindow *window() const { return m_window.get(); }
    Main *main() const;

private:
    void onDeactivate();
    void onActivate();

    std::unique_ptr<QMainWindow> m_window;
    QPointer<Main> m_main;
};
