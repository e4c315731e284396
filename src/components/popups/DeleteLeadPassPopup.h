#pragma once

#include "components/popups/PasswordPopup.h"

// Guards deleting the selected lead by `deleteLeadPass` of Model; the opener asks for it only while that
// password is set (isRequired). Confirm deletes the selected lead through StorageController.
class DeleteLeadPassPopup : public PasswordPopup
{
    Q_OBJECT
public:
    explicit DeleteLeadPassPopup(QWidget *parent = nullptr);

    QString styleLookupKey() const override { return QStringLiteral("DeleteLeadPassPopup"); }

    static bool isRequired();
    bool accepts(const QString &typed) const override;

protected:
    QString headlineText() const override;
    QString sublineText() const override;
    QString promptText() const override;
    QString confirmText() const override;
    void confirmed() override;
};
