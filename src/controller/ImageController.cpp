/*
 * Stores a picture the user took or chose and binds it to one lead field. captureImage() and
 * browseImage() pass their outcome to a handler that starts a PictureStore job, watch() follows
 * the job, and stored() finishes it by calling record(), which updates the XML and removes the
 * replaced files. Every new picture and every deletion raises m_ticket, so a job that ends with an
 * older number only has its files removed. When the controller is gone by then, watch() calls
 * record() directly.
 */
#include "controller/ImageController.h"

#include "Model.h"
#include "components/popups/PleaseWaitPopup.h"
#include "components/popups/ServicePopup.h"
#include "controller/StorageController.h"
#include "kit/ImageLoader.h"
#include "platform/CameraCapture.h"
#include "platform/FilePicker.h"
#include "platform/MediaServices.h"
#include "platform/PhotoLibrary.h"
#include "utils/FileNames.h"
#include "utils/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

ImageController::ImageController(const XmlElement &data, ImageLoader *thumbImageLoader,
                                 UpdateActivePages updateActivePages, QObject *parent)
    : QObject(parent), data(data), thumbImageLoader(thumbImageLoader),
      updateActivePages(std::move(updateActivePages)), m_pleaseWait(new PleaseWaitPopup()),
      m_status(new ServicePopup())
{
    // A missing device is only logged here: captureImage() then does nothing, and browseImage()
    // falls back to the file dialog.
    MediaServices &media = MediaServices::getInstance();
    if (!media.camera()->isAvailable())
        log(QStringLiteral("ERROR: Camera not available"));
    if (!media.photoLibrary()->isAvailable())
        log(QStringLiteral("ERROR: Photo library not available, files are chosen in a dialog"));
    loadExistingThumb();
}

ImageController::~ImageController()
{
    // Either pointer may be null already, as a QPointer clears itself when its widget is destroyed
    // elsewhere. A running job is not cancelled here; its watcher lives on and records the
    // picture.
    for (QWidget *popup : std::initializer_list<QWidget *>{m_pleaseWait.data(), m_status.data()}) {
        if (!popup)
            continue;
        if (popup == m_pleaseWait.data())
            m_pleaseWait->close();
        else
            m_status->remove();
        popup->deleteLater();
    }
}

PleaseWaitPopup *ImageController::pleaseWaitPopup() const
{
    return m_pleaseWait.data();
}

ServicePopup *ImageController::statusPopup() const
{
    return m_status.data();
}

QString ImageController::notAPictureText()
{
    return QStringLiteral("The chosen file is not a picture that can be read. Nothing was stored.");
}

void ImageController::log(const QString &msg) const
{
    Logger::getInstance().log(QStringLiteral("ImageController: ") + msg);
}

// Resolves the name against the image folder as it is now, not against m_folder, which belongs to
// the latest job.
QString ImageController::pathOf(const char *child) const
{
    return FileNames::pathInFolder(Model::getInstance().imageDirectory, Xml::childText(data.node(), child));
}

void ImageController::loadExistingThumb()
{
    // When the recorded file is missing, the preview and the recorded name are left as they are.
    const QString path = pathOf("thumbFileName");
    if (!path.isEmpty() && QFileInfo(path).isFile())
        showThumb(path);
}

void ImageController::showThumb(const QString &path)
{
    if (thumbImageLoader)
        thumbImageLoader->setSource(QUrl::fromLocalFile(path));
}

void ImageController::captureImage()
{
    CameraCapture *camera = MediaServices::getInstance().camera();
    if (!camera->isAvailable())
        return;
    camera->capture(this, [this](const MediaOutcome &outcome) { imageSelected(outcome); });
}

void ImageController::browseImage()
{
    MediaServices &media = MediaServices::getInstance();
    if (media.photoLibrary()->isAvailable()) {
        media.photoLibrary()->browse(this, [this](const MediaOutcome &outcome) { imageSelected(outcome); });
        return;
    }
    media.filePicker()->open(BROWSE_TITLE, this,
                             [this](const MediaOutcome &outcome) { filesystemImageSelected(outcome); });
}

void ImageController::reportMediaError(const QString &text)
{
    log(QStringLiteral("ERROR:"));
    Logger::getInstance().log(text);
}

