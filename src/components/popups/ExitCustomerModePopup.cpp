#include "components/popups/ExitCustomerModePopup.h"

#include "Model.h"
#include "controller/StorageController.h"

#include <QCoreApplication>
#include <QTimer>

ExitCustomerModePopup::ExitCustomerModePopup(QWidget *parent) : PasswordPopup(parent)
{
    // The application routes this request to the inactivity timer.
    stopTimer = [] { emit StorageController::getInstance().inactivityTimerStopRequested(); };
}

bool ExitCustomerModePopup::accepts(const QString &typed) const
{
    const QString &stored = Model::getInstance().customerModePassword;
    if (stored.isNull())
        return false;
    return matchesConfigured(stored, typed);
}

QString ExitCustomerModePopup::promptText() const
{
    return Model::getInstance().text(QStringLiteral("password"));
}

QString ExitCustomerModePopup::confirmText() const
{
    return Model::getInstance().text(QStringLiteral("ok"));
}

void ExitCustomerModePopup::confirmed()
{
    Model::getInstance().customerMode = false;
    if (stopTimer)
        stopTimer();
    // The rebuild disposes the screen whose handler is running; it waits until that has returned.
    if (auto refresh = screenRefresh)
        QTimer::singleShot(0, QCoreApplication::instance(), refresh);
}
