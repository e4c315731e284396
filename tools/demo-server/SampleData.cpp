/*
 * Answers requests for configuration, OCR and scan data from a folder of sample files. load() must
 * run first, because the account checks use the hashes it fills from server.conf. The reply
 * methods share a path: read a file as UTF-8, parse it, copy the wanted nodes under a new "result"
 * root and serialise that. They keep no state between calls, and a read or parse failure ends in
 * an empty array with the reason in `error`, except for a localization file that cannot be read.
 */
#include "SampleData.h"

#include "ContentStore.h"
#include "SampleDatabase.h"
#include "utils/XmlUtil.h"

#include <QDir>
#include <QFile>
#include <sstream>

namespace {

bool readText(const QString &path, QString *out, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read ") + path;
        return false;
    }
    *out = QString::fromUtf8(file.readAll());
    return true;
}

bool parseInto(pugi::xml_document &doc, const QString &text, const QString &what, QString *error)
{
    // load_buffer() parses a private copy of these bytes, so the document stays valid after this
    // local array is gone.
    const QByteArray utf8 = text.toUtf8();
    const pugi::xml_parse_result parsed = doc.load_buffer(utf8.constData(), size_t(utf8.size()));
    if (!parsed) {
        *error = what + QStringLiteral(": ") + Xml::qs(parsed.description()) + QStringLiteral(" at byte ") +
                 QString::number(parsed.offset);
        return false;
    }
    Xml::normalizeWhitespace(doc);
    return true;
}

QByteArray serialize(const pugi::xml_document &doc)
{
    std::ostringstream os;
    doc.save(os, "  ", pugi::format_default, pugi::encoding_utf8);
    return QByteArray::fromStdString(os.str());
}

} // namespace

SampleData::SampleData(const QString &dataDir) : m_dir(dataDir) {}

bool SampleData::load(QString *error)
{
    QString text;
    if (!readText(QDir(m_dir).filePath(QStringLiteral("server.conf")), &text, error))
        return false;
    // INI-like: "[section]" and "key = value"; whole-line comments start with "#" or ";" (values may hold
    // either character, so nothing after a value counts as a comment).
    QString section;
    int lineNo = 0;
    for (const QString &raw : text.split(u'\n')) {
        ++lineNo;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).trimmed();
            // The header alone makes the customer known, with an empty URL, so a section without
            // server_url still counts. mid(9) skips the nine characters of "customer " and leaves
            // the name.
            if (section.startsWith(QStringLiteral("customer ")))
                m_customers.insert(section.mid(9).trimmed(), QString());
            continue;
        }
        // The first "=" splits the line, so a value may contain more of them: "a = b=c" gives the
        // key "a" and the value "b=c".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0) {
            *error = QStringLiteral("server.conf line %1: expected key = value").arg(lineNo);
            return false;
        }
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // Unknown sections and keys fall through without an error. Digests are stored in lower
        // case because checkUser() compares them exactly.
        if (section == u"bootstrap" && key == u"lookup_password")
            m_lookupPassword = value;
        else if (section.startsWith(QStringLiteral("customer ")) && key == u"server_url")
            m_customers.insert(section.mid(9).trimmed(), value);
        else if (section.startsWith(QStringLiteral("user ")) && key == u"password_sha256")
            m_userDigests.insert(section.mid(5).trimmed(), value.toLower());
    }
    if (m_customers.isEmpty() || m_userDigests.isEmpty()) {
        *error = QStringLiteral("server.conf names no customer or no user");
        return false;
    }
    return true;
}

// An unknown user and an empty digest both give false. User names are matched case-sensitively, as
// hash keys.
bool SampleData::checkUser(const QString &user, const QString &pwDigest) const
{
    auto it = m_userDigests.constFind(user);
    // Exact comparison: the app must send 64 lower-case hex digits.
    return it != m_userDigests.constEnd() && !pwDigest.isEmpty() && it.value() == pwDigest;
}

