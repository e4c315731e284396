#pragma once

#include "kit/KitWidget.h"

#include <functional>

class Label;
class Button;
class LoadingAnimation;
class LayoutGroup;

// The modal status popup every long operation reports in: a busy message with a turning spinner, a progress
// text, a second line, an error with an OK button, or a confirmation whose OK button runs a callback once.
class ServicePopup : public KitWidget
{
    Q_OBJECT
public:
    explicit ServicePopup(QWidget *parent = nullptr);
    ~ServicePopup() override;

    void showMsg(const QString &value, bool autoHide = false, double autoHideTime = 0);
    void showNums(const QString &value);
    void showSubline(const QString &value);
    void showError(const QString &headline, const QString &error, bool autoHide = false, double autoHideTime = 0);
    void showMsgConfirm(const QString &headline, const QString &msg, bool autoHide = false, double autoHideTime = 0,
                        std::function<void()> callback = {});
    void remove(double delay = 0, bool dispose = false);

    // State, for owners and tests.
    bool isShown() const;
    QString headline() const;
    QString subline() const;
    QString progressText() const;
    bool hasOkButton() const;
    bool isSpinnerVisible() const;
    bool isProgressVisible() const;
    bool isSublineVisible() const;
    // Presses the OK button (what a tap on it does).
    void pressOk();

signals:
    // The popup left the pop-up layer.
    void removed();
};
