#pragma once

#include "utils/XmlUtil.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class ServicePopup;

// What the OCR and the scan-data services share: the status popup each owns, the field element and the
// editor's refresh callback of the latest request, and the rule that a reply fills only the lead it was
// asked for. A reply that arrives when that lead is no longer the open one, or that names another lead in its
// `lead_id`, is dropped with a log line.
class FieldFillService : public QObject
{
    Q_OBJECT
public:
    using UpdateActivePages = std::function<void()>;

    // Removes and disposes its popup.
    ~FieldFillService() override;

    ServicePopup *popup() const;
    // The field element of the latest request.
    pugi::xml_node sourceField() const { return m_sourceField; }

protected:
    // `name` starts this service's log lines.
    FieldFillService(const QString &name, QObject *parent);

    // Remembers the request's field, callback and the open lead; returns a number that names the request.
    int begin(pugi::xml_node field, UpdateActivePages updateActivePages);
    // Whether the reply to request `ticket` is still wanted: it is the latest request and its lead is still
    // the open one. Otherwise logs why it is dropped and takes the popup down.
    bool stillWanted(int ticket);
    int currentTicket() const { return m_ticket; }
    // Parses and applies the field fill reply to the request's lead, then runs `afterApply` (when set), then
    // shows the reply's `msg` as an error or removes the popup. A reply that can't be parsed or applied
    // shows its error instead, and `afterApply` does not run.
    void applyReply(const QByteArray &body, const std::function<void()> &afterApply = {});
    void showError(const QString &text);
    void log(const QString &msg) const;
    // The open lead's child text, as the requests send it.
    QString leadText(const char *name) const;
    static QString tr_(const char *key);

    QPointer<ServicePopup> m_popup;
    pugi::xml_node m_sourceField;
    UpdateActivePages m_updateActivePages;

private:
    QString m_name;
    XmlElement m_lead;
    QString m_leadId;
    int m_ticket = 0;
};
