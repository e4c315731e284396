/*
 * Moves the application's state between Model and the disk: settings, login and status go into a
 * SettingsStore, leads into XML files of their own, and secrets into a ProtectedStorage with just
 * a state marker in the store. The save methods copy model values into the store and end in
 * flushStore(); loadData() goes the other way and then opens the selected lead. The open lead is
 * m.currentLead together with the selected reference, and writeOpenLead() runs before another lead
 * takes its place. Failures are noted in m_lastSaveFailure, which reportSaveFailure() sends out as
 * a signal.
 */
#include "controller/StorageController.h"

#include "Model.h"
#include "components/popups/ServicePopup.h"
#include "platform/AtomicFile.h"
#include "platform/KeychainProtectedStorage.h"
#include "platform/Runtime.h"
#include "utils/DateUtil.h"
#include "utils/FileNames.h"
#include "utils/Logger.h"
#include "vo/DBTableReference.h"
#include "vo/LeadReference.h"
#include "vo/LocalFileRecord.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QUrl>
#include <cstring>

namespace {
void log(const QString &msg)
{
    Logger::getInstance().log(msg);
}

// Used by writeLeadFile() and writeOpenLead(), which both refuse a path listed in m_unparsable.
const QString UNPARSABLE_KEPT =
    QStringLiteral("the file did not parse when it was opened and is kept as it is");

// A null text and an empty one are kept apart: null is stored as a null value, "" as text. Writing
// both as "" would lose the difference between "not set" and "set to nothing".
QVariant textValue(const QString &s)
{
    return s.isNull() ? QVariant::fromValue(nullptr) : QVariant(s);
}
QString readText(const QVariant &v)
{
    return SettingsStore::isNull(v) ? QString() : v.toString();
}

// XML documents are stored as their text, or none when unset.
QVariant xmlValue(const XmlElement &e)
{
    return e.isNull() ? QVariant::fromValue(nullptr) : QVariant(e.toString());
}
// A missing, null or empty value gives a null element without a call of the parser.
XmlElement readXml(const QVariant &v)
{
    const QString text = readText(v);
    return text.isEmpty() ? XmlElement() : XmlElement::parse(text);
}

// A list of elements is stored as the texts of its elements one after the other.
// As UTF-8 bytes, which the store takes as text without a round trip through QString.
QByteArray xmlListText(const QList<XmlElement> &list)
{
    // One element needs no joining, so its bytes are returned directly.
    if (list.size() == 1)
        return list.first().toUtf8();
    QList<QByteArray> parts;
    // The sizes are summed before anything is joined, so that the result is allocated once,
    // however many elements there are.
    qsizetype total = 0;
    for (const XmlElement &e : list) {
        parts.append(e.toUtf8());
        total += parts.last().size();
    }
    QByteArray out;
    out.reserve(total);
    for (const QByteArray &p : std::as_const(parts))
        out += p;
    return out;
}
// Reverse of xmlListText(): splits the joined text into separate elements again, in the stored
// order.
QList<XmlElement> readXmlList(const QVariant &v)
{
    QList<XmlElement> out;
    const QString text = readText(v);
    if (text.trimmed().isEmpty())
        return out;
    // Elements standing one after the other have no common root, which an XML document needs. So
    // they are parsed inside a temporary one: the joined texts of two elements become one list
    // element with two children and give two entries.
    const XmlElement wrapper = XmlElement::parse(QStringLiteral("<list>") + text + QStringLiteral("</list>"));
    // Nodes other than elements, such as text in between, are skipped. Each element is copied out,
    // so that the entries do not depend on the wrapper's document, which ends with this method.
    for (pugi::xml_node n = wrapper.node().first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            out.append(XmlElement::deepCopy(n));
    return out;
}

// The legacy file list is a list of entries; the model holds them under one wrapper element.
QVariant fileListValue(const XmlElement &e)
{
    if (e.isNull())
        return QVariant::fromValue(nullptr);
    // The children alone are written, not the wrapper itself; loadData() puts a fileList element
    // round the text again before it parses it.
    QString out;
    for (pugi::xml_node n = e.node().first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            out += Xml::toString(n);
    return out;
}

// Turns each record into a map of named texts under the key it has in the model. readLocalFiles()
// reads the same five names, so a name changed here has to change there too.
QVariant localFilesValue(const QMap<QString, LocalFileRecord> &files)
{
    QVariantMap out;
    for (auto it = files.begin(); it != files.end(); ++it) {
        const LocalFileRecord &r = it.value();
        out.insert(it.key(), QVariantMap{{QStringLiteral("path"), textValue(r.path)},
                                         {QStringLiteral("nativePath"), textValue(r.nativePath)},
                                         {QStringLiteral("url"), textValue(r.url)},
                                         {QStringLiteral("asset_name"), textValue(r.asset_name)},
                                         {QStringLiteral("load_asset"), textValue(r.load_asset)}});
    }
    return out;
}
// A field missing from a stored entry reads as a null text, so an entry with fewer fields still
// loads.
QMap<QString, LocalFileRecord> readLocalFiles(const QVariant &v)
{
    QMap<QString, LocalFileRecord> out;
    const QVariantMap map = v.toMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QVariantMap f = it.value().toMap();
        out.insert(it.key(), LocalFileRecord{readText(f.value(QStringLiteral("path"))),
                                             readText(f.value(QStringLiteral("nativePath"))),
                                             readText(f.value(QStringLiteral("url"))),
                                             readText(f.value(QStringLiteral("asset_name"))),
                                             readText(f.value(QStringLiteral("load_asset")))});
    }
    return out;
}

// Whether two trees are written alike: the same nodes, names, values and attributes, in the same order.
bool sameTree(pugi::xml_node a, pugi::xml_node b)
{
    // pugixml returns an empty string, not a null pointer, where a node has no name or value, so
    // strcmp also works for text nodes.
    if (a.type() != b.type() || std::strcmp(a.name(), b.name()) != 0 ||
        std::strcmp(a.value(), b.value()) != 0)
        return false;
    pugi::xml_attribute x = a.first_attribute(), y = b.first_attribute();
    for (; x && y; x = x.next_attribute(), y = y.next_attribute())
        if (std::strcmp(x.name(), y.name()) != 0 || std::strcmp(x.value(), y.value()) != 0)
            return false;
    // Reached with one side left over when the counts differ: attributes x against x and y pass
    // the loop, and the remaining y makes the trees unequal here.
    if (x || y)
        return false;
    pugi::xml_node c = a.first_child(), d = b.first_child();
    for (; c && d; c = c.next_sibling(), d = d.next_sibling())
        if (!sameTree(c, d))
            return false;
    // The same for the children: equal only when both lists have run out together.
    return !c && !d;
}

// Gives two answers: *found tells whether a field with this id exists, the result is the text of
// its child. A field with an empty text therefore differs from no field at all, and
// writeOpenLead() replaces the preview only in the first case.
QString fieldValueText(pugi::xml_node root, const QString &fieldId, const char *child, bool *found)
{
    const pugi::xml_node field = Xml::findDescendant(root, "field", "id", fieldId);
    *found = bool(field);
    return field ? Xml::childText(field, child) : QString();
}

// One overview line: the `value` texts of the named fields, each after one blank once the line is not empty.
QString overviewLine(pugi::xml_node root, pugi::xml_node line)
{
    // Starts empty rather than null, so a line for which no field is found is stored as "" and not
    // as a null value.
    QString out = QStringLiteral("");
    for (pugi::xml_node id = line.child("id"); id; id = id.next_sibling("id")) {
        bool found = false;
        const QString value = fieldValueText(root, Xml::text(id), "value", &found);
        // An id without a field adds nothing, not even a blank.
        if (!found)
            continue;
        if (!out.isEmpty())
            out += u' ';
        // A field that exists but is empty still brings its blank: the values "Anna", "" and
        // "Berg" give "Anna" and "Berg" with two blanks between them.
        out += value;
    }
    return out;
}
} // namespace

// Tells SettingsStore how to turn the two record structs into maps of named values and back. A new
// field needs a place in the writing and the reading function, and for LeadReference in the
// comparison as well, or it is lost on the way or a change to it goes unnoticed.
void StorageController::registerRecordTypes()
{
    SettingsStore::registerRecord<LeadReference>(
        QString::fromLatin1(LeadReference::CLASS_NAME),
        [](const LeadReference &r) {
            return QVariantMap{
                {QStringLiteral("id"), textValue(r.id)},
                {QStringLiteral("name"), textValue(r.name)},
                {QStringLiteral("created"), textValue(r.created)},
                {QStringLiteral("createdShort"), textValue(r.createdShort)},
                {QStringLiteral("fileURL"), textValue(r.fileURL)},
                {QStringLiteral("status"), textValue(r.status)},
                {QStringLiteral("md5"), textValue(r.md5)},
                {QStringLiteral("num"), r.num.isValid() ? r.num : QVariant::fromValue(nullptr)},
                {QStringLiteral("previewURL"), textValue(r.previewURL)},
                {QStringLiteral("overviewLine1"), textValue(r.overviewLine1)},
                {QStringLiteral("overviewLine2"), textValue(r.overviewLine2)}};
        },
        [](const QVariantMap &m) {
            LeadReference r;
            r.id = readText(m.value(QStringLiteral("id")));
            r.name = readText(m.value(QStringLiteral("name")));
            r.created = readText(m.value(QStringLiteral("created")));
            r.createdShort = readText(m.value(QStringLiteral("createdShort")));
            r.fileURL = readText(m.value(QStringLiteral("fileURL")));
            r.status = readText(m.value(QStringLiteral("status")));
            r.md5 = readText(m.value(QStringLiteral("md5")));
            // An invalid num is written as a null value and becomes invalid again here, so "no
            // number" survives the round trip.
            const QVariant num = m.value(QStringLiteral("num"));
            r.num = SettingsStore::isNull(num) ? QVariant() : num;
            // This key and the next two may be absent from a stored record; the struct then keeps
            // its own initial value instead of being set to null.
            if (m.contains(QStringLiteral("previewURL")))
                r.previewURL = readText(m.value(QStringLiteral("previewURL")));
            if (m.contains(QStringLiteral("overviewLine1")))
                r.overviewLine1 = readText(m.value(QStringLiteral("overviewLine1")));
            if (m.contains(QStringLiteral("overviewLine2")))
                r.overviewLine2 = readText(m.value(QStringLiteral("overviewLine2")));
            return r;
        },
        [](const LeadReference &a, const LeadReference &b) {
            // Texts copied from one another share their data, which settles most comparisons at once.
            auto same = [](const QString &x, const QString &y) {
                // Null and empty texts are stored differently, so they count as different here,
                // although == on QString takes them as equal. Size and data pointer are compared
                // first because they need no look at the characters.
                return x.isNull() == y.isNull() && x.size() == y.size() &&
                       (x.constData() == y.constData() || x == y);
            };
            return same(a.id, b.id) && same(a.name, b.name) && same(a.created, b.created) &&
                   same(a.createdShort, b.createdShort) && same(a.fileURL, b.fileURL) &&
                   same(a.status, b.status) && same(a.md5, b.md5) && same(a.previewURL, b.previewURL) &&
                   same(a.overviewLine1, b.overviewLine1) && same(a.overviewLine2, b.overviewLine2) &&
                   SettingsStore::same(a.num.isValid() ? a.num : QVariant::fromValue(nullptr),
                                       b.num.isValid() ? b.num : QVariant::fromValue(nullptr));
        });
    SettingsStore::registerRecord<DBTableReference>(
        QString::fromLatin1(DBTableReference::CLASS_NAME),
        [](const DBTableReference &r) {
            return QVariantMap{{QStringLiteral("name"), textValue(r.name)},
                               {QStringLiteral("id"), r.id},
                               {QStringLiteral("date"), r.date},
                               {QStringLiteral("entries"), r.entries}};
        },
        [](const QVariantMap &m) {
            DBTableReference r;
            r.name = readText(m.value(QStringLiteral("name")));
            // Read as 64 bits and narrowed to the 32 bits of the field; the values written above
            // come from such a field and fit.
            r.id = qint32(m.value(QStringLiteral("id")).toLongLong());
            r.date = qint32(m.value(QStringLiteral("date")).toLongLong());
            r.entries = qint32(m.value(QStringLiteral("entries")).toLongLong());
            return r;
        });
}

// The instance is built at the first call, which registers the record types and opens the store.
// The model stays as it is until loadData() is called.
StorageController &StorageController::getInstance()
{
    static StorageController instance;
    return instance;
}

// The record types come first, so that they are known by the time the store is opened.
StorageController::StorageController()
{
    registerRecordTypes();
    reopenStore();
}

// Replaces the store by a new one over the given folder and forgets what was cached for the former
// one. The model is not touched; loadData() has to follow if it is to show the new store's values.
void StorageController::reopenStore(const QString &folder)
{
    m_store = std::make_unique<SettingsStore>(SettingsStore::DEFAULT_NAME, folder);
    // One file per save operation, so that a save rewrites only what it stores (a status save does not
    // carry the configuration's templates along); the status keys stay in the main file.
    const QString p = PROTECTED_PREFIX;
    // The names must match those used by saveConfig() and loadData(). A key that is in no group
    // goes to the main file. For the prefixed keys the file holds just the state marker of a
    // secret, not the secret.
    m_store->setGroup(QStringLiteral("config"), {QStringLiteral("sheets"),
                                                 QStringLiteral("languages"),
                                                 QStringLiteral("users"),
                                                 QStringLiteral("colors"),
                                                 QStringLiteral("layout"),
                                                 QStringLiteral("local"),
                                                 QStringLiteral("ocrLanguages"),
                                                 QStringLiteral("serverURL"),
                                                 QStringLiteral("debug"),
                                                 QStringLiteral("sendAPIData"),
                                                 QStringLiteral("sendImages"),
                                                 p + QStringLiteral("uploadPass"),
                                                 p + QStringLiteral("deletePass"),
                                                 p + QStringLiteral("deleteLeadPass"),
                                                 QStringLiteral("dbEnabled"),
                                                 QStringLiteral("sendContentEnabled"),
                                                 QStringLiteral("customerModeEnabled"),
                                                 p + QStringLiteral("customerModePassword"),
                                                 QStringLiteral("customerModeTimer1"),
                                                 QStringLiteral("customerModeTimer2"),
                                                 QStringLiteral("multimediaMode")});
    m_store->setGroup(QStringLiteral("content"),
                      {QStringLiteral("content"), QStringLiteral("fileList"), QStringLiteral("localFiles")});
    m_store->setGroup(QStringLiteral("db"), {QStringLiteral("localDBTables")});
    m_store->setGroup(QStringLiteral("login"),
                      {QStringLiteral("user"), p + QStringLiteral("password"), QStringLiteral("customer")});
    m_store->open();
    m_xmlTexts.clear();
    // An old entry could make storeSecret() take a value for unchanged and skip handing it to the
    // protected storage.
    m_secretCache.clear();
}

// Only the pointer is kept and nothing here deletes it, so the storage must live as long as it is
// in use. Null goes back to the keychain.
void StorageController::setProtectedStorage(ProtectedStorage *storage)
{
    m_protected = storage;
    // The cache tells what the former storage holds; if it were kept, storeSecret() would skip the
    // first write to the new one.
    m_secretCache.clear();
}

// The keychain object is created when it is first needed and then kept, so none is made if another
// storage is set before the first secret is used.
ProtectedStorage *StorageController::protectedStorage()
{
    if (m_protected)
        return m_protected;
    if (!m_keychain)
        m_keychain = std::make_unique<KeychainProtectedStorage>();
    return m_keychain.get();
}

// Notes the reason for a failure but does not signal it. saveConfig(), saveContent(), saveDB() and
// saveLogin() pass the false on and leave the report to their caller.
bool StorageController::flushStore()
{
    if (m_store->flush())
        return true;
    m_lastSaveFailure = DATA_NOT_SAVED;
    return false;
}

// Sends the failure noted last, or the general text when none has been noted yet.
void StorageController::reportSaveFailure()
{
    emit saveFailed(m_lastSaveFailure.isEmpty() ? DATA_NOT_SAVED : m_lastSaveFailure);
}

// The store gets a marker and the protected storage the secret. A null value removes the marker,
// an empty one writes "empty", any other writes "set". From the marker loadSecret() can tell "no
// secret" from "there is one, but it cannot be read".
void StorageController::storeSecret(const QString &key, const QString &value)
{
    const QString stateKey = PROTECTED_PREFIX + key;
    // Still unknown: what the protected storage and the store hold stays as it is.
    if (Model::isUnreadableSecret(value))
        return;
    const auto cached = m_secretCache.constFind(key);
    // Null and empty are compared separately because == on QString takes them as equal, while they
    // need different markers.
    const bool unchanged =
        cached != m_secretCache.constEnd() && *cached == value && cached->isNull() == value.isNull();
    QString error;
    if (value.isEmpty()) {
        if (value.isNull())
            m_store->remove(stateKey);
        else
            m_store->setValue(stateKey, QStringLiteral("empty"));
        // Removing is tried once for a value that has just become empty and not again at each
        // later save. A failure is logged and does not stop the save, as the marker already says
        // that there is no secret to read.
        if (!unchanged && !protectedStorage()->remove(key, &error))
            log(QStringLiteral("StorageController: protected storage: cannot remove ") + key +
                QStringLiteral(": ") + error);
        m_secretCache.insert(key, value);
        return;
    }
    // Recorded as set even when the protected storage refuses it, so that a later start keeps the guard
    // closed instead of taking the secret for "none".
    m_store->setValue(stateKey, QStringLiteral("set"));
    // A secret already read or written in this session ends here, so saving the configuration
    // again does not write its secrets again.
    if (unchanged)
        return;
    if (protectedStorage()->write(key, value, &error)) {
        m_secretCache.insert(key, value);
    } else {
        // With the entry gone the value no longer counts as unchanged, so the next save tries the
        // write again.
        m_secretCache.remove(key);
        log(QStringLiteral("StorageController: protected storage: cannot store ") + key +
            QStringLiteral(" (length ") + QString::number(value.size()) +
            QStringLiteral("), kept for this session only: ") + error);
    }
}

// Four results are possible: null when no marker is stored, "" for the marker "empty", the secret
// itself, or UNREADABLE_SECRET with *unreadable set. The marker is looked at first, so the
// protected storage is not asked when there is nothing to fetch.
QString StorageController::loadSecret(const QString &key, bool *unreadable)
{
    *unreadable = false;
    const QString state = readText(m_store->value(PROTECTED_PREFIX + key));
    if (state.isEmpty())
        return QString();
    if (state == QLatin1String("empty"))
        return QStringLiteral("");
    const ProtectedStorage::ReadResult r = protectedStorage()->read(key);
    if (r.status == ProtectedStorage::Status::Ok) {
        // Remembered so that saving the value just read does not write it back.
        m_secretCache.insert(key, r.value);
        return r.value;
    }
    *unreadable = true;
    log(QStringLiteral("StorageController: protected storage: cannot read ") + key + QStringLiteral(": ") +
        (r.status == ProtectedStorage::Status::NotFound ? QStringLiteral("no value stored") : r.error));
    // This placeholder can stay in the model: storeSecret() recognises it and leaves marker and
    // protected storage alone, so a later start can still read the secret.
    return Model::UNREADABLE_SECRET;
}

// Lets the next saveConfig() recognise elements by their place in the reply instead of comparing
// trees. The elements must not have been edited since the parse, because storedXmlText() then goes
// by the bytes and offsets and does not look at the contents. saveConfig() drops both at its end,
// so they serve one save.
void StorageController::setConfigSource(const XmlElement &reply, const QByteArray &source)
{
    m_sourceDocument = reply.document();
    m_source = source;
}

// Returns the joined text of the elements and reuses the last text of this key where it can.
// Elements of the reply set by setConfigSource() are matched by source bytes and offsets, others
// by comparison with a snapshot of the trees. When neither matches, the text is built and replaces
// the entry of the key.
QByteArray StorageController::storedXmlText(const QString &key, const QList<XmlElement> &elements)
{
    auto it = m_xmlTexts.constFind(key);
    // Parts of the reply just parsed: the same bytes give the same trees, so the same text.
    QList<qint64> offsets;
    if (m_sourceDocument && !elements.isEmpty()) {
        for (const XmlElement &e : elements) {
            // offset_debug() gives the node's position in the parsed buffer, or -1 when it has
            // none, as for a node created after parsing. One such element, or one from another
            // document, rules out the shortcut for the whole list, since the offsets would no
            // longer describe all of it.
            const qint64 offset = e.document() == m_sourceDocument ? e.node().offset_debug() : -1;
            if (offset < 0) {
                offsets.clear();
                break;
            }
            offsets.append(offset);
        }
    }
    if (!offsets.isEmpty()) {
        // With offsets 120 and 560 and the same bytes as last time, the cached text is returned.
        // If a single byte of the reply differs, the text is built again, even if that byte lies
        // outside these elements.
        if (it != m_xmlTexts.constEnd() && it->offsets == offsets && it->source == m_source)
            return it->text;
        // No snapshot is taken on this path. The next save without a reply therefore finds none to
        // compare with, builds the text once more and takes its snapshot then.
        XmlText entry{XmlElement(), xmlListText(elements), m_source, offsets};
        m_xmlTexts.insert(key, entry);
        return entry.text;
    }
    if (it != m_xmlTexts.constEnd() && !it->snapshot.isNull()) {
        // Walks the snapshot and the elements side by side, so a changed order counts as a change
        // too.
        pugi::xml_node copy = it->snapshot.node().first_child();
        bool same = true;
        for (const XmlElement &e : elements) {
            if (!copy || !sameTree(copy, e.node())) {
                same = false;
                break;
            }
            copy = copy.next_sibling();
        }
        // The elements may have run out first: against a snapshot of three, the first two pass the
        // loop, and the copy left over shows that one was removed.
        if (same && !copy)
            return it->text;
    }
    // The snapshot holds deep copies. With references to the model's own trees, an edit would
    // change both sides and the next save would return the old text.
    XmlText entry{XmlElement::create(QStringLiteral("list")), xmlListText(elements), {}, {}};
    for (const XmlElement &e : elements)
        entry.snapshot.node().append_copy(e.node());
    m_xmlTexts.insert(key, entry);
    return entry.text;
}

// The same cache for a single element. A null element is stored as a null value and leaves the
// entry of the key as it is.
QVariant StorageController::storedXmlValue(const QString &key, const XmlElement &element)
{
    if (element.isNull())
        return QVariant::fromValue(nullptr);
    return storedXmlText(key, {element});
}

// Puts the whole configuration into the store and flushes once at the end. The XML parts go
// through the text cache, since they can be large and are often unchanged; the secrets go through
// storeSecret().
bool StorageController::saveConfig()
{
    log(QStringLiteral("StorageController: saveConfig"));
    Model &m = Model::getInstance();
    SettingsStore &s = *m_store;
    s.setValue(QStringLiteral("sheets"), storedXmlText(QStringLiteral("sheets"), m.sheets->items()));
    s.setValue(QStringLiteral("languages"), storedXmlText(QStringLiteral("languages"), m.languages->items()));
    s.setValue(QStringLiteral("users"), storedXmlText(QStringLiteral("users"), m.users->items()));
    s.setValue(QStringLiteral("colors"), storedXmlValue(QStringLiteral("colors"), m.colors));
    s.setValue(QStringLiteral("layout"), storedXmlValue(QStringLiteral("layout"), m.layout));
    s.setValue(QStringLiteral("local"), storedXmlValue(QStringLiteral("local"), m.local));
    s.setValue(QStringLiteral("ocrLanguages"),
               storedXmlValue(QStringLiteral("ocrLanguages"), m.ocrLanguages));
    s.setValue(QStringLiteral("serverURL"), textValue(m.serverURL));
    s.setValue(QStringLiteral("debug"), m.debug);
    s.setValue(QStringLiteral("sendAPIData"), m.sendAPIData);
    s.setValue(QStringLiteral("sendImages"), m.sendImages);
    storeSecret(QStringLiteral("uploadPass"), m.uploadPass);
    storeSecret(QStringLiteral("deletePass"), m.deletePass);
    storeSecret(QStringLiteral("deleteLeadPass"), m.deleteLeadPass);
    s.setValue(QStringLiteral("dbEnabled"), m.dbEnabled);
    s.setValue(QStringLiteral("sendContentEnabled"), m.sendContentEnabled);
    s.setValue(QStringLiteral("customerModeEnabled"), m.customerModeEnabled);
    storeSecret(QStringLiteral("customerModePassword"), m.customerModePassword);
    s.setValue(QStringLiteral("customerModeTimer1"), m.customerModeTimer1);
    s.setValue(QStringLiteral("customerModeTimer2"), m.customerModeTimer2);
    s.setValue(QStringLiteral("multimediaMode"), m.multimediaMode);
    // Only now, after the texts above are built, because storedXmlText() needs both. They belong
    // to one reply; later saves without a new one go by the snapshots.
    m_sourceDocument.reset();
    m_source.clear();
    return flushStore();
}

// These values are written out anew at each call, without the text cache that saveConfig() uses.
bool StorageController::saveContent()
{
    log(QStringLiteral("StorageController: saveContent"));
    Model &m = Model::getInstance();
    m_store->setValue(QStringLiteral("content"), xmlValue(m.content));
    m_store->setValue(QStringLiteral("fileList"), fileListValue(m.fileList));
    m_store->setValue(QStringLiteral("localFiles"), localFilesValue(m.localFiles));
    return flushStore();
}

bool StorageController::saveDB()
{
    log(QStringLiteral("StorageController: saveDB"));
    m_store->setValue(QStringLiteral("localDBTables"),
                      SettingsStore::toList(Model::getInstance().localDBTables));
    return flushStore();
}

// User and customer are stored as text; for the password the store gets just its marker.
bool StorageController::saveLogin()
{
    log(QStringLiteral("StorageController: saveLogin"));
    Model &m = Model::getInstance();
    m_store->setValue(QStringLiteral("user"), textValue(m.user));
    storeSecret(QStringLiteral("password"), m.password);
    m_store->setValue(QStringLiteral("customer"), textValue(m.customer));
    return flushStore();
}

// True means that the status keys are stored and that writing the open lead did not fail. No open
// lead, or one without a usable file, does not count as a failure here.
bool StorageController::saveStatus()
{
    Model &m = Model::getInstance();
    log(QStringLiteral("StorageController: saveStatus  model.leads.data:object length:") +
        QString::number(m.leads->size()) + QStringLiteral(" model.user:") + m.user +
        QStringLiteral(" model.customer:") + m.customer);
    // The status keys are written even when the lead file failed: the list then still holds the
    // reference's latest state, and the lead file keeps its previous text until the next save.
    const bool leadWritten = writeOpenLead() != LeadWrite::Failed;
    SettingsStore &s = *m_store;
    s.setValue(QStringLiteral("sheetSelected"), m.sheetSelected);
    // writeOpenLead() has run before this and may have changed the selected reference, so the list
    // is stored with its new preview and overview texts.
    s.setValue(QStringLiteral("leads"), SettingsStore::toList(m.leads->items()));
    s.setValue(QStringLiteral("leadSelected"), m.leadSelected());
    s.setValue(QStringLiteral("leadCounter"), m.leadCounter);
    s.setValue(QStringLiteral("langSelected"), m.langSelected());
    s.setValue(QStringLiteral("lang"), textValue(m.lang));
    s.setValue(QStringLiteral("userSelected"), m.userSelected);
    s.setValue(QStringLiteral("lastUpdate"), textValue(m.lastUpdate));
    s.setValue(QStringLiteral("dbReady"), m.dbReady);
    const bool stored = flushStore();
    // Set after flushStore(), which may have noted its own failure: when both fail, the message
    // about the lead is the one reported.
    if (!leadWritten)
        m_lastSaveFailure = LEAD_NOT_SAVED;
    log(QStringLiteral("StorageController: saveStatus end"));
    return leadWritten && stored;
}

// For callers that do not report a failure themselves. createNewLead() calls saveStatus() instead
// and reports at its end, so that one failure gives one signal.
bool StorageController::saveStatusReporting()
{
    if (saveStatus())
        return true;
    reportSaveFailure();
    return false;
}

// False tells the caller to keep the editor open; the lead is still in memory, so leaving can be
// tried again.
bool StorageController::leaveEditor()
{
    if (saveStatusReporting())
        return true;
    log(QStringLiteral("StorageController: leaveEditor ERROR: the open lead could not be saved; the editor "
                       "stays open"));
    return false;
}

void StorageController::showDisasterPopup()
{
    const Model &m = Model::getInstance();
    log(QStringLiteral("StorageController: showDisasterPopup"));
    // One popup per call; it goes when its OK has taken it off the screen.
    auto *popup = new ServicePopup();
    connect(popup, &ServicePopup::removed, popup, &QObject::deleteLater);
    popup->showError(m.text(QStringLiteral("error")), m.text(QStringLiteral("disasterMessage")));
}

// Fills the model from the store. A missing key reads as null text, false or 0; where the model's
// own starting value must survive instead, the key is tested before the field is set. Lists are
// set before the indexes that point into them.
void StorageController::loadData()
{
    Model &m = Model::getInstance();
    const SettingsStore &s = *m_store;
    auto has = [&s](const char *key) { return s.contains(QLatin1String(key)); };
    auto value = [&s](const char *key) { return s.value(QLatin1String(key)); };
    auto text = [&](const char *key) { return readText(value(key)); };
    auto flag = [&](const char *key) { return value(key).toBool(); };
    auto integer = [&](const char *key) { return int(value(key).toLongLong()); };

    bool passwordUnreadable = false;
    const QString password = loadSecret(QStringLiteral("password"), &passwordUnreadable);
    const QVariant storedLeads = value("leads");
    // None of the three cases ends the loading: a missing or unreadable digest is logged and the
    // rest is read all the same.
    if (password.isNull()) {
        log(QStringLiteral("StorageController: loadData ERROR: no password digest is stored"));
    } else if (passwordUnreadable) {
        log(QStringLiteral("StorageController: loadData ERROR: the password digest cannot be read"));
    } else {
        log(QStringLiteral("StorageController: loadData  so.data.leads:") +
            (storedLeads.typeId() == QMetaType::QVariantList ? QStringLiteral("object")
                                                             : QStringLiteral("undefined")) +
            QStringLiteral(" so.data.user:") + text("user") + QStringLiteral(" so.data.customer:") +
            text("customer") + QStringLiteral(" so.data.password.length:") +
            QString::number(password.size()));
    }

    m.sheets->setItems(readXmlList(value("sheets")));
    m.sheetSelected = integer("sheetSelected");
    // A reference may only name a file of the lead folder; any other file is never read or written. At
    // start this runs before the folders are set up.
    const QString leadFolder = m.leadDirectory.isEmpty() ? Model::leadFolderPath() : m.leadDirectory;
    QList<LeadReference> leads;
    int leadSelected = integer("leadSelected");
    const QList<LeadReference> storedRefs = SettingsStore::records<LeadReference>(storedLeads);
    // The stored index stays fixed for the comparisons, while leadSelected moves down by one for
    // each reference dropped in front of it. With 3 stored and reference 1 dropped, leadSelected
    // becomes 2, which is where the same lead now stands.
    const int selectedStored = leadSelected;
    for (int i = 0; i < int(storedRefs.size()); ++i) {
        const LeadReference &ref = storedRefs.at(i);
        if (FileNames::isInFolder(leadFilePath(ref.fileURL), leadFolder)) {
            leads.append(ref);
            continue;
        }
        log(QStringLiteral("StorageController: loadData: lead reference dropped, its file is not in the lead "
                           "folder: ") +
            ref.fileURL);
        // The selected reference itself is dropped, so nothing is selected. The references that
        // follow have higher indexes and leave the -1 alone.
        if (i == selectedStored)
            leadSelected = -1;
        else if (i < selectedStored && leadSelected > 0)
            --leadSelected;
    }
    if (!leads.isEmpty())
        m.leads->setItems(leads);
    // The selection needs the list set above, and loadLead() finds the file through both. It sets
    // the selection back to -1 when the file is missing or cannot be read.
    m.setLeadSelected(leadSelected);
    m.leadCounter = integer("leadCounter");
    loadLead(m.leadSelected());
    m.languages->setItems(readXmlList(value("languages")));
    m.setLang(integer("langSelected"), false);
    m.users->setItems(readXmlList(value("users")));
    m.userSelected = integer("userSelected");
    m.colors = readXml(value("colors"));
    m.layout = readXml(value("layout"));
    m.content = readXml(value("content"));
    // An empty stored value does not replace what the model already holds.
    if (const XmlElement local = readXml(value("local")); !local.isEmpty())
        m.local = local;
    if (has("localFiles"))
        m.localFiles = readLocalFiles(value("localFiles"));
    // Undoes fileListValue(): the entries are stored without their wrapper and get one again for
    // parsing. If that gives nothing, the model keeps its list.
    if (const QString fileList = text("fileList"); !fileList.trimmed().isEmpty()) {
        const XmlElement wrapped =
            XmlElement::parse(QStringLiteral("<fileList>") + fileList + QStringLiteral("</fileList>"));
        if (!wrapped.isEmpty())
            m.fileList = wrapped;
    }
    m.ocrLanguages = readXml(value("ocrLanguages"));
    m.debug = flag("debug");
    m.user = text("user");
    // Unlike the other secrets, an unreadable login digest does not leave the placeholder in the
    // model: the password becomes null, and this flag tells it apart from one that was never set.
    m.loginDigestLost = passwordUnreadable;
    m.password = passwordUnreadable ? QString() : password;
    m.customer = text("customer");
    m.serverURL = text("serverURL");
    m.lastUpdate = text("lastUpdate");
    m.sendAPIData = flag("sendAPIData");
    // Without the test a missing key would read as false and overwrite the model's starting value.
    if (has("sendImages"))
        m.sendImages = flag("sendImages");
    // Needed for the calls but not looked at: for these secrets the placeholder in the field
    // itself carries the state on to storeSecret().
    bool unreadable = false;
    m.uploadPass = loadSecret(QStringLiteral("uploadPass"), &unreadable);
    m.deletePass = loadSecret(QStringLiteral("deletePass"), &unreadable);
    m.deleteLeadPass = loadSecret(QStringLiteral("deleteLeadPass"), &unreadable);
    m.dbEnabled = flag("dbEnabled");
    if (has("localDBTables"))
        m.localDBTables = SettingsStore::records<DBTableReference>(value("localDBTables"));
    m.dbReady = flag("dbReady");
    m.sendContentEnabled = flag("sendContentEnabled");
    m.customerModeEnabled = flag("customerModeEnabled");
    m.customerModePassword = loadSecret(QStringLiteral("customerModePassword"), &unreadable);
    // A missing or non-numeric value leaves the model's timer alone instead of setting it to 0.
    if (SettingsStore::isNumber(value("customerModeTimer1")))
        m.customerModeTimer1 = value("customerModeTimer1").toDouble();
    if (SettingsStore::isNumber(value("customerModeTimer2")))
        m.customerModeTimer2 = value("customerModeTimer2").toDouble();
    m.multimediaMode = flag("multimediaMode");
    log(QStringLiteral("StorageController: loading done. customer:") + m.customer + QStringLiteral(" user:") +
        m.user + QStringLiteral(" leads:") + QString::number(m.leads->size()));
}

QString StorageController::leadFileURL(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

// Anything but a file URL gives an empty path, which the callers take as "this lead has no file".
QString StorageController::leadFilePath(const QString &fileURL)
{
    const QUrl url(fileURL);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// Refuses a path that loadLead() could not read, so that the content on disk stays available for
// recovery. The error pointer may be null.
bool StorageController::writeLeadFile(const QString &path, const XmlElement &doc, QString *error)
{
    if (m_unparsable.contains(path)) {
        if (error)
            *error = UNPARSABLE_KEPT;
        return false;
    }
    return AtomicFile::write(path, doc.toUtf8(), error);
}

// A file that cannot be opened and one that cannot be parsed both give a null element; just the
// error text differs.
XmlElement StorageController::readLeadFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    return XmlElement::parse(file.readAll(), error);
}

// Looks at the disk and at the list, because a file may lie in the folder without a reference and
// a reference may name a file that is gone. Either would clash with a new lead of the same id.
bool StorageController::leadIdTaken(qint64 id) const
{
    const QString text = QString::number(id);
    if (QFile::exists(QDir(Model::getInstance().leadDirectory).filePath(text + QStringLiteral(".xml"))))
        return true;
    for (const LeadReference &r : *Model::getInstance().leads)
        if (r.id == text)
            return true;
    return false;
}

// Copies the selected template, fills in the lead's own data, writes the file, and then makes the
// new lead the open one and saves the status. An error before the file is written leaves the open
// lead and the list as they were.
void StorageController::createNewLead()
{
    Model &m = Model::getInstance();
    bool reported = false;
    // The work sits in a lambda so that each check can leave with its error text; an empty result
    // means success. The flag marks failures that also go out as a signal, while the others are
    // just logged.
    const QString error = [&]() -> QString {
        // A new lead would take the open one's place: it is not created while the open one cannot be
        // written.
        if (m.hasOpenLead() && writeOpenLead() == LeadWrite::Failed) {
            reported = true;
            return QStringLiteral("the open lead could not be saved");
        }
        m.leadCounter += 1;
        if (!m.sheets->inRange(m.sheetSelected))
            return QStringLiteral("no template at sheetSelected ") + QString::number(m.sheetSelected);
        if (!m.users->inRange(m.userSelected))
            return QStringLiteral("no user at userSelected ") + QString::number(m.userSelected);
        if (m.leadDirectory.isEmpty())
            return QStringLiteral("the lead folder is not set");

        // The creation time names the lead; a later millisecond when that one is taken already.
        qint64 ms = QDateTime::currentMSecsSinceEpoch();
        while (leadIdTaken(ms))
            ++ms;
        // Made from the final number, so that id, file name and both creation texts belong to the
        // same moment even when the number was moved on.
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(ms);
        const QString id = QString::number(ms);

        // A deep copy: filling in the fields below must not change the template, which serves
        // later leads and is saved with the configuration.
        XmlElement doc = XmlElement::deepCopy(m.sheets->at(m.sheetSelected).node());
        if (doc.isNull())
            return QStringLiteral("the template is empty");
        pugi::xml_node root = doc.node();
        const QString name = QStringLiteral("Lead ") + QString::number(m.leadCounter);
        const QString created = DateUtil::toW3CDTF(moment);
        const QString createdShort =
            QLocale(QStringLiteral("en-GB")).toString(moment.toLocalTime(), QLocale::ShortFormat);
        Xml::setChildText(root, "createdShort", createdShort);
        Xml::setChildText(root, "created", created);
        Xml::setChildText(root, "name", name);
        Xml::setChildText(root, "id", id);
        Xml::setChildText(root, "device_id", m.deviceId);
        Xml::setChildText(root, "os", Runtime::osText());
        Xml::setChildText(root, "runtime", Runtime::runtimeText());
        Xml::setChildText(root, "appVersion", m.appVersion);
        Xml::setChildText(root, "editor", Xml::attr(m.users->at(m.userSelected).node(), "username"));
        Xml::setChildText(root, "user", m.user);
        Xml::setChildText(root, "customer", m.customer);

        LeadReference ref;
        ref.name = name;
        ref.id = id;
        ref.created = created;
        ref.createdShort = createdShort;
        ref.status = Model::LEAD_STATUS_LOCAL;
        // One field marked "standard" as mandatory is enough to start the lead as incomplete;
        // without any, it starts as local. A field without a mandatory child gives an empty text
        // here and does not match.
        const pugi::xml_node mandatory = root.find_node([](pugi::xml_node n) {
            return n.type() == pugi::node_element && std::string_view(n.name()) == "field" &&
                   std::string_view(n.child("mandatory").text().get()) == "standard";
        });
        if (mandatory)
            ref.status = Model::LEAD_STATUS_INCOMPLETE;

        const QString path = QDir(m.leadDirectory).filePath(id + QStringLiteral(".xml"));
        QString writeError;
        // The file comes before the changes to the model: if it cannot be written, no reference to
        // a missing file is added and the open lead keeps its place.
        if (!writeLeadFile(path, doc, &writeError))
            return QStringLiteral("cannot write the lead file: ") + writeError;
        ref.fileURL = leadFileURL(path);

        log(QStringLiteral("StorageController: createNewLead name:") + name + QStringLiteral(" from:") +
            Xml::childText(root, "sheetName") + QStringLiteral(" created:") + created +
            QStringLiteral(" id:") + id + QStringLiteral(" deviceID:") + Xml::childText(root, "device_id") +
            QStringLiteral(" status:") + ref.status);

        m.currentLead = doc;
        m.leads->append(ref);
        // After the append the new reference is the last one: with three leads before, size() is 4
        // and index 3 is selected.
        m.setLeadSelected(m.leads->size() - 1);
        if (Xml::childText(root, "sheet_test_status") == QLatin1String("true"))
            emit testModeWarningRequested();
        // Writes the lead file a second time through writeOpenLead(), which now finds the
        // reference and fills in its preview and overview texts before the list is stored.
        if (!saveStatus()) {
            reported = true;
            return QStringLiteral("the status could not be saved");
        }
        return QString();
    }();

    if (!error.isEmpty())
        log(QStringLiteral("StorageController: createNewLead ERROR: ") + error);
    if (reported)
        reportSaveFailure();
    // Also reached when the creation has failed.
    if (m.customerMode)
        emit inactivityTimerStartRequested();
}

// Stricter than saveStatus(): a lead without a usable file counts as not saved here.
bool StorageController::saveCurrentLead()
{
    const LeadWrite result = writeOpenLead();
    return result == LeadWrite::Written || result == LeadWrite::NothingOpen;
}

// Refreshes the reference of the open lead from its XML and then writes the file. The file is
// found through the selected index, so m.currentLead and the selection must belong to the same
// lead; change them together. Failed means that a write was tried and did not succeed, and it is
// the result that keeps another lead from being opened or created.
StorageController::LeadWrite StorageController::writeOpenLead()
{
    Model &m = Model::getInstance();
    if (m.currentLead.isNull())
        return LeadWrite::NothingOpen;
    const int index = m.leadSelected();
    if (!m.leads->inRange(index)) {
        log(QStringLiteral("StorageController: saveCurrentLead ERROR: reference error"));
        return LeadWrite::NoFile;
    }
    // Changed as a copy, so that it can be compared with the entry in the list afterwards.
    LeadReference ref = m.leads->at(index);
    const pugi::xml_node root = m.currentLead.node();
    if (const pugi::xml_node overview = root.child("overview_list")) {
        if (const pugi::xml_node thumbId = overview.child("overview_thumb").child("id")) {
            bool found = false;
            const QString thumb = fieldValueText(root, Xml::text(thumbId), "thumbURL", &found);
            // If the field named for the thumbnail does not exist, the former preview stays; if it
            // exists without a thumbnail, the preview is cleared.
            if (found)
                ref.previewURL = thumb;
        }
        const pugi::xml_node description = overview.child("overview_description");
        // If the description or its line is missing, the loop in overviewLine() has nothing to go
        // through and the text becomes "".
        ref.overviewLine1 = overviewLine(root, description.child("line1"));
        ref.overviewLine2 = overviewLine(root, description.child("line2"));
    } else if (const pugi::xml_node card = Xml::findDescendant(root, "field", "type", QStringLiteral("card"));
               card && card.child("thumbURL")) {
        ref.previewURL = Xml::childText(card, "thumbURL");
    }
    // The list is touched only when a text has really changed. This comes before the file is
    // written, so the reference is up to date even if the write fails.
    if (!(ref == m.leads->at(index)))
        m.leads->replace(index, ref);

    QString error;
    const QString path = leadFilePath(ref.fileURL);
    // Nothing can be written here however often it is tried, so the result is NoFile and not
    // Failed; Failed would keep the user from ever leaving this lead.
    if (path.isEmpty() || m_unparsable.contains(path)) {
        log(QStringLiteral("StorageController: saveCurrentLead ERROR: ") +
            (path.isEmpty() ? QStringLiteral("no file for the lead") : UNPARSABLE_KEPT));
        return LeadWrite::NoFile;
    }
    if (!writeLeadFile(path, m.currentLead, &error)) {
        log(QStringLiteral("StorageController: saveCurrentLead ERROR: ") + error);
        m_lastSaveFailure = LEAD_NOT_SAVED;
        return LeadWrite::Failed;
    }
    return LeadWrite::Written;
}

// False means one thing: the open lead could not be written and stays open. True does not promise
// that the wanted lead is open; after a missing or unreadable file nothing is open and the
// selection is -1.
bool StorageController::loadLead(int index)
{
    Model &m = Model::getInstance();
    // Opening another lead drops the open one from memory: not before it is written.
    if (writeOpenLead() == LeadWrite::Failed) {
        log(QStringLiteral("StorageController: loadLead ERROR: the open lead could not be saved; it stays "
                           "open"));
        reportSaveFailure();
        return false;
    }
    if (m.leads->inRange(index)) {
        const QString path = leadFilePath(m.leads->at(index).fileURL);
        if (path.isEmpty()) {
            log(QStringLiteral("StorageController: loadLead ERROR: reference error"));
        } else if (!QFile::exists(path)) {
            log(QStringLiteral("StorageController: loadLead ERROR: file not found error"));
        } else {
            QString error;
            const XmlElement doc = readLeadFile(path, &error);
            // A file that could not be opened gives a null element as well, so its path is also
            // kept from being written from here on.
            if (!doc.isNull()) {
                m.currentLead = doc;
                m.setLeadSelected(index);
                return true;
            }
            // Kept as it is for recovery; no later save may write over it.
            m_unparsable.insert(path);
            log(QStringLiteral("StorageController: loadLead ERROR: file parse error: ") + error);
        }
        // Nothing stays open when the wanted lead cannot be shown. The former one was written at
        // the top, so dropping it loses nothing that could be written.
        m.currentLead = XmlElement();
        m.setLeadSelected(-1);
    } else if (index != -1) {
        // An index of -1 stands for "no lead" and passes silently; any other index out of range is
        // logged. Both leave the open lead as it is.
        log(QStringLiteral("StorageController: loadLead: no lead found"));
    }
    return true;
}

// Writes nothing: edits since the last save are dropped, so a caller that wants to keep them saves
// first, as leaveEditor() does.
void StorageController::closeSelectedLead()
{
    Model &m = Model::getInstance();
    m.currentLead = XmlElement();
    m.setLeadSelected(-1);
    if (m.customerMode)
        emit inactivityTimerStopRequested();
}

// Deletes the images, the lead file and the reference, and then saves the list. A file that cannot
// be deleted is logged and does not stop the rest, so false means that the status could not be
// saved. With no lead selected there is nothing to do and the result is true.
bool StorageController::deleteSelectedLead()
{
    Model &m = Model::getInstance();
    const int index = m.leadSelected();
    if (!m.leads->inRange(index)) {
        log(QStringLiteral("StorageController: deleteSelectedLead ERROR: no lead selected"));
        return true;
    }
    const LeadReference ref = m.leads->at(index);
    log(QStringLiteral("StorageController: DELETE LEAD name:") + ref.name + QStringLiteral(" id:") + ref.id);

    // The image names are found only in the open lead's XML, so this has to come before
    // m.currentLead is cleared; without an open document the images are skipped.
    if (const pugi::xml_node root = m.currentLead.node()) {
        for (const pugi::xpath_node &x : root.select_nodes(".//field")) {
            const pugi::xml_node field = x.node();
            const QString type = Xml::childText(field, "type");
            // The field types that can own image files; the comparison is case-sensitive, hence
            // the capital in "Signature".
            if (type != QLatin1String("card") && type != QLatin1String("sketch") &&
                type != QLatin1String("Signature") && type != QLatin1String("foto"))
                continue;
            for (const char *child : {"imageFileName", "thumbFileName"}) {
                // A name that is not a bare file name counts as a missing file.
                const QString path = FileNames::pathInFolder(m.imageDirectory, Xml::childText(field, child));
                if (!path.isEmpty() && QFile::exists(path) && !QFile::remove(path))
                    log(QStringLiteral("StorageController: DELETE LEAD: cannot delete ") +
                        QFileInfo(path).fileName());
            }
        }
    }
    const QString leadPath = leadFilePath(ref.fileURL);
    if (!leadPath.isEmpty() && QFile::exists(leadPath) && !QFile::remove(leadPath))
        log(QStringLiteral("StorageController: DELETE LEAD: cannot delete the lead file"));
    m_unparsable.remove(leadPath);

    // Cleared before the save, because saveStatus() writes the open lead: with the document still
    // in place it could write the deleted file again or take the reference that has moved up to
    // this index for its own.
    m.currentLead = XmlElement();
    m.setLeadSelected(-1);
    m.leads->removeAt(index);
    // The list without the reference has to reach the disk, or the deleted lead would show up
    // again at the next start with its file gone.
    const bool stored = saveStatusReporting();
    if (m.customerMode)
        emit inactivityTimerStopRequested();
    return stored;
}
