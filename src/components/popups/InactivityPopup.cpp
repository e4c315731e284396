/*
 * Shows a countdown warning and keeps it in step with a TimerController. follow turns three timer
 * signals into popup changes: warningStarted creates one, countChanged feeds showNums and
 * warningEnded closes it. They find the popup through the one pointer held in shown, so a single
 * popup is followed at a time.
 */
#include "components/popups/InactivityPopup.h"

#include "Model.h"
#include "controller/TimerController.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/PopUpManager.h"

#include <QPointer>

namespace {
// Returned by reference so that follow can replace the pointer; it turns null by itself when the
// popup is deleted.
QPointer<InactivityPopup> &shown()
{
    static QPointer<InactivityPopup> popup;
    return popup;
}
} // namespace

InactivityPopup::InactivityPopup(std::function<void()> callback, const QString &count, QWidget *parent)
    : PromptCard(parent), m_callback(std::move(callback)), m_countText(count)
{
}

void InactivityPopup::build()
{
    const Model &m = Model::getInstance();
    const QString headline = m.text(QStringLiteral("inactivityWarningHeadline"));
    m_subline = m.text(QStringLiteral("inactivityWarningSubline"));
    setAccessibleName(headline);
    addTextGroup(headline, m_subline);
    m_count = new Label(m_countText, this);
    m_count->setStyleName(QStringLiteral("label-popup-num"));
    m_count->setAccessibleName(m_countText);
    addRow(m_count);
    m_keep = addButton(m.text(QStringLiteral("inactivityWarningKeepDataButton")));
    connect(m_keep, &Button::triggered, this, &InactivityPopup::keep);
}

void InactivityPopup::showNums(const QString &text)
{
    if (text == m_countText)
        return;
    // Stored even before build has made the label, which then starts with this text.
    m_countText = text;
    if (m_count) {
        m_count->setText(text);
        m_count->setAccessibleName(text);
        relayout();
    }
}

void InactivityPopup::showSubline(const QString &text)
{
    if (text == m_subline)
        return;
    m_subline = text;
    if (textLabel()) {
        textLabel()->setText(text);
        relayout();
    }
}

void InactivityPopup::keep()
{
    if (isClosed())
        return;
    const auto callback = m_callback;
    close();
    if (callback)
        callback();
}

InactivityPopup *InactivityPopup::current()
{
    return shown().data();
}

void InactivityPopup::follow(TimerController &timer, QObject *context)
{
    QObject::connect(&timer, &TimerController::warningStarted, context, [&timer](const QString &count) {
        // A warning still on display is closed first, because the pointer can follow only the new
        // one.
        if (InactivityPopup *old = shown())
            old->close();
        // The callback holds timer by reference, so timer must outlive the popup.
        auto *popup = new InactivityPopup([&timer] { timer.resetFromPopup(); }, count);
        shown() = popup;
        PopUpManager::addPopUp(popup, true, true);
    });
    QObject::connect(&timer, &TimerController::countChanged, context, [](const QString &count) {
        if (InactivityPopup *popup = shown())
            popup->showNums(count);
    });
    QObject::connect(&timer, &TimerController::warningEnded, context, [] {
        if (InactivityPopup *popup = shown()) {
            // Cleared before close, so current() already returns null while the popup closes.
            shown() = nullptr;
            popup->close();
        }
    });
}
