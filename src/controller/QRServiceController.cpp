/*
 * Posts a scanned code's text with the ids of its field and lead, and lets the base class fill the
 * lead from the reply. The ticket from begin() ties both callbacks to this scan; they do nothing
 * once stillWanted() rejects it.
 */
#include "controller/QRServiceController.h"

#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "platform/HttpRequest.h"
#include "utils/EscapeUtil.h"

QRServiceController::QRServiceController(QObject *parent)
    : FieldFillService(QStringLiteral("QRServiceController"), parent)
{
}

void QRServiceController::sendRequest(pugi::xml_node field, UpdateActivePages updateActivePages,
                                      const QString &value)
{
    // Codes carry personal data and the log goes to support: only the length is written.
    log(QStringLiteral("sendRequest: ") + QString::number(value.size()) + QStringLiteral(" characters"));
    if (m_popup)
        m_popup->showMsg(tr_("pleaseWait"));
    const int ticket = begin(field, std::move(updateActivePages));

    // The ids are read before sending, so the form describes the lead as it was at the scan and
    // not when the reply arrives.
    const HttpParams form{{QStringLiteral("sheetId"), leadText("sheetID")},
                          {QStringLiteral("leadId"), leadText("id")},
                          {QStringLiteral("fieldId"), Xml::childText(field, "id")},
                          {QStringLiteral("bcOrderId"), Xml::childText(field, "bc_order_id")},
                          {QStringLiteral("qrData"), EscapeUtil::escape(value)}};
    HttpRequest *request =
        HttpRequest::postForm(Model::getInstance().serverURL.trimmed() + SERVICE_URL, form, this);
    connect(request, &HttpRequest::succeeded, this, [this, ticket](const QByteArray &body) {
        if (stillWanted(ticket))
            applyReply(body);
    });
    // The log receives the detailed error and the popup only the general text. A failure of an
    // outdated request is neither logged nor shown.
    connect(request, &HttpRequest::failed, this, [this, ticket](const QString &error) {
        if (!stillWanted(ticket))
            return;
        log(QStringLiteral("Error: ") + error);
        showError(tr_("connectionError"));
    });
    request->start();
}
