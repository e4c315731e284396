#pragma once

#include "components/popups/PasswordPopup.h"

#include <functional>

// Guards an upload by `uploadPass` of Model. The opener asks for it only while that password is set
// (isRequired) and hands in the operation and the label of the confirm button.
class UploadPassPopup : public PasswordPopup
{
    Q_OBJECT
public:
    UploadPassPopup(std::function<void()> uploadFunction, const QString &uploadButtonText,
                    QWidget *parent = nullptr);

    QString styleLookupKey() const override { return QStringLiteral("UploadPassPopup"); }

    static bool isRequired();
    bool accepts(const QString &typed) const override;

protected:
    QString headlineText() const override;
    QString sublineText() const override;
    QString promptText() const override;
    QString confirmText() const override { return m_uploadButtonText; }
    QString confirmStyleName() const override { return QString(); }
    void confirmed() override;

private:
    std::function<void()> m_uploadFunction;
    QString m_uploadButtonText;
};
