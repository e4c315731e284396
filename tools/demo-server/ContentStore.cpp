/*
 * Lays in-memory changes over a folder of content files and composes the catalogue XML from both.
 * Lookups go through the two methods ending in Locked, which try the override map before the disk.
 * They expect the single mutex to be held already: the public methods take it once and then call
 * them, and a second lock on the same thread would be undefined behaviour. control() only records
 * a change in the shared maps and sets; the next lookup or catalogue request applies it, and
 * reset() forgets it.
 */
#include "ContentStore.h"

#include "utils/XmlUtil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <sstream>
#include <vector>

namespace {
// An item added at run time gets one name and one file element per entry, so a single added file
// appears four times in the catalogue.
const char *const LANGUAGES[] = {"de-DE", "en-GB", "fr-FR", "ru-RU"};
}

ContentStore::ContentStore(const QString &dataDir)
    : m_dataDir(dataDir), m_dir(QDir(dataDir).filePath(QStringLiteral("content")))
{
}

bool ContentStore::isSafeName(const QString &name)
{
    // The first character must be a letter or digit, so "", ".hidden" and "-x" fail, and a slash
    // can't occur. The character class allows dots, so ".." needs its own test: "a.b" passes,
    // "a..b" does not.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,127}$"));
    return safe.match(name).hasMatch() && !name.contains(QStringLiteral(".."));
}

// The caller holds m_mutex. An override wins over the disk, which lets an added name work without
// a file in the folder. On false, `out` is left untouched.
bool ContentStore::bytesLocked(const QString &name, QByteArray *out)
{
    if (!isSafeName(name))
        return false;
    auto it = m_override.constFind(name);
    if (it != m_override.constEnd()) {
        *out = it.value();
        return true;
    }
    QFile file(QDir(m_dir).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *out = file.readAll();
    return true;
}

bool ContentStore::bytes(const QString &name, QByteArray *out)
{
    std::lock_guard lock(m_mutex);
    return bytesLocked(name, out);
}

// The caller holds m_mutex. The empty result doubles as the "no such file" answer that catalogue()
// and control() test for. Overrides are digested on each call, as they have no modification time
// to key a cache on.
QString ContentStore::md5Locked(const QString &name)
{
    if (!isSafeName(name))
        return {};
    auto over = m_override.constFind(name);
    if (over != m_override.constEnd())
        return QString::fromLatin1(QCryptographicHash::hash(over.value(), QCryptographicHash::Md5).toHex());
    const QFileInfo info(QDir(m_dir).filePath(name));
    if (!info.isFile())
        return {};
    // Videos and documents are digested once per version of the file, not once per catalogue request.
    CachedDigest &cached = m_digests[name];
    const qint64 mtime = info.lastModified().toMSecsSinceEpoch();
    // A new cache entry has size -1, which no real file has, so the first lookup computes the
    // digest. After that a change of either size or time does.
    if (cached.size != info.size() || cached.mtime != mtime) {
        // `cached` refers into m_digests, so nothing called from here on may insert into that
        // hash; bytesLocked doesn't.
        QByteArray data;
        if (!bytesLocked(name, &data))
            return {};
        cached.md5 = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
        // Size and time are stored only after a successful read, so a failed read is tried again
        // at the next call.
        cached.size = info.size();
        cached.mtime = mtime;
    }
    return cached.md5;
}

QString ContentStore::md5(const QString &name)
{
    std::lock_guard lock(m_mutex);
    return md5Locked(name);
}

// Needs no lock, as it reads no changing state. Encoding keeps the name a single path segment: "my
// file.pdf" ends up as "my%20file.pdf".
QString ContentStore::url(const QString &base, const QString &name) const
{
    return base + QLatin1String(CONTENT_PATH) + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString ContentStore::substitute(const QString &text, const QString &base)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{md5:([^}]*)\\}\\}"));
    QString out;
    qsizetype last = 0;
    // One lock spans the whole loop, so all digests in the text describe the same state of the
    // store.
    std::lock_guard lock(m_mutex);
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // Copies the text between two placeholders. With "a{{md5:x.pdf}}b" the match runs from 1
        // to 14: "a" is copied, the digest follows, and the tail from 14 adds "b". An unknown file
        // leaves nothing in the placeholder's place.
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += md5Locked(m.captured(1));
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    out.replace(QStringLiteral("{{base}}"), base);
    return out;
}

