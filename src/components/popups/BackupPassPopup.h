#pragma once

#include "components/popups/PasswordPopup.h"

// Guards the full data backup by the support backup code of the deployment; always asked. While no code
// is configured no input matches. Confirm starts the backup upload of ServiceController.
class BackupPassPopup : public PasswordPopup
{
    Q_OBJECT
public:
    explicit BackupPassPopup(QWidget *parent = nullptr);

    QString styleLookupKey() const override { return QStringLiteral("BackupPassPopup"); }

    bool accepts(const QString &typed) const override;

protected:
    QString headlineText() const override { return QStringLiteral("Backup"); }
    QString sublineText() const override;
    QString promptText() const override { return QStringLiteral("Backup code"); }
    QString confirmText() const override { return QStringLiteral("Backup"); }
    QString cancelText() const override { return QStringLiteral("Cancel"); }
    void confirmed() override;
};
