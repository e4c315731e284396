// Lead and image upload.
#include "controller/ServiceController.h"

#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "controller/StorageController.h"
#include "kit/Tween.h"
#include "platform/HttpRequest.h"
#include "utils/Digest.h"
#include "utils/EscapeUtil.h"
#include "utils/FileNames.h"
#include "utils/Logger.h"

#include <QFile>
#include <QFileInfo>

namespace {
// Uploads one lead document, then its images one by one, and deletes the lead once all of it is
// confirmed. uploadLead records the lead in m_run and uses its status to choose the step to begin
// with; from there each reply handler starts the next step. Confirmations are written to disk as
// they arrive, so a later run continues where an earlier one stopped. Replies and delayed calls
// compare the run's id before acting, and most steps look the lead up again through runIndex
// because the list can change while they wait. For uploadAll, completeLead goes on to nextLead
// until no lead qualifies.
void log(const QString &msg)
{
    Logger::getInstance().log(msg);
}
QString tr_(const char *key)
{
    return Model::getInstance().text(QLatin1String(key));
}

bool isImageField(pugi::xml_node field)
{
    const QString type = Xml::childText(field, "type");
    return type == QLatin1String("card") || type == QLatin1String("sketch") ||
           type == QLatin1String("Signature") || type == QLatin1String("foto");
}

QString connectionError()
{
    return tr_("connectionError") + QStringLiteral(" (upload ioError)");
}
} // namespace

QList<pugi::xml_node> ServiceController::pendingImageFields(pugi::xml_node lead)
{
    QList<pugi::xml_node> out;
    if (!lead)
        return out;
    // The search covers fields at any depth below the lead. The nodes found are handles into the
    // lead's document, so a digest or status set through them later changes the lead itself.
    for (const pugi::xpath_node &x : lead.select_nodes(".//field")) {
        const pugi::xml_node field = x.node();
        // A field without a file name has no picture to send, and a verified one has already been
        // confirmed. Of three pictures with the first verified, the other two are returned.
        if (isImageField(field) && !Xml::childText(field, "imageFileName").isEmpty() &&
            Xml::childText(field, "status") != Model::FILE_STATUS_VERIFIED)
            out.append(field);
    }
    return out;
}

QString ServiceController::fileCounterText(int number) const
{
    // The number counts from 1, and m_files must already be filled: the second of five files puts
    // 2 and 5 between the localised words.
    return tr_("uploadingFiles") + u' ' + QString::number(number) + u' ' + tr_("of") + u' ' +
           QString::number(m_files.size());
}

void ServiceController::uploadSelectedLead()
{
    // The flag pairs the two signals: a second call before the upload has ended does not report
    // another start, and endRun reports one end.
    if (!m_leadUploadOpen) {
        m_leadUploadOpen = true;
        emit leadUploadStarted();
    }
    if (m_popup)
        m_popup->showMsg(tr_("uploading"));
    // Covers the pause, during which m_run is not active yet, so that isUploadRunning already
    // returns true.
    m_uploadPending = true;
    Tween::delayedCall(this, uploadStepPause, [this] { uploadLead(); });
}

void ServiceController::uploadAll()
{
    log(QStringLiteral("ServiceController: uploadAll"));
    // Must be set before the first lead starts, because completeLead reads it to decide whether to
    // go on with the next one.
    uploading = true;
    nextLead();
}

