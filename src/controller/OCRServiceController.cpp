/*
 * Uploads a card field's picture as a multipart form and passes the reply to the base class, which
 * applies it to the lead. uploadFile() takes a ticket from begin(), and the request's callbacks
 * carry it to find out whether their upload is still the current one. A missing or unusable
 * picture is reported before any request is created.
 */
#include "controller/OCRServiceController.h"

#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "platform/HttpRequest.h"
#include "utils/FileNames.h"

#include <QFileInfo>
#include <cmath>

OCRServiceController::OCRServiceController(QObject *parent)
    : FieldFillService(QStringLiteral("OCRServiceController"), parent)
{
}

QString OCRServiceController::progressText(qint64 done, qint64 total, bool *complete)
{
    // Cleared first, so that the flag is defined on every return path.
    if (complete)
        *complete = false;
    // A transfer that announces no size has no percentage (never 0 / 0).
    if (total <= 0 || done < 0)
        return {};
    // `done` is capped at `total`, so the result never exceeds 100. Rounding can reach 100 early:
    // 994 of 1000 bytes gives "99%", while 995 gives 99.5, which rounds to 100 and yields the
    // completion text.
    const qint64 percent = qRound64(100.0 * double(qMin(done, total)) / double(total));
    if (percent >= 100) {
        if (complete)
            *complete = true;
        return tr_("ocrImageComplete");
    }
    return QString::number(percent) + u'%';
}

void OCRServiceController::uploadFile(pugi::xml_node field, UpdateActivePages updateActivePages)
{
    const Model &m = Model::getInstance();
    if (m_popup)
        m_popup->showMsg(tr_("ocrImageUpload"));
    // `updateActivePages` is moved into begin() and must not be used after this line.
    const int ticket = begin(field, std::move(updateActivePages));

    const QString name = Xml::childText(field, "imageFileName");
    // Only a bare name inside the image folder names a picture.
    const QString path = FileNames::pathInFolder(m.imageDirectory, name);
    if (name.isEmpty() || path.isEmpty()) {
        showError(QStringLiteral("no image"));
        return;
    }
    // isFile() is false for a folder as well as for a missing path.
    if (!QFileInfo(path).isFile()) {
        showError(QStringLiteral("file not found"));
        return;
    }

    HttpParams form{{QStringLiteral("field_id"), Xml::childText(field, "id")},
                    {QStringLiteral("lead_id"), leadText("id")}};
    // With no language set the parameter is left out of the form and not sent blank.
    const QString ocr = Xml::childText(field, "ocrValue");
    if (!ocr.isEmpty())
        form.append({QStringLiteral("ocr"), ocr});
    HttpRequest::FilePart part{path, name};
    // The part is declared as JPEG whatever the file name's extension says.
    part.contentType = QByteArrayLiteral("image/jpeg");
    HttpRequest *request =
        HttpRequest::postMultipart(m.serverURL.trimmed() + OCR_SERVICE_URL, form, part, this);
    connect(request, &HttpRequest::progress, this, [this, ticket](qint64 done, qint64 total) {
        // Percentages of an outdated upload must not overwrite the status of a newer one.
        if (ticket != currentTicket() || !m_popup)
            return;
        bool complete = false;
        const QString text = progressText(done, total, &complete);
        // An empty text means that no percentage is known, so the popup keeps its last message.
        if (text.isEmpty())
            return;
        if (complete)
            m_popup->showMsg(text);
        else
            m_popup->showNums(text);
    });
    connect(request, &HttpRequest::succeeded, this, [this, ticket](const QByteArray &body) {
        if (!stillWanted(ticket))
            return;
        // The lambda gets its own handle to the card and does not depend on m_sourceField keeping
        // its value. A pugi node is a light handle, so writing through the copy changes the same
        // document.
        const pugi::xml_node card = m_sourceField;
        applyReply(body, [card] { Xml::setChildText(card, "ocr_done_on_device", QStringLiteral("true")); });
    });
    connect(request, &HttpRequest::failed, this, [this, ticket](const QString &) {
        if (stillWanted(ticket))
            showError(tr_("connectionError") + QStringLiteral(" (upload ioError)"));
    });
    request->start();
}