// The order matters: added items first, then the rewrite of file elements, then the removals, then
// the raw items. An empty result means failure, with the reason in `error`.
QByteArray ContentStore::catalogue(const QString &base, QString *error)
{
    QFile file(QDir(m_dataDir).filePath(QStringLiteral("contents.xml")));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read contents.xml");
        return {};
    }
    pugi::xml_document doc;
    const QByteArray text = file.readAll();
    const pugi::xml_parse_result parsed = doc.load_buffer(text.constData(), size_t(text.size()));
    if (!parsed) {
        *error = QStringLiteral("contents.xml: ") + Xml::qs(parsed.description());
        return {};
    }
    Xml::normalizeWhitespace(doc);
    pugi::xml_node root = doc.document_element();
    pugi::xml_node contents = root.child("contents");

    std::lock_guard lock(m_mutex);
    // Builds one document item and returns its file nodes, so the raw items can still get their
    // attributes. A missing `contents` element is created on first use and kept for later calls.
    auto addItem = [&](const QString &name, const QString &fileText) {
        if (!contents)
            contents = root.append_child("contents");
        pugi::xml_node item = contents.append_child("content");
        item.append_child("type").text().set("document");
        pugi::xml_node itemName = item.append_child("name");
        pugi::xml_node files = item.append_child("files");
        QList<pugi::xml_node> made;
        for (const char *lang : LANGUAGES) {
            pugi::xml_node res = itemName.append_child("res");
            res.append_attribute("lang").set_value(lang);
            res.text().set(Xml::u8(name).c_str());
            pugi::xml_node f = files.append_child("file");
            f.append_attribute("lang").set_value(lang);
            f.text().set(Xml::u8(fileText).c_str());
            made.append(f);
        }
        item.append_child("deny_sending").text().set("false");
        return made;
    };
    // These go in before the scan below, which then gives them address, digest and size like the
    // template's own files.
    for (const QString &name : std::as_const(m_added))
        addItem(name, name);

    std::vector<pugi::xml_node> drop;
    for (pugi::xpath_node x : root.select_nodes("//file")) {
        pugi::xml_node f = x.node();
        const QString name = Xml::text(f);
        const QString digest = md5Locked(name);
        if (m_removed.contains(name) || digest.isEmpty()) {
            if (digest.isEmpty() && !m_removed.contains(name))
                fprintf(stderr, "demo-server: content file missing, left out of the catalogue: %s\n",
                        qPrintable(name));
            // Removal waits until the loop has finished with its node set.
            drop.push_back(f);
            continue;
        }
        // The size without reading the file: a catalogue of many large files is asked for on every update.
        const auto over = m_override.constFind(name);
        const qint64 size = over != m_override.constEnd() ? over.value().size()
                                                          : QFileInfo(QDir(m_dir).filePath(name)).size();
        Xml::setText(f, url(base, name));
        // The digest announced for a corrupt file is the MD5 of its real digest plus "x": still 32
        // hex digits and the same on each request, but not the file's.
        const QString announced =
            m_corrupt.contains(name)
                ? QString::fromLatin1(
                      QCryptographicHash::hash((digest + u'x').toUtf8(), QCryptographicHash::Md5).toHex())
                : digest;
        // append_attribute doesn't replace, so values already in the template would otherwise
        // appear twice.
        f.remove_attribute("md5hash");
        f.remove_attribute("filesize");
        f.append_attribute("md5hash").set_value(Xml::u8(announced).c_str());
        f.append_attribute("filesize").set_value(static_cast<long long>(size));
    }
    // Only the file element goes; the item around it stays, even when no file is left in it.
    for (pugi::xml_node f : drop)
        f.parent().remove_child(f);
    // Added after the rewrite above, so their file texts stay exactly as given.
    for (const auto &[name, text] : std::as_const(m_rawItems)) {
        // Works on a copy, so the stored text keeps its placeholder for a request that comes in on
        // another base.
        const QString fileText = QString(text).replace(QStringLiteral("{{base}}"), base);
        const QString digest =
            QString::fromLatin1(QCryptographicHash::hash(fileText.toUtf8(), QCryptographicHash::Md5).toHex());
        for (pugi::xml_node f : addItem(name, fileText)) {
            f.append_attribute("md5hash").set_value(Xml::u8(digest).c_str());
            f.append_attribute("filesize").set_value(100);
        }
    }

    std::ostringstream os;
    doc.save(os, "  ", pugi::format_default, pugi::encoding_utf8);
    return QByteArray::fromStdString(os.str());
}

