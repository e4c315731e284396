#pragma once

#include "components/popups/PromptCard.h"
#include "events/TimerControllerEvent.h"

#include <QMetaObject>
#include <QPointer>
#include <functional>

// Asked in customer mode when the home tab is chosen while a lead is open: delete the visitor's lead and go
// to `screenId`, or keep it and stay. While shown it listens to the inactivity timer (any object with the
// signal `timerControllerEvent(TimerControllerEvent)`); an "INACTIVITY" notification closes it without a
// callback, so the timer's own popup is the only one left. Every way out stops the listening.
class CustomerModeDeleteLeadPopup : public PromptCard
{
    Q_OBJECT
public:
    using DeleteCallback = std::function<void(const QString &screenId)>;

    CustomerModeDeleteLeadPopup(DeleteCallback deleteCallback, const QString &screenId,
                                QObject *inactivityTimer = nullptr, QWidget *parent = nullptr);
    ~CustomerModeDeleteLeadPopup() override;

    QString styleLookupKey() const override { return QStringLiteral("CustomerModeDeleteLeadPopup"); }

    Button *deleteButton() const { return m_delete; }
    Button *keepButton() const { return m_keep; }
    QString screenId() const { return m_screenId; }
    bool isListening() const { return bool(m_listening); }

    // Delete the lead: close, stop listening, then call back with the screen id.
    void btnHandler1();
    // Keep the lead: close and stop listening.
    void btnHandler2();

public slots:
    void inactivityHandler(const TimerControllerEvent &event);

protected:
    void build() override;

private:
    void stopListening();

    DeleteCallback m_deleteCallback;
    QString m_screenId;
    QPointer<QObject> m_timer;
    QMetaObject::Connection m_listening;
    Button *m_delete = nullptr;
    Button *m_keep = nullptr;
};
