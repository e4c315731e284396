/*
 * Offers two ways on and leaves the work to the opener's callbacks. Both handlers keep the same
 * order: return if the prompt is closed, copy the callback, close, then call the copy. The
 * callback therefore runs after the prompt has been closed.
 */
#include "components/popups/NoLeadPopup.h"

#include "Model.h"
#include "kit/Button.h"

NoLeadPopup::NoLeadPopup(std::function<void()> newLeadCallback, std::function<void()> overviewCallback,
                         QWidget *parent)
    : PromptCard(parent), m_newLeadCallback(std::move(newLeadCallback)),
      m_overviewCallback(std::move(overviewCallback))
{
}

void NoLeadPopup::build()
{
    const Model &m = Model::getInstance();
    setAccessibleName(m.text(QStringLiteral("warning")) + QStringLiteral(":"));
    addTextGroup(m.text(QStringLiteral("warning")) + QStringLiteral(":"),
                 m.text(QStringLiteral("noLeadWarning1")) + QStringLiteral("\n\n") +
                     m.text(QStringLiteral("noLeadWarning2")));
    m_newLead = addButton(m.text(QStringLiteral("newLead")));
    m_overview = addButton(m.text(QStringLiteral("overview")));
    connect(m_newLead, &Button::triggered, this, &NoLeadPopup::newLeadHandler);
    connect(m_overview, &Button::triggered, this, &NoLeadPopup::overviewHandler);
}

void NoLeadPopup::newLeadHandler()
{
    // Once one button has closed the prompt, a further press on either has no effect.
    if (isClosed())
        return;
    // Copied first: closing disposes the prompt.
    const auto callback = m_newLeadCallback;
    close();
    // An empty callback is allowed; the prompt then just closes.
    if (callback)
        callback();
}

void NoLeadPopup::overviewHandler()
{
    if (isClosed())
        return;
    const auto callback = m_overviewCallback;
    close();
    if (callback)
        callback();
}
