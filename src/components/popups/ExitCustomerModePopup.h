#pragma once

#include "components/popups/PasswordPopup.h"

#include <functional>

// Asks for `customerModePassword` of Model before customer mode ends; always asked, no text group. While
// the password was never configured (a null text) no input matches; when it is the empty text the input
// matches once it has been changed and is empty again. Confirm switches customer mode off, stops the
// inactivity timer and has the screens rebuilt after the handler has returned. An open lead stays open;
// nothing is saved.
class ExitCustomerModePopup : public PasswordPopup
{
    Q_OBJECT
public:
    explicit ExitCustomerModePopup(QWidget *parent = nullptr);

    QString styleLookupKey() const override { return QStringLiteral("ExitCustomerModePopup"); }

    // Stops the inactivity timer; by default through StorageController's stop request.
    std::function<void()> stopTimer;
    // Rebuilds every screen; the opener gives it (Main's screen refresh). Run on a later turn of the loop.
    std::function<void()> screenRefresh;

    bool accepts(const QString &typed) const override;

protected:
    bool hasTextGroup() const override { return false; }
    QString headlineText() const override { return QString(); }
    QString sublineText() const override { return QString(); }
    QString promptText() const override;
    QString confirmText() const override;
    void confirmed() override;
};
