/*
 * Lends a content widget to a Callout created anew for each opening. The guarded pointer to that
 * callout doubles as the open state. Closing through close() or from the callout itself arrives at
 * calloutClosed() by the closed() signal, which takes the content out before the callout's
 * deferred deletion can destroy it.
 */
#include "kit/CalloutPopUpContentManager.h"

#include "kit/BottomDrawerPopUpContentManager.h"

CalloutPopUpContentManager::CalloutPopUpContentManager(QObject *parent) : PopUpContentManager(parent) {}

CalloutPopUpContentManager::~CalloutPopUpContentManager()
{
    if (m_callout) {
        // Disconnected first, so closing the callout below cannot run calloutClosed() and emit
        // closed() from a half-destroyed manager.
        disconnect(m_callout, nullptr, this, nullptr);
        QWidget *content = m_callout->takeContent();
        if (content && m_contentParent)
            content->setParent(m_contentParent);
        m_callout->close();
    }
}

void CalloutPopUpContentManager::open(QWidget *content, QWidget *source)
{
    if (m_callout) {
        qWarning("%s", qPrintable(BottomDrawerPopUpContentManager::ALREADY_OPEN_ERROR));
        return;
    }
    if (!content)
        return;
    // Read before setContent(), which makes the callout the content's parent.
    m_contentParent = content->parentWidget();
    auto *c = new Callout();
    m_callout = c;
    c->setContent(content);
    c->setOrigin(source);
    c->setSupportedDirections(m_directions);
    connect(c, &Callout::closed, this, &CalloutPopUpContentManager::calloutClosed);
    c->open(m_modal);
    if (!c->isOpen()) {
        // No stage to open on: the content goes straight back.
        disconnect(c, nullptr, this, nullptr);
        m_callout = nullptr;
        QWidget *back = c->takeContent();
        if (back && m_contentParent)
            back->setParent(m_contentParent);
        return;
    }
    emit opened();
}

void CalloutPopUpContentManager::close()
{
    if (m_callout)
        m_callout->close();
}

void CalloutPopUpContentManager::calloutClosed()
{
    Callout *c = m_callout;
    // Cleared before closed() is emitted, so a slot already sees isOpen() false and may open
    // again.
    m_callout = nullptr;
    if (c) {
        QWidget *content = c->takeContent();
        if (content && m_contentParent)
            content->setParent(m_contentParent);
    }
    emit closed();
}
