#pragma once

#include "events/ConfigEvent.h"
#include "platform/Http.h"
#include "utils/XmlUtil.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class ServicePopup;
class HttpRequest;

// The customer and bootstrap servers as the application talks to them: server lookup and configuration
// download, lead and image upload, and the support backup. Every operation reports in the controller's one
// ServicePopup and returns nothing; failures end with a log line and the error popup.
class ServiceController : public QObject
{
    Q_OBJECT
public:
    static inline const QString LOOKUP_PATH = QStringLiteral("/get_server.php");
    static inline const QString CONFIG_PATH = QStringLiteral("/manager/dorvella/get_config.php");
    static inline const QString LEAD_PATH = QStringLiteral("/manager/dorvella/get_lead.php");
    static inline const QString IMAGE_PATH = QStringLiteral("/manager/dorvella/get_lead_detail_img.php");
    static inline const QString BACKUP_PATH = QStringLiteral("/_qro_support/get_disaster_files.php");

    static ServiceController &getInstance();

    ServicePopup *popup() const;
    // From now on the popup shows the failed writes of the storage controller's lead operations (wired at
    // start-up, once the store is open).
    void reportStorageFailures();
    // Replaces the popup by a fresh one (the data reset).
    void resetPopup();

    // Login and update: server lookup, then the configuration download.
    void getServer();
    // The configuration download alone, with the current serverURL.
    void getConfig();
    // Applies a configuration reply to the model, stores it and hands over to the content update.
    // `source`: the bytes `reply` was parsed from, when at hand (an unchanged reply is then not rewritten).
    void getConfigResult(const XmlElement &reply, const QByteArray &source = QByteArray());

    // The pause before each upload step (the lead, each image file), in seconds; tests set it to 0.
    double uploadStepPause = 0.2;

    // Uploads the selected lead (uploadStepPause after the call), then its pending image files.
    void uploadSelectedLead();
    // Uploads every lead that is neither "incomplete" nor "verified", one after another.
    void uploadAll();
    // An upload of all leads is under way.
    bool uploading = false;
    // An upload (one lead or all) was started and has not ended yet, its first pause included.
    bool isUploadRunning() const { return uploading || m_uploadPending || m_run.active; }

    // Sends every lead and image file and the log file to the bootstrap server under one backup id.
    void disasterBackup();

    // The digest rule of the configuration parts: MD5 of the element's XML text; a list is the texts of its
    // elements joined by line feeds.
    static QString digestOf(const XmlElement &element);
    static QString digestOf(const QList<XmlElement> &elements);
    // A server address must be an absolute http(s) URL (white space at its ends ignored).
    static bool isServerAddress(const QString &address);
    // Credentials travel over https only, or to this machine.
    static bool mayCarryCredentials(const QUrl &url);
    // The image fields of a lead whose file is named and not yet confirmed, in document order.
    static QList<pugi::xml_node> pendingImageFields(pugi::xml_node lead);

signals:
    // ConfigEvent "DATA_CHANGED" after every accepted configuration, once it is stored.
    void configEvent(const ConfigEvent &event);
    // The end of an accepted configuration: the content update is to start (connected at start-up).
    void contentUpdateRequested();
    // A lead's upload was asked for, and its run has ended (uploaded, failed, or nothing to do); in customer
    // mode the inactivity timer rests in between.
    void leadUploadStarted();
    void leadUploadEnded();

private:
    ServiceController();

    // Lookup and configuration.
    void getServerResult(const QString &reply);
    void getServerError(const QString &error);
    void getConfigError(const QString &error);

    // Lead upload. One run uploads one lead; the lead document and its id are taken when it starts.
    struct PendingFile
    {
        pugi::xml_node field;
        XmlElement lead;
    };
    struct Run
    {
        QString id;
        XmlElement lead;
        bool active = false;
    };
    void uploadLead();
    void postLead();
    void uploadLeadComplete(const QByteArray &body);
    void uploadLeadError(const QString &error);
    void uploadFilesCheck(bool start, bool firstHeadline = false);
    void uploadFile();
    void fileCompleteData(const QByteArray &body);
    void fileIOError(const QString &error);
    void completeLead();
    void nextLead();
    void failRun(const QString &text);
    // The run is over: marks it inactive and reports the end of the upload that was asked for.
    void endRun();
    // The index of the run's reference in the lead list; -1 when it has gone, which ends the run quietly.
    int runIndex(const char *step);
    // Writes the run's lead document and the lead list at once; the text for the user when a write
    // failed (logged), else empty.
    QString persistRun();
    // Ends the run with the text of the storage controller's last failed save.
    void failRunNotSaved();
    void setRunStatus(const QString &status);
    QString fileCounterText(int number) const;

    // Backup.
    struct BackupFile
    {
        QString path;
        QString name;
        qint64 size = 0;
    };
    void disasterSendNext();

    // The popup's error with the localised headline.
    void showError(const QString &text);

    QPointer<ServicePopup> m_popup;

    Run m_run;
    bool m_leadUploadOpen = false;
    // uploadSelectedLead was called and its run has not begun yet.
    bool m_uploadPending = false;
    QList<PendingFile> m_files;
    int m_fileIndex = 0;

    QList<BackupFile> m_backupList;
    QString m_backupId;
    qint64 m_lastBackupId = 0;
    qint64 m_backupTotal = 0;
    qint64 m_backupSent = 0;
};