QByteArray SampleData::configReply(const QString &base, ContentStore &content, QString *error) const
{
    const QDir dir(m_dir);
    QString text;
    pugi::xml_document configDoc;
    // Placeholders are replaced in the text before parsing, so the result of the replacement must
    // itself be well-formed XML.
    if (!readText(dir.filePath(QStringLiteral("config/config.xml")), &text, error) ||
        !parseInto(configDoc, content.substitute(text, base), QStringLiteral("config.xml"), error))
        return {};

    pugi::xml_document reply;
    pugi::xml_node root = reply.append_child("result");
    pugi::xml_node sheets = root.append_child("sheets");
    // Sorting by name keeps the order of the sheets in the reply stable between runs.
    const QStringList sheetFiles = QDir(dir.filePath(QStringLiteral("sheets")))
                                       .entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    for (const QString &name : sheetFiles) {
        pugi::xml_document sheetDoc;
        if (!readText(dir.filePath(QStringLiteral("sheets/") + name), &text, error) ||
            !parseInto(sheetDoc, content.substitute(text, base), name, error))
            return {};
        // append_copy() makes a deep copy, which is needed because sheetDoc ends with this pass of
        // the loop.
        sheets.append_copy(sheetDoc.document_element());
    }
    pugi::xml_node config = root.append_copy(configDoc.document_element());
    // A localization element inside config.xml takes precedence; the separate file is looked at
    // only without one.
    if (!config.child("localization")) {
        pugi::xml_document localDoc;
        if (readText(dir.filePath(QStringLiteral("config/localization.xml")), &text, error)) {
            if (!parseInto(localDoc, text, QStringLiteral("localization.xml"), error))
                return {};
            config.append_copy(localDoc.document_element());
        }
        // The separate file is optional. When it cannot be read, readText() has set a message that
        // must not reach the caller beside a valid reply. A file that is read but does not parse
        // still fails the whole reply.
        error->clear();
    }
    return serialize(reply);
}

QByteArray SampleData::ocrReply(QString *error) const
{
    QString text;
    pugi::xml_document services;
    if (!readText(QDir(m_dir).filePath(QStringLiteral("services.xml")), &text, error) ||
        !parseInto(services, text, QStringLiteral("services.xml"), error))
        return {};
    pugi::xml_document reply;
    pugi::xml_node root = reply.append_child("result");
    // A missing "ocr" element is a null node without children, so the reply is then an empty
    // "result".
    for (pugi::xml_node n : services.document_element().child("ocr").children())
        root.append_copy(n);
    return serialize(reply);
}

QByteArray SampleData::scanReply(const QString &code, const SampleDatabase &db, QString *error) const
{
    QString text;
    pugi::xml_document services;
    if (!readText(QDir(m_dir).filePath(QStringLiteral("services.xml")), &text, error) ||
        !parseInto(services, text, QStringLiteral("services.xml"), error))
        return {};
    const pugi::xml_node scan = services.document_element().child("scan");
    pugi::xml_document reply;
    pugi::xml_node root = reply.append_child("result");
    const QHash<QString, QString> contact = db.contactByBadge(code);
    // An unknown code is a normal answer, not a failure: the reply carries only a message and
    // `error` stays untouched.
    if (contact.isEmpty()) {
        const QString msg = Xml::childText(scan, "unknown_code_msg") + QStringLiteral(" ") + code;
        // Trimming removes the leading blank that is left when services.xml has no message text.
        root.append_child("msg").text().set(Xml::u8(msg.trimmed()).c_str());
        return serialize(reply);
    }
    pugi::xml_node fields = root.append_child("fields");
    for (pugi::xml_node map : scan.children("map")) {
        pugi::xml_node f = fields.append_child("field");
        f.append_child("field_id").text().set(map.attribute("field_id").value());
        // A column the contact does not have gives an empty value, so each "map" entry still
        // yields one field.
        const QString value = contact.value(Xml::attr(map, "col"));
        f.append_child("value").text().set(Xml::u8(value).c_str());
    }
    return serialize(reply);
}