void ServiceController::nextLead()
{
    Model &m = Model::getInstance();
    int index = -1;
    // The search starts from the top each time, because a finished lead is deleted and the indexes
    // after it move. With the statuses verified, incomplete and xml-verified, index 2 is chosen.
    for (int i = 0; i < m.leads->size(); ++i) {
        const QString &status = m.leads->at(i).status;
        if (status != Model::LEAD_STATUS_INCOMPLETE && status != Model::LEAD_STATUS_VERIFIED) {
            index = i;
            break;
        }
    }
    if (index == -1) {
        uploading = false;
        if (m_popup && m_popup->isShown())
            m_popup->remove();
        return;
    }
    if (!StorageController::getInstance().loadLead(index)) {
        // The open lead could not be written; it stays open and the run ends before it is dropped.
        log(QStringLiteral("ServiceController: uploadAll: the open lead could not be saved"));
        uploading = false;
        showError(StorageController::getInstance().lastSaveFailure());
        return;
    }
    // A successful return from loadLead is not enough: the wanted lead must really be the selected
    // one, or the wrong lead would be uploaded.
    if (m.leadSelected() != index || m.currentLead.isNull()) {
        // Taking the same lead again would never end; the leads after it stay as they are.
        log(QStringLiteral("ServiceController: uploadAll: the lead file cannot be opened, id: ") +
            m.leads->at(index).id);
        uploading = false;
        showError(QStringLiteral("Lead file not found."));
        return;
    }
    uploadSelectedLead();
}

int ServiceController::runIndex(const char *step)
{
    Model &m = Model::getInstance();
    // The lead is found by its id and not by a remembered index, since entries may have been
    // removed between two steps. On -1 the run has already been ended and the popup closed, so the
    // caller only has to return.
    if (m_run.active) {
        for (int i = 0; i < m.leads->size(); ++i)
            if (m.leads->at(i).id == m_run.id)
                return i;
        log(QStringLiteral("ServiceController: ") + QLatin1String(step) + QStringLiteral(": lead ") +
            m_run.id + QStringLiteral(" is no longer listed, upload ended"));
    }
    endRun();
    uploading = false;
    if (m_popup && m_popup->isShown())
        m_popup->remove();
    return -1;
}

void ServiceController::endRun()
{
    // Both flags are cleared before the signal goes out. A listener therefore sees this run as
    // over, and a new upload it starts gets its own pair of signals. Calling this again for an
    // ended run emits nothing.
    m_run.active = false;
    if (!m_leadUploadOpen)
        return;
    m_leadUploadOpen = false;
    emit leadUploadEnded();
}

void ServiceController::failRun(const QString &text)
{
    endRun();
    // One failed lead stops the whole of uploadAll; the leads after it are not tried.
    uploading = false;
    showError(text);
}

void ServiceController::setRunStatus(const QString &status)
{
    Model &m = Model::getInstance();
    const int index = runIndex("setStatus");
    if (index < 0)
        return;
    // The reference is copied, changed and put back with replace. This changes only the list in
    // memory; persistRun writes it to disk.
    LeadReference ref = m.leads->at(index);
    ref.status = status;
    m.leads->replace(index, ref);
}

QString ServiceController::persistRun()
{
    Model &m = Model::getInstance();
    StorageController &storage = StorageController::getInstance();
    // The user may have opened another lead while a request was running. Document, selection and
    // id must all agree before the run's lead counts as the open one, whose document is left to
    // saveStatus below.
    const bool isOpen = m.currentLead == m_run.lead && m.leads->inRange(m.leadSelected()) &&
                        m.leads->at(m.leadSelected()).id == m_run.id;
    if (!isOpen) {
        // Not the open lead any more: its own file gets the document, the open lead is left alone.
        for (const LeadReference &ref : *m.leads) {
            if (ref.id != m_run.id)
                continue;
            QString error;
            if (!storage.writeLeadFile(StorageController::leadFilePath(ref.fileURL), m_run.lead, &error)) {
                log(QStringLiteral("ServiceController: cannot write lead ") + ref.id + QStringLiteral(": ") +
                    error);
                return StorageController::LEAD_NOT_SAVED;
            }
        }
    }
    // Reached only if the lead's own file, where needed, was written. A failure there leaves the
    // stored list untouched, so the list does not confirm something the lead file lacks.
    if (!storage.saveStatus()) {
        log(QStringLiteral("ServiceController: the upload's status could not be saved, upload ended"));
        return storage.lastSaveFailure();
    }
    return QString();
}

