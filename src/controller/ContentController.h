#pragma once

#include "events/ContentEvent.h"
#include "utils/XmlUtil.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class DurableCommit;
class HttpRequest;
class ServicePopup;

// Keeps the customer's content files in a local cache that mirrors the server's content catalogue. One update
// is a chain of completion callbacks: catalogue request, clean-up of files no longer listed, downloads of new
// files one at a time (percent, speed and time left in the status popup), asset loading, storing the cache
// records, then either the local database update or the end of the synchronisation chain.
//
// Every cached file streams into a hidden temporary file, written and digested off the event thread while
// it arrives, and is kept only when its whole body arrived and its MD5 matches the catalogue's `md5hash`.
// Once the downloads are over, the kept files are synced, renamed into place and their folder synced, in one
// pass; a file's record is stored only after that.
class ContentController : public QObject
{
    Q_OBJECT
public:
    static inline const QString CONTENTS_PATH = QStringLiteral("/manager/dorvella/get_contents.php");

    static ContentController &getInstance();

    // The catalogue request or at least one file of the current update failed; read at the end of the
    // database update.
    bool hadErrors = false;
    // The pause between the end of the downloads and the asset loading, in seconds; tests set it to 0.
    double loadAssetsPause = 0.5;

    // Starts an update. An update asked for while one runs, or while the wipe of the content folder that
    // ended the previous one is still deleting, starts once that has finished.
    void getContent();
    // Loads every cached file whose record has load_asset "true" into the texture asset store, then calls
    // `onComplete`.
    void loadAssetsStartup(std::function<void()> onComplete);
    // Disposes the status popup and creates a fresh one.
    void resetPopup();

    ServicePopup *popup() const;
    // An update runs or is waiting to run.
    bool isUpdating() const { return m_updating || m_pending; }
    // The speed in KB/s of the last speed line shown; kept from one update to the next.
    qint64 lastSpeedValue() const { return m_lastSpeedValue; }

    // The texts of the progress display.
    // Rounded percent of `fraction` (capped at 1) followed by "%".
    static QString percentText(double fraction);
    // "<n> KB/s", or above 1000 KB/s "<n.n> MB/s" (no ".0" when whole).
    static QString speedText(qint64 kilobytesPerSecond);
    // "<m> minutes <s> seconds" and its singular forms, with the localised words.
    static QString timeLeftText(qint64 seconds);
    // The name a cached file gets: the URL text after its last "/" (a query stays in the name).
    static QString fileNameOfUrl(const QString &url);

signals:
    // ContentEvent "DATA_CHANGED": an update got through its downloads (also when files failed).
    void contentEvent(const ContentEvent &event);
    // The downloads are done and the local database is enabled: the database update is to take over the
    // chain (connected at start-up).
    void databaseUpdateRequested();

private:
    ContentController();

    struct FileEntry
    {
        QString url;
        QString md5hash;
        double filesize = 0;
        QString assetName;
        QString loadAsset;
    };

    void startUpdate();
    void getContentResult(const QByteArray &body);
    void getContentError(const QString &error);
    void cleanContent(const QList<FileEntry> &files);
    void updateContent(const QList<FileEntry> &files);
    void noContentDefined();
    void processDownloadList();
    void addFileToLoader();
    void progressHandler(qint64 bytesOfCurrent);
    void contentChildComplete(const FileEntry &entry, const QString &partPath, const QString &digest);
    // Once the last download is over and every file written: the one durable commit, then the records.
    void commitWhenWritten();
    void storeRecords(const QStringList &errors);
    void fileFailed(const QString &error);
    void reportFileFailure(const QString &error);
    void loaderComplete();
    void loadAssets(std::function<void()> continuation);
    void contentComplete();
    // The update is over (any outcome): a deferred request may start now.
    void finishRun();
    void startPending();
    void refreshScreensIfMarked();

    QPointer<ServicePopup> m_popup;
    QPointer<HttpRequest> m_request;
    // Downloaded files whose digest matched, waiting for the sync that puts them in place.
    struct Downloaded
    {
        FileEntry entry;
        QString partPath;
    };
    QList<Downloaded> m_downloaded;
    QPointer<DurableCommit> m_commit;
    // Downloads whose body is in but whose file is still being written.
    int m_writing = 0;
    bool m_loaderDone = false;
    QList<FileEntry> m_downloadList;
    int m_downloadIndex = 0;
    double m_bytesTotal = 0;
    qint64 m_bytesLoaded = 0;
    qint64 m_progressCounter = 0;
    qint64 m_lastSpeedValue = 0;
    QElapsedTimer m_loadClock;
    bool m_updating = false;
    bool m_pending = false;
    // The content folder of an empty catalogue is still being deleted.
    bool m_wiping = false;
    QFuture<void> m_wipe;
    QFutureWatcher<void> m_wipeWatcher;
};
