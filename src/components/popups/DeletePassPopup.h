#pragma once

#include "components/popups/PasswordPopup.h"

#include <functional>

// Guards deleting all data by `deletePass` of Model, or by the deployment's master delete password when
// that is set. The opener asks for it only while `deletePass` is set (isRequired) and gives the deletion
// (`clearData`), which confirm runs.
class DeletePassPopup : public PasswordPopup
{
    Q_OBJECT
public:
    explicit DeletePassPopup(QWidget *parent = nullptr);

    QString styleLookupKey() const override { return QStringLiteral("DeletePassPopup"); }

    // Deletes all data; run by confirm.
    std::function<void()> clearData;

    static bool isRequired();
    bool accepts(const QString &typed) const override;

protected:
    QString headlineText() const override;
    QString sublineText() const override;
    QString promptText() const override;
    QString confirmText() const override;
    void confirmed() override;
};