void ServiceController::failRunNotSaved()
{
    failRun(StorageController::getInstance().lastSaveFailure());
}

void ServiceController::uploadLead()
{
    m_uploadPending = false;
    Model &m = Model::getInstance();
    const int index = m.leadSelected();
    // The lead can have been closed or deselected during the pause, so the selection is checked
    // now and not when the upload was asked for.
    if (!m.hasOpenLead() || !m.leads->inRange(index)) {
        log(QStringLiteral("ServiceController: uploadLead: no lead selected"));
        // No run has begun yet, but leadUploadStarted has already been emitted and needs its
        // counterpart.
        endRun();
        uploading = false;
        showError(QStringLiteral("No lead selected."));
        return;
    }
    const LeadReference ref = m.leads->at(index);
    // From here on the steps work with this id and document and not with whatever lead happens to
    // be open.
    m_run = Run{ref.id, m.currentLead, true};
    log(QStringLiteral("ServiceController: uploadLead: id: ") + ref.id + QStringLiteral(" status: ") +
        ref.status);

    if (ref.status == Model::LEAD_STATUS_INCOMPLETE) {
        log(QStringLiteral("ServiceController: uploadLead: lead incomplete, do nothing"));
        endRun();
        if (m_popup)
            m_popup->remove(2);
    } else if (ref.status == Model::LEAD_STATUS_VERIFIED) {
        log(QStringLiteral("ServiceController: uploadLead: lead verified, do nothing"));
        endRun();
        // Everything was confirmed earlier and only the deletion is left. The run has already
        // ended here, so failRunNotSaved shows the error without a second end signal.
        if (!StorageController::getInstance().deleteSelectedLead()) {
            failRunNotSaved();
            return;
        }
        if (m_popup)
            m_popup->remove(2);
    } else if (ref.status == Model::LEAD_STATUS_XML_VERIFIED) {
        log(QStringLiteral("ServiceController: uploadLead: uploading files..."));
        // The server has already confirmed this lead's document, so it is not posted again and the
        // run goes straight to the images.
        uploadFilesCheck(true, true);
    } else {
        postLead();
    }
}

void ServiceController::postLead()
{
    Model &m = Model::getInstance();
    const int index = runIndex("uploadLead");
    if (index < 0)
        return;
    // One serialisation: the text posted is the text digested.
    const QByteArray xml = m_run.lead.toUtf8();
    const QString md5 = Digest::md5Hex(xml);
    LeadReference ref = m.leads->at(index);
    ref.md5 = md5;
    // The digest has to be in the list before the request starts, because uploadLeadComplete
    // compares the server's answer with it.
    m.leads->replace(index, ref);
    log(QStringLiteral("ServiceController: uploadLead: uploading... md5:") + md5);

    const QString address = m.serverURL.trimmed() + LEAD_PATH;
    HttpParams form{{QStringLiteral("xml"), QString::fromUtf8(xml)}};
    if (m.sendAPIData) {
        // Applies only when the password is to be added. If the address does not qualify, nothing
        // is posted, not even the lead without the password, and the run takes the ordinary error
        // path.
        if (!mayCarryCredentials(QUrl(address))) {
            uploadLeadError(QStringLiteral("credentials are sent over https only: ") +
                            Http::loggableUrl(QUrl(address)));
            return;
        }
        form.append({QStringLiteral("apidata"), EscapeUtil::escape(m.password)});
    }
    HttpRequest *request = HttpRequest::postForm(address, form);
    const QString runId = m_run.id;
    // A late reply is ignored when its run has ended or another lead is being uploaded. Without
    // the id test it could confirm the wrong lead.
    connect(request, &HttpRequest::succeeded, this, [this, runId](const QByteArray &body) {
        if (m_run.active && m_run.id == runId)
            uploadLeadComplete(body);
    });
    connect(request, &HttpRequest::failed, this, [this, runId, request](const QString &error) {
        if (m_run.active && m_run.id == runId)
            uploadLeadError(error + QStringLiteral(" url:") + request->loggableUrl());
    });
    request->start();
}

