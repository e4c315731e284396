/*
 * Feeds the PasswordPopup prompt with the deployment's backup code check, its help text and its
 * action. The typed text goes straight to DeploymentSettings, which also supplies the support
 * contacts shown, and confirmed starts disasterBackup once the base class has closed the prompt.
 */
#include "components/popups/BackupPassPopup.h"

#include "controller/ServiceController.h"
#include "platform/DeploymentSettings.h"

BackupPassPopup::BackupPassPopup(QWidget *parent) : PasswordPopup(parent) {}

bool BackupPassPopup::accepts(const QString &typed) const
{
    return DeploymentSettings::getInstance().acceptsBackupCode(typed);
}

QString BackupPassPopup::sublineText() const
{
    const DeploymentSettings &d = DeploymentSettings::getInstance();
    return QStringLiteral(
               "If you have a problem with Boothwise you can upload a full backup of your lead data. ") +
           QStringLiteral("\n\n") + QStringLiteral("Please contact quintaro to receive") +
           QStringLiteral("\n") + QStringLiteral(" your personal backup code: ") + QStringLiteral("\n\n") +
           d.supportEmail() + QStringLiteral("\n") + d.supportTelephone();
}

void BackupPassPopup::confirmed()
{
    ServiceController::getInstance().disasterBackup();
}