void ImageController::imageSelected(const MediaOutcome &outcome)
{
    if (outcome.kind == MediaOutcome::Kind::Failed) {
        reportMediaError(outcome.error);
        return;
    }
    // Any other outcome ends quietly: no job starts, m_busy stays as it was and finished() is not
    // emitted.
    if (outcome.kind != MediaOutcome::Kind::Taken)
        return;
    watch(PictureStore::storeEncodedAsync(outcome.data, Model::getInstance().imageDirectory), false);
}

void ImageController::filesystemImageSelected(const MediaOutcome &outcome)
{
    if (outcome.kind != MediaOutcome::Kind::Taken || outcome.path.isEmpty())
        return;
    // Only the dialog route opens this popup. stored() and deleteExistingImages() close it without
    // asking which route was taken.
    if (m_pleaseWait)
        m_pleaseWait->open();
    watch(PictureStore::storeCopyAsync(outcome.path, Model::getInstance().imageDirectory), true);
}

void ImageController::watch(const QFuture<PictureStore::Result> &future, bool fromDialog)
{
    // Makes a job that is still running outdated. If picture A holds ticket 1 and picture B then
    // gets 2, A's end finds 1 != 2 and deletes A's files, while B goes on to stored(). m_busy
    // stays true until B is done.
    const int ticket = ++m_ticket;
    m_busy = true;
    m_folder = Model::getInstance().imageDirectory;
    // Not our child: a chain runs to its end even when the field control has gone meanwhile, and then
    // completes into the same field element.
    auto *watcher = new QFutureWatcher<PictureStore::Result>();
    // The lambda gets its own copies of the element and the folder, because the members can't be
    // read once the controller is gone; `self` turns null in that case.
    const QPointer<ImageController> self(this);
    const XmlElement element = data;
    const QString folder = m_folder;
    // The context object is the watcher and not `this`, otherwise the connection would end with
    // the controller and the picture would never be recorded.
    connect(watcher, &QFutureWatcher<PictureStore::Result>::finished, watcher,
            [self, watcher, ticket, fromDialog, element, folder] {
                // Deleted later and not at once, because the watcher is the sender of the signal
                // being handled.
                watcher->deleteLater();
                const PictureStore::Result result = watcher->result();
                if (!self) {
                    if (result.ok())
                        record(element, result, folder);
                    return;
                }
                if (ticket != self->m_ticket) {
                    // A later picture (or a deletion) took this one's place before it was stored.
                    for (const QString &name : {result.imageName, result.thumbName})
                        if (const QString path = FileNames::pathInFolder(folder, name); !path.isEmpty())
                            QFile::remove(path);
                    return;
                }
                self->stored(result, fromDialog);
            });
    // Set after connecting, so that a job which has already finished still reaches the handler.
    watcher->setFuture(future);
}

// Static because watch() also needs it when no controller is left; it works from its arguments and
// the singletons alone.
QString ImageController::record(const XmlElement &data, const PictureStore::Result &result,
                                const QString &folder)
{
    const pugi::xml_node field = data.node();
    const QString images = Model::getInstance().imageDirectory;
    // Has to be read before the names are overwritten below, or the old files could no longer be
    // found.
    const QStringList replaced{FileNames::pathInFolder(images, Xml::childText(field, "imageFileName")),
                               FileNames::pathInFolder(images, Xml::childText(field, "thumbFileName"))};
    Xml::setChildText(field, "imageFileName", result.imageName);
    Xml::setChildText(field, "status", Model::FILE_STATUS_LOCAL);
    const QString thumbPath =
        result.thumbName.isEmpty() ? QString() : QDir(folder).filePath(result.thumbName);
    // Written even when empty: a picture without a thumbnail must not keep the name and URL of the
    // previous one.
    Xml::setChildText(field, "thumbFileName", result.thumbName);
    Xml::setChildText(field, "thumbURL",
                      thumbPath.isEmpty() ? QString() : QUrl::fromLocalFile(thumbPath).toString());

    // The replaced files go only once the document naming the new ones is safe: a lead that can't be written
    // keeps naming its old files on disk, so they stay.
    const Model &m = Model::getInstance();
    // Decides whether the replaced files may go. If the field's document is the open lead, it is
    // saved first and a failed save keeps them; if the lead is closed but still listed, they stay
    // too. A lead that is neither open nor listed goes on to the deletion.
    if (!m.currentLead.isNull() && m.currentLead.document() == data.document()) {
        if (!StorageController::getInstance().saveCurrentLead()) {
            Logger::getInstance().log(QStringLiteral(
                "ImageController: ERROR: the lead could not be saved, the replaced files stay"));
            return thumbPath;
        }
    } else if (const QString leadId =
                   data.document() ? Xml::childText(data.document()->document_element(), "id") : QString();
               !leadId.isEmpty() && m.leads &&
               std::any_of(m.leads->begin(), m.leads->end(),
                           [&](const LeadReference &ref) { return ref.id == leadId; })) {
        // A listed lead closed meanwhile: its file still names the replaced files.
        Logger::getInstance().log(QStringLiteral("ImageController: lead ") + leadId +
                                  QStringLiteral(" is no longer open, the replaced files stay"));
        return thumbPath;
    }
    // A replaced name can equal a new one: if the field named "a.jpg" and the new picture is
    // "a.jpg" as well, deleting it would remove the picture just recorded. A deletion that fails
    // is only logged, as the XML already names the new files.
    for (const QString &path : replaced) {
        const QString name = QFileInfo(path).fileName();
        if (path.isEmpty() || name == result.imageName || name == result.thumbName || !QFile::exists(path))
            continue;
        if (!QFile::remove(path))
            Logger::getInstance().log(QStringLiteral("ImageController: ERROR: cannot delete ") + name);
    }
    return thumbPath;
}

