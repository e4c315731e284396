#pragma once

#include "platform/MediaOutcome.h"
#include "platform/PictureStore.h"
#include "utils/XmlUtil.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>

#include <functional>

class ImageLoader;
class PleaseWaitPopup;
class ServicePopup;

// The picture pipeline of one photo or business-card field: takes a photo with the camera, picks one from
// the photo library or, without a library, from a file-open dialog, stores it and its upright thumbnail in
// the image folder, records their names in the bound `field` element, shows the thumbnail in the field's
// preview, and deletes both on request.
//
// Only bare names inside the image folder are ever read, shown or deleted; any other name counts as no
// picture. A new picture's files are written first and its names recorded; the files it replaces are
// deleted only after that (and after the open lead holding the field has been saved). A picked file that
// is no picture is refused with a message in the status popup, and the field keeps what it had.
class ImageController : public QObject
{
    Q_OBJECT
public:
    using UpdateActivePages = std::function<void()>;
    static constexpr int thumbSize = PictureStore::THUMB_SIZE;
    // The title of the file-open dialog.
    static inline const QString BROWSE_TITLE = QStringLiteral("Auswählen");

    ImageController(const XmlElement &data, ImageLoader *thumbImageLoader,
                    UpdateActivePages updateActivePages, QObject *parent = nullptr);
    ~ImageController() override;

    void captureImage();
    void browseImage();
    // Deletes the field's picture and thumbnail files and clears their names; then updateActivePages.
    void deleteExistingImages();

    // A picture is being stored.
    bool isBusy() const { return m_busy; }
    PleaseWaitPopup *pleaseWaitPopup() const;
    // Where a refused file is reported.
    ServicePopup *statusPopup() const;

    // The text shown when a chosen file is no picture.
    static QString notAPictureText();

signals:
    // The chain of a picture ended: stored (`stored` true) or not.
    void finished(bool stored);

private:
    void imageSelected(const MediaOutcome &outcome);
    void filesystemImageSelected(const MediaOutcome &outcome);
    void watch(const QFuture<PictureStore::Result> &future, bool fromDialog);
    void stored(const PictureStore::Result &result, bool fromDialog);
    // Records a stored picture's names in `data` and deletes the files they replace; returns the
    // thumbnail's path ("" without one).
    static QString record(const XmlElement &data, const PictureStore::Result &result, const QString &folder);
    void loadExistingThumb();
    void showThumb(const QString &path);
    void reportMediaError(const QString &text);
    QString pathOf(const char *child) const;
    void log(const QString &msg) const;

    XmlElement data;
    QPointer<ImageLoader> thumbImageLoader;
    UpdateActivePages updateActivePages;
    QPointer<PleaseWaitPopup> m_pleaseWait;
    QPointer<ServicePopup> m_status;
    // The folder a running chain writes to (the image folder when it started).
    QString m_folder;
    int m_ticket = 0;
    bool m_busy = false;
};
