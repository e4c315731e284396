/*
 * Ties the PasswordPopup prompt to Model's deleteLeadPass and to the deletion of the selected
 * lead. accepts reads the password from Model at each call, so a change made while the prompt is
 * open counts at the next comparison.
 */
#include "components/popups/DeleteLeadPassPopup.h"

#include "Model.h"
#include "controller/StorageController.h"

DeleteLeadPassPopup::DeleteLeadPassPopup(QWidget *parent) : PasswordPopup(parent) {}

bool DeleteLeadPassPopup::isRequired()
{
    // Static, so an opener can ask before it creates a prompt.
    return Model::passwordRequired(Model::getInstance().deleteLeadPass);
}

bool DeleteLeadPassPopup::accepts(const QString &typed) const
{
    return matchesConfigured(Model::getInstance().deleteLeadPass, typed);
}

QString DeleteLeadPassPopup::headlineText() const
{
    return Model::getInstance().text(QStringLiteral("warning")) + QStringLiteral(":");
}

QString DeleteLeadPassPopup::sublineText() const
{
    return Model::getInstance().text(QStringLiteral("deleteLeadWarning"));
}

QString DeleteLeadPassPopup::promptText() const
{
    return Model::getInstance().text(QStringLiteral("password"));
}

QString DeleteLeadPassPopup::confirmText() const
{
    return Model::getInstance().text(QStringLiteral("delet"));
}

void DeleteLeadPassPopup::confirmed()
{
    // A failed write of the lead list is reported by the controller itself.
    StorageController::getInstance().deleteSelectedLead();
}