void ServiceController::uploadLeadComplete(const QByteArray &body)
{
    Model &m = Model::getInstance();
    QString parseError;
    const XmlElement reply = XmlElement::parse(body, &parseError);
    // A reply that cannot be parsed is handled like a failed connection, since it says nothing
    // about the lead.
    if (reply.isNull()) {
        uploadLeadError(QStringLiteral("the reply is no XML document: ") + parseError);
        return;
    }
    const int index = runIndex("uploadLeadComplete");
    if (index < 0)
        return;
    const LeadReference ref = m.leads->at(index);
    const QString leadId = Xml::childText(reply.node(), "lead_id");
    const QString md5 = Xml::childText(reply.node(), "md5");
    const QString msg = Xml::childText(reply.node(), "msg");

    // The server returns the id and the digest of what it received, and both must match. For lead
    // 17, a reply with id 17 and another digest is a verification error; a reply with id 18 is an
    // ID error whatever its digest.
    if (ref.id == leadId && ref.md5 == md5) {
        // The status goes into the list first, because persistRun writes the list as it stands.
        setRunStatus(Model::LEAD_STATUS_XML_VERIFIED);
        // Stored at once, so that a crash never posts a confirmed lead again; the run goes on only once
        // it is.
        if (const QString failure = persistRun(); !failure.isEmpty()) {
            failRun(failure);
            return;
        }
        log(QStringLiteral("ServiceController: uploadLeadComplete: ID and MD5 verified. lead.status:") +
            Model::LEAD_STATUS_XML_VERIFIED);
        // With images switched off, the confirmed document alone completes the lead.
        if (m.sendImages) {
            uploadFilesCheck(true);
        } else {
            completeLead();
        }
        return;
    }

    const bool idsEqual = ref.id == leadId;
    log(QStringLiteral("ServiceController: uploadLeadComplete: ") +
        (idsEqual ? QStringLiteral("MD5 verification error! lead.id:")
                  : QStringLiteral("ID verification error! lead.id:")) +
        Xml::childText(m_run.lead.node(), "id") + QStringLiteral(" ref.id:") + ref.id +
        QStringLiteral(" service result.id:") + leadId +
        (msg.isEmpty() ? QString() : QStringLiteral(" service msg:") + msg));
    // A message from the server takes precedence over the built-in texts.
    failRun(!msg.isEmpty() ? msg
            : idsEqual     ? QStringLiteral("Verification error, please try again.")
                           : QStringLiteral("ID matching error, please contact Quintaro."));
}

void ServiceController::uploadLeadError(const QString &error)
{
    Model &m = Model::getInstance();
    // In customer mode a failed post is not shown as an error. The lead is saved and closed with
    // its status unchanged, so a later upload can pick it up again.
    if (m.customerMode) {
        log(QStringLiteral("ServiceController: uploadLeadError in customerMode, closing lead..."));
        endRun();
        uploading = false;
        if (m_popup)
            m_popup->remove();
        // The visitor's answers are written before the lead is closed; when they cannot be, the lead
        // stays open and the popup says why.
        if (!StorageController::getInstance().saveStatus()) {
            log(QStringLiteral(
                "ServiceController: uploadLeadError: the lead could not be saved, it stays open"));
            showError(StorageController::getInstance().lastSaveFailure());
            return;
        }
        StorageController::getInstance().closeSelectedLead();
        return;
    }
    log(QStringLiteral("ServiceController: uploadLeadError: ") + error);
    failRun(connectionError());
}

