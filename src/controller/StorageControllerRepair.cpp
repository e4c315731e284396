// Start-up repair, the legacy file list migration, the data reset and the disaster simulation.
#include "controller/StorageController.h"

#include "Model.h"
#include "Theme.h"
#include "components/popups/ServicePopup.h"
#include "controller/ContentController.h"
#include "controller/DatabaseController.h"
#include "controller/ServiceController.h"
#include "kit/AssetStore.h"
#include "utils/Logger.h"
#include "vo/LeadReference.h"
#include "vo/LocalFileRecord.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <exception>

namespace {
void log(const QString &msg)
{
    Logger::getInstance().log(msg);
}

// The secrets of an account in the protected storage.
const QStringList SECRET_KEYS{QStringLiteral("password"), QStringLiteral("uploadPass"),
                              QStringLiteral("deletePass"), QStringLiteral("deleteLeadPass"),
                              QStringLiteral("customerModePassword")};

// The status a lead gets when it is created: "incomplete" when a field is mandatory, else "local".
QString creationStatus(pugi::xml_node root)
{
    // The search runs depth first through the whole document, so a field counts at any nesting
    // level. A field without a "mandatory" child yields an empty text and doesn't match, and one
    // match is enough: a lead with nine optional fields and one "standard" field starts as
    // incomplete.
    const pugi::xml_node mandatory = root.find_node([](pugi::xml_node n) {
        return n.type() == pugi::node_element && std::string_view(n.name()) == "field" &&
               std::string_view(n.child("mandatory").text().get()) == "standard";
    });
    return mandatory ? Model::LEAD_STATUS_INCOMPLETE : Model::LEAD_STATUS_LOCAL;
}

void showRecoveryPopup(const QString &headline, const QString &text)
{
    // No owner is kept for the popup; it deletes itself once it reports its removal, through
    // deleteLater so that the signal can finish first.
    auto *popup = new ServicePopup();
    QObject::connect(popup, &ServicePopup::removed, popup, &QObject::deleteLater);
    popup->showError(headline, text);
}
} // namespace

