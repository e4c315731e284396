/*
 * Fills a lead from a service reply that arrives some time after the request. begin() remembers
 * the field, the callback and the open lead and hands out a ticket; stillWanted() compares these
 * with the model's state once the reply is there; applyReply() writes into the remembered lead.
 * applyReply() does not look at the ticket, so the caller has to ask stillWanted() first.
 */
#include "controller/FieldFillService.h"

#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "controller/FieldFillReply.h"
#include "utils/Logger.h"

FieldFillService::FieldFillService(const QString &name, QObject *parent)
    : QObject(parent), m_popup(new ServicePopup()), m_name(name)
{
}

FieldFillService::~FieldFillService()
{
    if (m_popup) {
        m_popup->remove();
        m_popup->deleteLater();
    }
}

ServicePopup *FieldFillService::popup() const
{
    return m_popup.data();
}

QString FieldFillService::tr_(const char *key)
{
    return Model::getInstance().text(QLatin1String(key));
}

void FieldFillService::log(const QString &msg) const
{
    Logger::getInstance().log(m_name + QStringLiteral(": ") + msg);
}

QString FieldFillService::leadText(const char *name) const
{
    return Xml::childText(m_lead.node(), name);
}

void FieldFillService::showError(const QString &text)
{
    if (m_popup)
        m_popup->showError(tr_("error"), text);
}

int FieldFillService::begin(pugi::xml_node field, UpdateActivePages updateActivePages)
{
    const Model &m = Model::getInstance();
    m_sourceField = field;
    m_updateActivePages = std::move(updateActivePages);
    m_lead = m.currentLead;
    m_leadId = Xml::childText(m_lead.node(), "id");
    // Outdates every earlier request: with m_ticket at 2 this returns 3, and a reply that still
    // carries 2 is turned away by stillWanted().
    return ++m_ticket;
}

bool FieldFillService::stillWanted(int ticket)
{
    // An outdated ticket ends here without touching the popup, which the newer request shares.
    if (ticket != m_ticket)
        return false;
    const Model &m = Model::getInstance();
    // The same document, not only the same id: a lead closed and opened again is a new document, and the
    // remembered field element would belong to the old one.
    if (!m_lead.isNull() && m.currentLead.document() == m_lead.document() && m.currentLead == m_lead)
        return true;
    log(QStringLiteral("reply dropped: lead ") + (m_leadId.isEmpty() ? QStringLiteral("(none)") : m_leadId) +
        QStringLiteral(" is no longer open"));
    if (m_popup)
        m_popup->remove();
    return false;
}

void FieldFillService::applyReply(const QByteArray &body, const std::function<void()> &afterApply)
{
    FieldFillReply reply;
    if (!reply.parse(body)) {
        showError(reply.error());
        return;
    }
    // A reply that says it is for another lead fills nothing here.
    if (!reply.leadId().isEmpty() && reply.leadId() != m_leadId) {
        log(QStringLiteral("reply dropped: it is for lead ") + reply.leadId() +
            QStringLiteral(", not for lead ") + m_leadId);
        if (m_popup)
            m_popup->remove();
        return;
    }
    // Negative only for a null lead. Zero applied entries still count as success, so the pages are
    // refreshed and afterApply runs.
    if (reply.apply(m_lead.node()) < 0) {
        showError(reply.error());
        return;
    }
    if (m_updateActivePages)
        m_updateActivePages();
    if (afterApply)
        afterApply();
    // Comes last, so the new values are in place when the user reads the message.
    if (!reply.msg().isEmpty())
        showError(reply.msg());
    else if (m_popup)
        m_popup->remove();
}