void ServiceController::uploadFilesCheck(bool start, bool firstHeadline)
{
    log(QStringLiteral("ServiceController: uploadFilesCheck"));
    if (runIndex("uploadFilesCheck") < 0)
        return;
    // The list is rebuilt from the document, so images confirmed earlier drop out. After the last
    // image it comes out empty, and the run moves on to completeLead.
    m_files.clear();
    for (const pugi::xml_node &field : pendingImageFields(m_run.lead.node()))
        m_files.append({field, m_run.lead});
    m_fileIndex = 0;
    if (!m_files.isEmpty()) {
        if (!start)
            return;
        if (m_popup)
            m_popup->showMsg(firstHeadline ? tr_("uploadingImages") : fileCounterText(1));
        const QString runId = m_run.id;
        // The delayed call is not withdrawn when the run ends during the pause, so it checks for
        // itself that the same run is still active.
        Tween::delayedCall(this, uploadStepPause, [this, runId] {
            if (m_run.active && m_run.id == runId)
                uploadFile();
        });
        return;
    }
    completeLead();
}

void ServiceController::completeLead()
{
    Model &m = Model::getInstance();
    int index = runIndex("completeLead");
    if (index < 0)
        return;
    // Set before the deletion: if a step below fails, nextLead passes this lead over, and
    // uploadLead has only the deletion left to do.
    setRunStatus(Model::LEAD_STATUS_VERIFIED);
    if (m_popup && !m_popup->isShown())
        m_popup->showMsg(tr_("uploading"));
    StorageController &storage = StorageController::getInstance();
    // Happens when the user opened another lead during the upload. The run's document is written
    // first, because loadLead takes the lead from its file and would otherwise bring back older
    // contents.
    if (!(m.currentLead == m_run.lead && m.leadSelected() == index)) {
        // The lead to delete must be the open one, so that its own picture files go with it.
        if (const QString failure = persistRun(); !failure.isEmpty()) {
            failRun(failure);
            return;
        }
        if (!storage.loadLead(index)) {
            failRunNotSaved();
            return;
        }
        // loadLead can succeed without selecting the lead. Going on would then delete whichever
        // lead is open.
        if (m.leadSelected() != index) {
            failRun(QStringLiteral("Lead file not found."));
            return;
        }
    }
    // Ended before the deletion, so the end of this lead is reported before nextLead can report
    // the start of another.
    endRun();
    if (!storage.deleteSelectedLead()) {
        // The lead is gone, but the list still names it on disk: the run stops with the error.
        failRunNotSaved();
        return;
    }
    // During uploadAll the popup stays up between leads; nextLead closes it when none is left.
    if (uploading)
        nextLead();
    else if (m_popup)
        m_popup->remove();
}

