/*
 * Accepts either of two passwords, then runs a deletion handed in from outside. accepts tries
 * Model's deletePass first and asks DeploymentSettings only when that fails.
 */
#include "components/popups/DeletePassPopup.h"

#include "Model.h"
#include "platform/DeploymentSettings.h"

DeletePassPopup::DeletePassPopup(QWidget *parent) : PasswordPopup(parent) {}

bool DeletePassPopup::isRequired()
{
    // Looks at deletePass alone: a master password by itself does not make the prompt required.
    return Model::passwordRequired(Model::getInstance().deletePass);
}

bool DeletePassPopup::accepts(const QString &typed) const
{
    // The master password is a second key only while the deployment gives one (empty accepts nothing).
    return matchesConfigured(Model::getInstance().deletePass, typed) ||
           DeploymentSettings::getInstance().acceptsMasterDeletePassword(typed);
}

QString DeletePassPopup::headlineText() const
{
    return Model::getInstance().text(QStringLiteral("warning")) + QStringLiteral(":");
}

QString DeletePassPopup::sublineText() const
{
    return Model::getInstance().text(QStringLiteral("deleteWarning"));
}

QString DeletePassPopup::promptText() const
{
    return Model::getInstance().text(QStringLiteral("password"));
}

QString DeletePassPopup::confirmText() const
{
    return Model::getInstance().text(QStringLiteral("deleteAll"));
}

void DeletePassPopup::confirmed()
{
    // Calling an empty std::function throws, so an unset clearData is passed over.
    if (clearData)
        clearData();
}
