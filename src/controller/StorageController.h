#pragma once

#include "platform/ProtectedStorage.h"
#include "platform/SettingsStore.h"
#include "utils/XmlUtil.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

struct LeadReference;

// Keeps what must outlive the process: the settings store (configuration, login, selections, lead
// references, content cache records, database tables), the secrets in the protected storage, and the lead
// documents, one XML file per lead in the lead folder.
//
// Secrets (password, uploadPass, deletePass, deleteLeadPass, customerModePassword) live in the protected
// storage; the settings store keeps under "protected:<key>" only whether one is set ("set", "empty", or
// absent for none). A secret that is set but cannot be read at start becomes Model::UNREADABLE_SECRET (a
// guard then accepts nothing); an unreadable login digest leaves `password` unset and sets
// Model::loginDigestLost. A secret the protected storage refuses to take is kept in memory for the session
// and the failure logged; the log records at most a secret's length.
class StorageController : public QObject
{
    Q_OBJECT
public:
    static inline const QString PROTECTED_PREFIX = QStringLiteral("protected:");

    static StorageController &getInstance();

    // What the user is told when a save fails.
    static inline const QString LEAD_NOT_SAVED = QStringLiteral("The lead could not be saved.");
    static inline const QString DATA_NOT_SAVED = QStringLiteral("The data could not be saved.");

    // Each writes its keys and flushes the store before it returns; false when the store could not be
    // written (logged; the previous file stays, the model keeps every value, and the next save that
    // succeeds writes them all).
    bool saveConfig();
    // Tells the next saveConfig() that the documents of `reply` were parsed from `source` just now and not
    // changed since, so parts parsed from the same bytes as last time need not be written out anew.
    void setConfigSource(const XmlElement &reply, const QByteArray &source);
    bool saveContent();
    bool saveDB();
    bool saveLogin();
    // Writes the open lead first (saveCurrentLead), then the status keys; false when either failed.
    bool saveStatus();
    // saveStatus, and on failure saveFailed: for the lifecycle notifications, where no caller reports.
    bool saveStatusReporting();
    // The text for the user of the last failed save (LEAD_NOT_SAVED when the lead file failed).
    QString lastSaveFailure() const { return m_lastSaveFailure; }
    void loadData();

    // A failed write of the open lead ends these before anything is dropped: the open lead stays open,
    // saveFailed tells the user and the log has the reason.
    void createNewLead();
    // False when the open lead could not be written (logged; its previous file stays).
    bool saveCurrentLead();
    // False when the open lead could not be written; then nothing else changes.
    bool loadLead(int index);
    void closeSelectedLead();
    // False when the lead is gone but the lead list could not be stored (reported through saveFailed).
    bool deleteSelectedLead();
    // What the editor calls before it is left: writes the open lead and the status. False (reported
    // through saveFailed) when that failed; the editor then stays.
    bool leaveEditor();
    // The recovery message the new-lead actions show instead of creating a lead while disasterStruck is set:
    // a fresh status popup with the localised `error` and `disasterMessage`. Changes nothing else.
    void showDisasterPopup();

    // The protected storage used for secrets (not owned); nullptr goes back to the system keychain.
    void setProtectedStorage(ProtectedStorage *storage);
    ProtectedStorage *protectedStorage();
    SettingsStore &store() { return *m_store; }
    // Opens the store anew from `folder` (default: the application storage folder), as a restart would.
    void reopenStore(const QString &folder = QString());

    // Lead files.
    static QString leadFileURL(const QString &path);
    static QString leadFilePath(const QString &fileURL);
    // Writes atomically; refuses files that did not parse when they were opened (kept for recovery).
    bool writeLeadFile(const QString &path, const XmlElement &doc, QString *error);
    static XmlElement readLeadFile(const QString &path, QString *error);
    // A lead file that did not parse when it was opened; it is never written over.
    bool isKeptUnparsable(const QString &path) const { return m_unparsable.contains(path); }

    // Start-up repair: rebuilds the lead list from lead files it does not name and the login from the last
    // lead file; logged, and the recovery message when leads were recovered.
    void sanityCheck();
    void disasterLeadRebuild();
    void disasterLoginRebuild();
    // The full data reset: every list, selection, document, record, secret and switch of the account, the
    // content, image and lead folders and the local database; saved, then the screens are rebuilt.
    void clearData();
    // The disaster simulation: forgets the login (in memory) and the lead list (also stored); files stay.
    void destroyData();
    // The legacy file list becomes local file records (start-up, right after loadData).
    void fileListCheck();
    void portFileList();
    // The files of `folder` that are lead files to the repair: regular "*.xml" files, by name.
    static QStringList leadFolderFiles(const QString &folder);

    // Registers LeadReference and DBTableReference with the settings store.
    static void registerRecordTypes();

signals:
    // A new lead was created from a template in test status: the test-mode warning is to be shown.
    void testModeWarningRequested();
    // A lead was opened or closed in customer mode: the inactivity timer is to start or stop.
    void inactivityTimerStartRequested();
    void inactivityTimerStopRequested();
    // A write of one of this controller's operations failed; `text` is for the user (the status popup).
    void saveFailed(const QString &text);

private:
    StorageController();
    void storeSecret(const QString &key, const QString &value);
    QString loadSecret(const QString &key, bool *unreadable);
    bool flushStore();
    void reportSaveFailure();
    // NoFile: the open document has no file it may be written to (logged); only Failed is a failed write.
    enum class LeadWrite
    {
        NothingOpen,
        Written,
        NoFile,
        Failed,
    };
    LeadWrite writeOpenLead();
    bool leadIdTaken(qint64 id) const;
    // The lead rebuild over the lead files listed already.
    void rebuildLeads(const QStringList &files);

    // The stored text of an XML value, with a copy of what it was made from: a configuration that comes
    // again unchanged is compared with the copy instead of being written out anew.
    struct XmlText
    {
        XmlElement snapshot;
        QByteArray text;
        // Or, for parts of a configuration reply: its bytes and where the parts stood in them.
        QByteArray source;
        QList<qint64> offsets;
    };
    QByteArray storedXmlText(const QString &key, const QList<XmlElement> &elements);
    QVariant storedXmlValue(const QString &key, const XmlElement &element);

    std::unique_ptr<SettingsStore> m_store;
    QHash<QString, XmlText> m_xmlTexts;
    std::shared_ptr<pugi::xml_document> m_sourceDocument;
    QByteArray m_source;
    std::unique_ptr<ProtectedStorage> m_keychain;
    ProtectedStorage *m_protected = nullptr;
    // The last value each secret was stored or read as, so unchanged secrets are not written again.
    QHash<QString, QString> m_secretCache;
    QSet<QString> m_unparsable;
    QString m_lastSaveFailure;
};