void ServiceController::uploadFile()
{
    Model &m = Model::getInstance();
    if (runIndex("uploadFile") < 0)
        return;
    if (m_fileIndex < 0 || m_fileIndex >= m_files.size())
        return;
    const pugi::xml_node field = m_files.at(m_fileIndex).field;
    // Only a bare name inside the images folder; anything else counts as a missing file.
    const QString path = FileNames::pathInFolder(m.imageDirectory, Xml::childText(field, "imageFileName"));
    // One missing file ends the run. Images confirmed before it keep their status, so the next run
    // begins again at this one.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        log(QStringLiteral("ServiceController: uploadFile Error: file not found"));
        failRun(QStringLiteral("file not found"));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fileIOError(QStringLiteral("cannot read ") + QFileInfo(path).fileName() + QStringLiteral(": ") +
                    file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    const QString md5 = Digest::md5Hex(bytes);
    // Kept in the lead's document because fileCompleteData reads the expected digest back from
    // there.
    Xml::setChildText(field, "imageMD5", md5);
    log(QStringLiteral("ServiceController: uploadFile url:") + QUrl::fromLocalFile(path).toString() +
        QStringLiteral(" size:") + QString::number(bytes.size()) + QStringLiteral(" MD5:") + md5);

    HttpParams form{{QStringLiteral("field_id"), Xml::childText(field, "id")},
                    {QStringLiteral("lead_id"), Xml::childText(m_run.lead.node(), "id")}};
    // The business card's OCR values, each only when it holds a text.
    const QString ocr = Xml::childText(field, "ocrValue");
    if (!ocr.isEmpty())
        form.append({QStringLiteral("ocr"), ocr});
    const QString ocrDone = Xml::childText(field, "ocr_done_on_device");
    if (!ocrDone.isEmpty())
        form.append({QStringLiteral("ocr_done_on_device"), ocrDone});
    HttpRequest::FilePart part{path, QFileInfo(path).fileName()};
    // The bytes digested are the bytes sent, whatever happens to the file meanwhile.
    part.data = bytes;
    // Lower case makes "JPG" and "jpg" equal. Any other suffix leaves the part's content type at
    // its default.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        part.contentType = QByteArrayLiteral("image/jpeg");
    else if (suffix == QLatin1String("png"))
        part.contentType = QByteArrayLiteral("image/png");

    // No password is in this form, so the credentials check made in postLead is not needed here.
    HttpRequest *request = HttpRequest::postMultipart(m.serverURL.trimmed() + IMAGE_PATH, form, part);
    const QString runId = m_run.id;
    connect(request, &HttpRequest::succeeded, this, [this, runId](const QByteArray &body) {
        if (m_run.active && m_run.id == runId)
            fileCompleteData(body);
    });
    connect(request, &HttpRequest::failed, this, [this, runId, request](const QString &error) {
        if (m_run.active && m_run.id == runId)
            fileIOError(error + QStringLiteral(" url:") + request->loggableUrl());
    });
    request->start();
}

void ServiceController::fileIOError(const QString &error)
{
    log(QStringLiteral("ServiceController: fileIOError: ") + error);
    // The detail goes to the log, while the user sees the general connection text. Unlike a failed
    // post, this also shows the error in customer mode.
    failRun(connectionError());
}

void ServiceController::fileCompleteData(const QByteArray &body)
{
    QString parseError;
    const XmlElement reply = XmlElement::parse(body, &parseError);
    if (reply.isNull()) {
        fileIOError(QStringLiteral("the reply is no XML document: ") + parseError);
        return;
    }
    if (runIndex("fileCompleteData") < 0)
        return;
    // m_fileIndex still points to the image just sent, because it moves on only after the
    // confirmation and one image is under way at a time.
    const pugi::xml_node field = m_files.at(m_fileIndex).field;
    const QString expected = Xml::childText(field, "imageMD5");
    const QString md5 = Xml::childText(reply.node(), "md5");
    // Digests are compared as texts.
    if (md5 != expected) {
        log(QStringLiteral("ServiceController: fileCompleteData: MD5 verification error: field.image.md5:") +
            expected + QStringLiteral(" service result.md5:") + md5);
        failRun(QStringLiteral("Image verification error, please try again."));
        return;
    }
    // Written into the lead's document through the field handle, so persistRun below saves it with
    // the lead.
    Xml::setChildText(field, "status", Model::FILE_STATUS_VERIFIED);
    // Stored at once, so that a rerun resumes with the first unconfirmed image.
    if (const QString failure = persistRun(); !failure.isEmpty()) {
        failRun(failure);
        return;
    }
    log(QStringLiteral("ServiceController: fileCompleteData: MD5 verified. field.status:") +
        Model::FILE_STATUS_VERIFIED);
    // Moves on only once the confirmation is stored. With three images, the index becomes 1 after
    // the first and the popup counts 2 of 3; after the third it is 3, and the final check follows.
    ++m_fileIndex;
    if (m_fileIndex < m_files.size()) {
        if (m_popup)
            m_popup->showMsg(fileCounterText(m_fileIndex + 1));
        const QString runId = m_run.id;
        Tween::delayedCall(this, uploadStepPause, [this, runId] {
            if (m_run.active && m_run.id == runId)
                uploadFile();
        });
        return;
    }
    uploadFilesCheck(false);
}