QString ContentStore::control(const QString &action, const QString &name, const QString &source)
{
    if (!isSafeName(name))
        return QStringLiteral("invalid content file name");
    std::lock_guard lock(m_mutex);
    if (action == u"change") {
        QByteArray data;
        if (!bytesLocked(name, &data))
            return QStringLiteral("no such content file: ") + name;
        // A trailing comment line: PDF, PNG, JPEG and MP4 readers all ignore bytes after the end of the file.
        const int revision = ++m_revision[name];
        // Appends to the bytes as served now, so changes pile up: after two of them the file ends
        // with the lines for revision 1 and revision 2.
        data.append("\n% changed by the test server, revision " + QByteArray::number(revision) + "\n");
        m_override.insert(name, data);
        return {};
    }
    // The name needn't exist. Only the catalogue looks at this set; bytes() still serves the file.
    if (action == u"remove") {
        m_removed.insert(name);
        return {};
    }
    if (action == u"add") {
        QByteArray data;
        if (!source.isEmpty()) {
            // The source may itself be an override, so a changed or added file can be copied too.
            if (!bytesLocked(source, &data))
                return QStringLiteral("no such content file: ") + source;
        } else {
            data = "Added at run time: " + name.toUtf8() + "\n";
        }
        m_override.insert(name, data);
        // Adding also cancels an earlier removal. Adding the same name again replaces its bytes
        // without a second item.
        m_removed.remove(name);
        if (!m_added.contains(name))
            m_added.append(name);
        return {};
    }
    if (action == u"corrupt") {
        if (md5Locked(name).isEmpty())
            return QStringLiteral("no such content file: ") + name;
        m_corrupt.insert(name);
        return {};
    }
    if (action == u"add_url") {
        if (source.isEmpty())
            return QStringLiteral("add_url needs the file text in source");
        // A name used before gets the new text in place, so it keeps its position and stays one
        // item.
        for (auto &item : m_rawItems)
            if (item.first == name) {
                item.second = source;
                return {};
            }
        m_rawItems.append({name, source});
        return {};
    }
    // Succeeds for an unknown name as well. With the revision count gone, the next "change" starts
    // at 1 again and gives the same bytes as the first one did.
    if (action == u"restore") {
        m_corrupt.remove(name);
        m_rawItems.removeIf([&](const QPair<QString, QString> &item) { return item.first == name; });
        m_override.remove(name);
        m_revision.remove(name);
        m_removed.remove(name);
        m_added.removeAll(name);
        return {};
    }
    return QStringLiteral("unknown action: ") + action;
}

// m_digests stays, since it describes files on disk, which a reset doesn't touch.
void ContentStore::reset()
{
    std::lock_guard lock(m_mutex);
    m_override.clear();
    m_revision.clear();
    m_removed.clear();
    m_added.clear();
    m_corrupt.clear();
    m_rawItems.clear();
}
