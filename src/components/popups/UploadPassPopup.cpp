/*
 * Supplies PasswordPopup with the upload password check, the warning texts and the action to run
 * once confirmed. The password and texts are read from Model at each call, not stored here.
 */
#include "components/popups/UploadPassPopup.h"

#include "Model.h"

UploadPassPopup::UploadPassPopup(std::function<void()> uploadFunction, const QString &uploadButtonText,
                                 QWidget *parent)
    : PasswordPopup(parent), m_uploadFunction(std::move(uploadFunction)), m_uploadButtonText(uploadButtonText)
{
}

bool UploadPassPopup::isRequired()
{
    return Model::passwordRequired(Model::getInstance().uploadPass);
}

bool UploadPassPopup::accepts(const QString &typed) const
{
    return matchesConfigured(Model::getInstance().uploadPass, typed);
}

QString UploadPassPopup::headlineText() const
{
    return Model::getInstance().text(QStringLiteral("warning")) + QStringLiteral(":");
}

QString UploadPassPopup::sublineText() const
{
    return Model::getInstance().text(QStringLiteral("uploadWarning"));
}

QString UploadPassPopup::promptText() const
{
    return Model::getInstance().text(QStringLiteral("password"));
}

void UploadPassPopup::confirmed()
{
    // Calling an empty std::function throws, so a popup made without an upload function does
    // nothing here.
    if (m_uploadFunction)
        m_uploadFunction();
}