// Returns absolute paths in one fixed form, folder plus slash plus name. rebuildLeads compares
// them as plain strings with the referenced paths, and they also become the keys of m_unparsable,
// so the form must stay the same.
QStringList StorageController::leadFolderFiles(const QString &folder)
{
    QStringList out;
    // An empty path would make QDir mean the current working directory, whose XML files would then
    // pass for leads.
    if (folder.isEmpty())
        return out;
    const QDir dir(folder);
    const QString base = dir.absolutePath() + u'/';
    // Sorting is by characters and not by number, so "10.xml" comes before "9.xml".
    // disasterLoginRebuild relies on this order when it starts from the end.
    const QStringList names = dir.entryList(
        {QStringLiteral("*.xml")}, QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
    out.reserve(names.size());
    for (const QString &name : names)
        out.append(base + name);
    return out;
}

// Compares what was loaded with what lies on disk, so it needs the model filled first. The leads
// are repaired before the login, and an exception in one step skips the steps after it but is
// logged here and does not reach the caller.
void StorageController::sanityCheck()
{
    Model &m = Model::getInstance();
    try {
        log(QStringLiteral("StorageController: sanityCheck"));
        log(QStringLiteral("StorageController: model.customer:") + m.customer);
        log(QStringLiteral("StorageController: model.user:") + m.user);
        if (!m.password.isEmpty())
            log(QStringLiteral("StorageController: model.pw.length:") + QString::number(m.password.size()));
        log(QStringLiteral("StorageController: model.leads.length:") + QString::number(m.leads->size()));

        const bool leadFolder = !m.leadDirectory.isEmpty() && QDir(m.leadDirectory).exists();
        QStringList leadFiles;
        if (leadFolder) {
            leadFiles = leadFolderFiles(m.leadDirectory);
            log(QStringLiteral("StorageController: lead directory:") + QString::number(leadFiles.size()));
        } else {
            log(QStringLiteral("StorageController: no lead directory"));
        }
        if (!m.imageDirectory.isEmpty() && QDir(m.imageDirectory).exists())
            log(QStringLiteral("StorageController: image directory:") +
                QString::number(
                    QDir(m.imageDirectory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size()));
        else
            log(QStringLiteral("StorageController: no image directory"));

        // The counts only decide whether to rebuild; which files lack a reference is found out in
        // rebuildLeads. With 5 files and 3 references the rebuild runs, with 3 files and 3
        // references it does not.
        if (leadFolder && leadFiles.size() > m.leads->size()) {
            log(QStringLiteral("StorageController: ERROR: Lead reference and lead folder mismatch!!"));
            rebuildLeads(leadFiles);
        }
        if (!m.sheets->isEmpty() && (m.customer.isEmpty() || m.user.isEmpty())) {
            log(QStringLiteral(
                "StorageController: ERROR: There seems to be a config, but no customer or user."));
            // The flag stays set even when the rebuild below finds both values, because the
            // password cannot come from a lead file and the user has to log in again.
            m.disasterStruck = true;
            disasterLoginRebuild();
        }
        // Without sheets there is no configuration that the database contents could belong to, so
        // the database starts empty too.
        if (m.sheets->isEmpty()) {
            DatabaseController &db = DatabaseController::getInstance();
            db.clearDB();
            db.resetPopup();
        }
    } catch (const std::exception &e) {
        log(QStringLiteral("StorageController: sanityCheck ERROR: ") + QString::fromUtf8(e.what()));
    }
}

void StorageController::disasterLeadRebuild()
{
    rebuildLeads(leadFolderFiles(Model::getInstance().leadDirectory));
}

// Adds a reference for each file that the list does not name yet and leaves the existing
// references untouched. The new list is set in the model; nothing here writes it to the store.
void StorageController::rebuildLeads(const QStringList &files)
{
    Model &m = Model::getInstance();
    log(QStringLiteral("StorageController: disasterLeadRebuild"));
    // No lead stays open while the list is rebuilt under it; the open one's file is unchanged since it
    // was read at start.
    m.currentLead = XmlElement();
    m.setLeadSelected(-1);

    // The stored URLs are turned back into absolute paths, the form leadFolderFiles returns. If
    // the two forms differed, the lookup below would miss and a lead would be listed twice.
    QSet<QString> referenced;
    for (const LeadReference &r : *m.leads)
        referenced.insert(QFileInfo(leadFilePath(r.fileURL)).absoluteFilePath());

    QList<LeadReference> rebuilt;
    // The lines of the whole rebuild go to the log at once; the log opens its file for each write.
    QStringList lines;
    for (const QString &path : files) {
        const QString name = path.mid(path.lastIndexOf(u'/') + 1);
        lines << QStringLiteral("StorageController: lead file: ") + name;
        if (referenced.contains(path)) {
            lines << QStringLiteral("StorageController: lead file already referenced: ") + name;
            continue;
        }
        QString error;
        const XmlElement doc = readLeadFile(path, &error);
        if (doc.isNull()) {
            // Kept on disk as it is, for a later look; no write ever replaces it.
            m_unparsable.insert(path);
            lines << QStringLiteral("StorageController: lead file skipped, it does not parse: ") + name +
                         QStringLiteral(": ") + error;
            continue;
        }
        const pugi::xml_node root = doc.node();
        LeadReference ref;
        ref.name = Xml::childText(root, "name");
        ref.id = Xml::childText(root, "id");
        ref.created = Xml::childText(root, "created");
        ref.createdShort = Xml::childText(root, "createdShort");
        // The reference held the lead's progress and is gone, so the status is worked out as for a
        // new lead: a recovered lead is either incomplete or local, whatever it was before.
        ref.status = creationStatus(root);
        ref.fileURL = leadFileURL(path);
        rebuilt.append(ref);
        lines << (QStringLiteral("created lead reference name:") + ref.name + QStringLiteral(" id:") +
                  ref.id + QStringLiteral(" created:") + ref.created + QStringLiteral(" createdShort:") +
                  ref.createdShort + QStringLiteral(" status:") + ref.status + QStringLiteral(" fileIURL") +
                  ref.fileURL);
    }
    Logger::getInstance().log(lines);
    // Recovered leads go to the end, so the existing ones keep their index: with 3 leads in the
    // list, 2 recovered ones get the indexes 3 and 4. When no file could be recovered, the list
    // stays as it is and no popup appears.
    if (!rebuilt.isEmpty())
        m.leads->setItems(m.leads->items() + rebuilt);
    if (!rebuilt.isEmpty())
        showRecoveryPopup(m.text(QStringLiteral("error")),
                          QStringLiteral("An error occurred. ") + QString::number(rebuilt.size()) +
                              QStringLiteral(" Leads were recovered. Please re-login to upload your leads."));
}

// Fills in customer and user from a single lead file, in memory only, and leaves the password
// alone.
void StorageController::disasterLoginRebuild()
{
    Model &m = Model::getInstance();
    log(QStringLiteral("StorageController: disasterLoginRebuild"));
    const QStringList files = leadFolderFiles(m.leadDirectory);
    if (files.isEmpty()) {
        log(QStringLiteral("StorageController: cant rebuild login without leads"));
        return;
    }
    // The last lead file that parses; one that does not is passed over and kept.
    for (auto it = files.crbegin(); it != files.crend(); ++it) {
        log(QStringLiteral("StorageController: login from lead file: ") + QFileInfo(*it).fileName());
        QString error;
        const XmlElement doc = readLeadFile(*it, &error);
        if (doc.isNull()) {
            m_unparsable.insert(*it);
            log(QStringLiteral("StorageController: lead file skipped, it does not parse: ") + error);
            continue;
        }
        const QString customer = Xml::childText(doc.node(), "customer");
        const QString user = Xml::childText(doc.node(), "user");
        log(QStringLiteral("StorageController: customer:") + customer);
        log(QStringLiteral("StorageController: user:") + user);
        // Only an empty value is filled, so a customer or user that survived is never replaced by
        // the one in the lead file.
        if (m.customer.isEmpty() && !customer.isEmpty())
            m.customer = customer;
        if (m.user.isEmpty() && !user.isEmpty())
            m.user = user;
        log(QStringLiteral("StorageController: model.customer:") + m.customer);
        log(QStringLiteral("StorageController: model.user:") + m.user);
        // The first file that parses ends the search, even when it names no customer or user.
        return;
    }
    log(QStringLiteral("StorageController: cant rebuild login without leads"));
}

// The order matters: the model is emptied first, then the folders and secrets, and only then do
// the saves write the emptied model over the stored data.
void StorageController::clearData()
{
    Model &m = Model::getInstance();
    log(QStringLiteral("StorageController: CLEAR DATA"));
    m.sheets->setItems({});
    m.sheetSelected = -1;
    m.leads->setItems({});
    // Must be empty before saveStatus below, which writes the open lead first and would put the
    // old document back into the cleared lead folder.
    m.currentLead = XmlElement();
    m.setLeadSelected(-1);
    m.leadCounter = 0;
    m.languages->setItems({});
    m.setLangSelected(-1);
    m.users->setItems({});
    m.userSelected = -1;
    m.colors = XmlElement();
    if (m.theme)
        m.theme->writeDefaultColors();
    m.layout = XmlElement();
    m.content = XmlElement();
    m.fileList = XmlElement();
    m.localFiles.clear();
    // Each folder is renamed at once and deleted in the background: what is written afterwards stays.
    m.clearContentDirectory();
    m.clearImageDirectory();
    m.clearLeadDirectory();
    // The files these paths named are gone from the folder. A path left here would make
    // writeLeadFile refuse a new lead of the same name.
    m_unparsable.clear();
    m.ocrLanguages = XmlElement();
    m.debug = false;
    if (m.assets)
        m.assets->purge();
    m.user = QString();
    m.password = QString();
    m.customer = QString();
    m.serverURL = QString();
    m.loginDigestLost = false;
    m.sendAPIData = false;
    // Sending images is on by default, unlike the other switches reset here.
    m.sendImages = true;
    m.deletePass = QString();
    m.deleteLeadPass = QString();
    m.uploadPass = QString();
    m.customerModeEnabled = false;
    m.customerModePassword = QString();
    m.multimediaMode = false;
    m.disasterStruck = false;
    DatabaseController &db = DatabaseController::getInstance();
    db.clearDB();
    db.resetPopup();
    ServiceController::getInstance().resetPopup();
    ContentController::getInstance().resetPopup();
    m.writeDefaultLocalization();

    // The account's secrets leave the protected storage, also those this session never read.
    for (const QString &key : SECRET_KEYS) {
        // A failed removal is logged and the loop goes on, so one stubborn key does not keep the
        // others in place.
        QString error;
        if (!protectedStorage()->remove(key, &error))
            log(QStringLiteral("StorageController: protected storage: cannot remove ") + key +
                QStringLiteral(": ") + error);
        // The cache now matches the emptied model, so the saves below see these secrets as
        // unchanged.
        m_secretCache.insert(key, QString());
    }
    bool saved = saveConfig();
    // The call stands left of the && so that it runs even after an earlier failure. If saveConfig
    // fails, the other four saves still happen, the result stays false and the user gets one
    // report.
    saved = saveStatus() && saved;
    saved = saveContent() && saved;
    saved = saveLogin() && saved;
    saved = saveDB() && saved;
    if (!saved)
        reportSaveFailure();
    if (m.main)
        m.requestScreenRefresh();
}

// Leaves the state that sanityCheck looks for: with 4 lead files on disk and an empty list, 4 is
// more than 0 and the next check rebuilds the references.
void StorageController::destroyData()
{
    Model &m = Model::getInstance();
    log(QStringLiteral("StorageController: destroyData"));
    m.customer = QString();
    m.user = QString();
    m.password = QString();
    m.leads->setItems({});
    // Dropped before the save, which would otherwise write the open lead to its file first.
    m.currentLead = XmlElement();
    m.setLeadSelected(-1);
    saveStatusReporting();
}

void StorageController::fileListCheck()
{
    const Model &m = Model::getInstance();
    if (m.fileList.isNull() || !m.fileList.node().first_child())
        return;
    log(QStringLiteral("StorageController: FileList needs to be ported!"));
    portFileList();
}

// Moves the entries into localFiles under their md5hash. A record already there wins, and of two
// entries with the same hash the first one counts: for the hashes a, a, b with b already recorded,
// one file is ported.
void StorageController::portFileList()
{
    Model &m = Model::getInstance();
    log(QStringLiteral("StorageController: portFileList"));
    int ported = 0;
    for (pugi::xml_node e = m.fileList.node().first_child(); e; e = e.next_sibling()) {
        // Comments and text between the entries are nodes as well and carry no file.
        if (e.type() != pugi::node_element)
            continue;
        const QString hash = Xml::attr(e, "md5hash");
        if (m.localFiles.contains(hash))
            continue;
        m.localFiles.insert(hash, LocalFileRecord{Xml::childText(e, "path"), Xml::childText(e, "nativePath"),
                                                  Xml::childText(e, "url"), Xml::attr(e, "asset_name"),
                                                  Xml::attr(e, "load_asset")});
        ++ported;
    }
    log(QStringLiteral("StorageController: ") + QString::number(ported) +
        QStringLiteral(" files ported to new model.localFiles Object"));
    // Emptied only after the records are in place, and stored together with them, so the next
    // start finds nothing to port. If the save fails, the stored list is still the old one and the
    // next start ports it again.
    m.fileList = XmlElement();
    if (!saveContent())
        reportSaveFailure();
}