void ImageController::stored(const PictureStore::Result &result, bool fromDialog)
{
    // Only the job with the latest ticket gets here, so no other one still needs the busy flag or
    // the wait popup.
    m_busy = false;
    if (m_pleaseWait)
        m_pleaseWait->close();
    if (!result.ok()) {
        switch (result.failure) {
        case PictureStore::Result::Failure::NotDecoded:
            log(QStringLiteral("the picture cannot be decoded: ") + result.error);
            // The user sees this message only for a file chosen in the dialog; an unreadable
            // picture from the camera or the library is just logged.
            if (fromDialog && m_status)
                m_status->showError(Model::getInstance().text(QStringLiteral("error")), notAPictureText());
            break;
        case PictureStore::Result::Failure::EncodeFailed:
            Logger::getInstance().log(QStringLiteral("Encode failed: ERROR:") + result.error);
            break;
        // Storage failures are shown whichever way the picture came in, unlike the two cases
        // above.
        default:
            log(QStringLiteral("ERROR: the picture cannot be stored: ") + result.error);
            if (m_status)
                m_status->showError(Model::getInstance().text(QStringLiteral("error")),
                                    QStringLiteral("The picture could not be stored: ") + result.error);
            break;
        }
        // record() has not run, so the field keeps its names and its old files.
        emit finished(false);
        return;
    }

    // m_folder is still this job's folder, because watch() sets it together with the ticket that
    // has just matched.
    const QString thumbPath = record(data, result, m_folder);
    if (!thumbPath.isEmpty())
        showThumb(thumbPath);
    else if (thumbImageLoader)
        thumbImageLoader->clearSource();
    if (updateActivePages)
        updateActivePages();
    emit finished(true);
}

// Each name is cleared even when its file is missing or can't be removed, so the field ends up
// without a picture in any case. A failed removal is logged.
void ImageController::deleteExistingImages()
{
    const pugi::xml_node field = data.node();
    if (!Xml::childText(field, "imageFileName").isEmpty()) {
        const QString path = pathOf("imageFileName");
        if (!path.isEmpty() && QFile::exists(path) && !QFile::remove(path))
            log(QStringLiteral("ERROR: cannot delete ") + QFileInfo(path).fileName());
        Xml::setChildText(field, "imageFileName", QString());
    }
    if (!Xml::childText(field, "thumbFileName").isEmpty()) {
        const QString path = pathOf("thumbFileName");
        if (!path.isEmpty() && QFile::exists(path) && !QFile::remove(path))
            log(QStringLiteral("ERROR: cannot delete ") + QFileInfo(path).fileName());
        Xml::setChildText(field, "thumbFileName", QString());
        Xml::setChildText(field, "thumbURL", QString());
    }
    // A chain still running would bring a picture back after the deletion.
    ++m_ticket;
    // The outdated job will no longer reach stored(), so the busy flag and the wait popup have to
    // be reset here. finished() is not emitted for it.
    if (m_busy) {
        m_busy = false;
        if (m_pleaseWait)
            m_pleaseWait->close();
    }
    if (updateActivePages)
        updateActivePages();
}
