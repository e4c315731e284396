/*
 * Runs a two-button prompt that an inactivity event can close as well. build creates the texts and
 * buttons and connects the timer; btnHandler1, btnHandler2 and inactivityHandler each check
 * isClosed, close the prompt and drop the connection, so the first to run decides. Of the three,
 * btnHandler1 alone goes on to call the callback.
 */
#include "components/popups/CustomerModeDeleteLeadPopup.h"

#include "Model.h"
#include "kit/Button.h"

CustomerModeDeleteLeadPopup::CustomerModeDeleteLeadPopup(DeleteCallback deleteCallback,
                                                         const QString &screenId, QObject *inactivityTimer,
                                                         QWidget *parent)
    : PromptCard(parent), m_deleteCallback(std::move(deleteCallback)), m_screenId(screenId),
      m_timer(inactivityTimer)
{
}

CustomerModeDeleteLeadPopup::~CustomerModeDeleteLeadPopup()
{
    // Covers a prompt destroyed without a handler having run.
    stopListening();
}

void CustomerModeDeleteLeadPopup::build()
{
    const Model &m = Model::getInstance();
    setAccessibleName(m.text(QStringLiteral("deleteLeadWarningHeadline")));
    addTextGroup(m.text(QStringLiteral("deleteLeadWarningHeadline")),
                 m.text(QStringLiteral("deleteLeadWarningSubline")));
    m_delete = addButton(m.text(QStringLiteral("deleteLeadWarningDeleteDataButton")));
    m_keep = addButton(m.text(QStringLiteral("deleteLeadWarningKeepDataButton")));
    connect(m_delete, &Button::triggered, this, &CustomerModeDeleteLeadPopup::btnHandler1);
    connect(m_keep, &Button::triggered, this, &CustomerModeDeleteLeadPopup::btnHandler2);
    // Built for display: from now on the inactivity notification closes the prompt.
    if (m_timer && !m_listening)
        m_listening = connect(m_timer, SIGNAL(timerControllerEvent(TimerControllerEvent)), this,
                              SLOT(inactivityHandler(TimerControllerEvent)));
}

void CustomerModeDeleteLeadPopup::stopListening()
{
    if (m_listening)
        disconnect(m_listening);
    // Cleared so that isListening reports false and a further call finds nothing to disconnect.
    m_listening = {};
}

void CustomerModeDeleteLeadPopup::btnHandler1()
{
    if (isClosed())
        return;
    // Callback and screen id are copied to locals, so the call after close does not read them from
    // the members.
    const auto callback = m_deleteCallback;
    const QString screen = m_screenId;
    close();
    stopListening();
    if (callback)
        callback(screen);
}

void CustomerModeDeleteLeadPopup::btnHandler2()
{
    if (isClosed())
        return;
    close();
    stopListening();
}

void CustomerModeDeleteLeadPopup::inactivityHandler(const TimerControllerEvent &event)
{
    if (event.type != TimerControllerEvent::INACTIVITY || isClosed())
        return;
    close();
    stopListening();
}
