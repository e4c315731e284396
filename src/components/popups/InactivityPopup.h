#pragma once

#include "components/popups/PromptCard.h"

#include <functional>

class Label;
class TimerController;

// The warning of the customer-mode inactivity timer: headline, message, the count in "label-popup-num" and
// the keep-data button. The button closes the popup and calls the callback.
class InactivityPopup : public PromptCard
{
    Q_OBJECT
public:
    InactivityPopup(std::function<void()> callback, const QString &count, QWidget *parent = nullptr);

    QString styleLookupKey() const override { return QStringLiteral("InactivityPopup"); }

    // Replace the count or the message when the text differs.
    void showNums(const QString &text);
    void showSubline(const QString &text);

    Label *countLabel() const { return m_count; }
    Button *keepButton() const { return m_keep; }
    QString countText() const { return m_countText; }

    // Shows the warnings of `timer` from now on while `context` lives: a new modal, centred popup when a
    // warning starts, its count on every tick, and closed when the warning ends. Its button keeps the lead
    // (TimerController::resetFromPopup).
    static void follow(TimerController &timer, QObject *context);
    // The warning shown by follow() (null while none).
    static InactivityPopup *current();

protected:
    void build() override;

private:
    void keep();

    std::function<void()> m_callback;
    QString m_countText;
    QString m_subline;
    Label *m_count = nullptr;
    Button *m_keep = nullptr;
};
