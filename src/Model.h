#pragma once

#include "kit/ListCollection.h"
#include "utils/XmlUtil.h"
#include "vo/DBTableReference.h"
#include "vo/LeadReference.h"
#include "vo/LocalFileRecord.h"

#include <QFuture>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QWidget;
class Theme;
class ScreenNavigator;
class TextureAtlas;
class AssetStore;
class RelationValidator;


// The one application state object. Screens and controllers read and write its public members directly;
// the only notification it sends is LEAD_SELECTED_CHANGE (signal leadSelectedChange) on every write of
// leadSelected. Unset texts are null QStrings; unset documents are null XmlElements.
class Model : public QObject
{
    Q_OBJECT
public:
    static inline const QString LEAD_STATUS_VERIFIED = QStringLiteral("verified");
    static inline const QString LEAD_STATUS_XML_VERIFIED = QStringLiteral("xmlverified");
    static inline const QString LEAD_STATUS_LOCAL = QStringLiteral("local");
    static inline const QString LEAD_STATUS_INCOMPLETE = QStringLiteral("incomplete");
    static inline const QString FILE_STATUS_LOCAL = QStringLiteral("local");
    static inline const QString FILE_STATUS_VERIFIED = QStringLiteral("verified");
    static inline const QString LEAD_SELECTED_CHANGE = QStringLiteral("LEAD_SELECTED_CHANGE");
    static inline const QString DEFAULT_LOCALIZATION = QStringLiteral(":/localization/default.xml");

    // Protected values (password, uploadPass, deletePass, deleteLeadPass, customerModePassword) that are
    // known to be set but could not be read from the protected storage hold this text. It can neither be
    // typed nor come in a configuration (it starts with a NUL), and it is not empty, so every password
    // guard asks for a password and accepts none. Guards use the helpers below.
    static inline const QString UNREADABLE_SECRET = QStringLiteral("\u0000\uFDD0unreadable");
    static bool isUnreadableSecret(const QString &stored) { return stored == UNREADABLE_SECRET; }
    // Whether a guard must ask for a password: a configured, non-empty one (or an unreadable one).
    static bool passwordRequired(const QString &stored) { return !stored.isEmpty(); }
    // Whether `typed` opens a guard holding `stored`: no password configured opens it, an unreadable one
    // never does, otherwise the texts must be equal.
    static bool passwordMatches(const QString &stored, const QString &typed)
    {
        if (isUnreadableSecret(stored))
            return false;
        return stored.isEmpty() || typed == stored;
    }

    static Model &getInstance();

    // Start-up: default localisation, atlas and asset store.
    void init();
    void writeDefaultLocalization();
    // Creates the content, image and lead folders (in that order) and sets the folder members.
    void initFolders();
    // The lead folder initFolders() sets up; known before it runs (stored lead references are checked
    // against it at start).
    static QString leadFolderPath();
    // Each moves the folder out of the way at once (so files written right after land in a new folder) and
    // deletes it with all it holds asynchronously; the member keeps pointing at the folder's place.
    QFuture<void> clearContentDirectory();
    QFuture<void> clearImageDirectory();
    QFuture<void> clearLeadDirectory();
    // For tests: read the default localisation from this file instead of the embedded resource.
    void setDefaultLocalizationSource(const QString &path);

    int leadSelected() const { return m_leadSelected; }
    // Stores the index, then sends LEAD_SELECTED_CHANGE (also when unchanged).
    void setLeadSelected(int index);
    int langSelected() const { return m_langSelected; }
    void setLangSelected(int index) { m_langSelected = index; }
    // With `screenRefresh`, asks for the screens to be rebuilt (requestScreenRefresh).
    void setLang(int index, bool screenRefresh);
    // Asks the root object to rebuild every screen from the current state: emits screenRefreshRequested,
    // which Main connects to its screenRefresh at start-up. The way up for every layer below Main.
    void requestScreenRefresh();
    QString getFileURL(const QString &hash) const;

    // The localised text of `key` in the current language; "" when missing.
    QString text(const QString &key) const;

    // Deployment settings read through the model.
    QString getServerPW() const;
    QString deletePassDefault() const;

    // A lead is open while leads is not empty, leadSelected is not -1 and currentLead is set.
    bool hasOpenLead() const;

    // Members, in declaration order.
    // The root object (Main), set at start-up; the touch source of the inactivity timer. The model does not
    // call it: screens are rebuilt through screenRefreshRequested.
    QPointer<QWidget> main;
    QPointer<ScreenNavigator> nav;
    Theme *theme = nullptr;
    QHash<QString, RelationValidator *> relationValidatorsByID;
    QString deviceId;
    QString appVersion;
    bool isPhone = false;
    bool requireScreenRefresh = false;
    bool dbReady = false;
    QString contentDirectory;
    QString imageDirectory;
    QString leadDirectory;
    bool isPhoneXPortrait = false;
    bool isPhoneXLandscape = false;
    double SCALE = 1.0;
    int GRID_UNIT = 64;
    int ICON_SIZE_HEADER = 48;
    double STATUSBAR_PADDING = 0;
    int sheetSelected = 0;
    XmlElement currentLead;
    int leadCounter = 0;
    QString lang = QStringLiteral("en-GB");
    int userSelected = 0;
    XmlElement ocrLanguages;
    XmlElement colors;
    XmlElement layout;
    XmlElement content;
    QString customer;
    QString user;
    QString password;
    QString serverURL;
    QString lastUpdate;
    bool disasterStruck = false;
    bool debug = false;
    bool sendAPIData = false;
    bool deleteVerifiedLead = true;
    bool sendImages = true;
    QString uploadPass;
    QString deletePass;
    QString deleteLeadPass;
    bool dbEnabled = false;
    bool sendContentEnabled = false;
    bool customerModeEnabled = false;
    bool customerMode = false;
    QString customerModePassword;
    double customerModeTimer1 = 10;
    double customerModeTimer2 = 10;
    bool multimediaMode = false;
    XmlElement local;
    TextureAtlas *atlas = nullptr;
    AssetStore *assets = nullptr;
    ListCollection<XmlElement> *sheets = nullptr;
    ListCollection<LeadReference> *leads = nullptr;
    ListCollection<XmlElement> *languages = nullptr;
    ListCollection<XmlElement> *users = nullptr;
    XmlElement fileList;
    QMap<QString, LocalFileRecord> localFiles;
    QList<DBTableReference> localDBTables;
    // The stored login digest could not be read from the protected storage at start; `password` is then
    // unset and the user must log in again.
    bool loginDigestLost = false;

signals:
    void leadSelectedChange();
    void screenRefreshRequested();

private:
    Model();
    ~Model() override;
    // Builds `atlas` and `assets` from the embedded atlas image and layout.
    void initTextures();
    // Drops the atlas's pixmaps while the application still exists.
    static void releaseTextures();
    QFuture<void> clearDirectory(const QString &path);
    int m_leadSelected = 0;
    int m_langSelected = 0;
    QString m_defaultLocalizationSource = DEFAULT_LOCALIZATION;
    QByteArray m_defaultLocalization;
    // Lookup cache of text(): rebuilt when `local` or `lang` change.
    mutable std::shared_ptr<pugi::xml_document> m_textCacheDoc;
    mutable pugi::xml_node m_textCacheRoot;
    mutable QString m_textCacheLang;
    mutable QHash<QString, QString> m_textCache;
    std::unique_ptr<TextureAtlas> m_atlas;
};
