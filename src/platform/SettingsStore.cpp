/*
 * Keeps typed settings in memory and saves them as JSON, in one main file plus one file per group.
 * open() fills m_values through readFile() and decode(). setValue() and remove() change memory
 * only and mark the owning file dirty, and flush() builds the bytes of the dirty files with
 * fileBytes() and encodedValue() and writes them. A stored value is an object with its type under
 * "t" and its content under "v", which is how decode() knows what to rebuild. Record codecs and
 * groups have to be registered before open().
 */
#include "platform/SettingsStore.h"

#include "platform/AtomicFile.h"
#include "utils/Logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// The table is a local static, built at the first call, so a codec can be registered during static
// initialisation whatever the order of the source files. No lock guards it.
QHash<QString, SettingsStore::RecordCodec> &codecsByName()
{
    static QHash<QString, SettingsStore::RecordCodec> codecs;
    return codecs;
}

// Looks through all codecs, because the table is keyed by class name and not by type. The pointer
// leads into the table, so it must not be kept across a registerRecord(). Null means the type has
// no codec.
const SettingsStore::RecordCodec *codecForType(QMetaType type)
{
    for (const auto &c : std::as_const(codecsByName()))
        if (c.type == type)
            return &c;
    return nullptr;
}

QJsonObject tagged(const char *tag)
{
    return QJsonObject{{QStringLiteral("t"), QString::fromLatin1(tag)}};
}
QJsonObject tagged(const char *tag, const QJsonValue &v)
{
    return QJsonObject{{QStringLiteral("t"), QString::fromLatin1(tag)}, {QStringLiteral("v"), v}};
}
// ONES times a byte value repeats that byte eight times; HIGHS picks the top bit of each byte.
// Together they let needsEscape8() test eight bytes with a few operations.
constexpr quint64 ONES = 0x0101010101010101ULL;
constexpr quint64 HIGHS = 0x8080808080808080ULL;
// Whether any of the eight bytes needs escaping in a JSON string: a control character, '"' or '\\'.
inline bool needsEscape8(quint64 w)
{
    // The XOR turns a byte equal to b into 0, and subtracting 1 from 0 borrows into the top bit.
    // For '"' (0x22): 0x22 ^ 0x22 = 0, 0 - 1 = 0xff, so the top bit stays set after the masks.
    auto equal = [w](unsigned char b) {
        const quint64 x = w ^ (ONES * b);
        return (x - ONES) & ~x & HIGHS;
    };
    // A byte below 0x20 borrows into its top bit: 0x09 - 0x20 gives 0xe9. The ~w drops bytes of
    // 0x80 and above, so UTF-8 sequences pass. A borrow can mark a neighbouring byte wrongly, but
    // only when a lower byte really matched, so the yes or no for the whole word is right.
    const quint64 below = (w - ONES * 0x20) & ~w & HIGHS;
    return (below | equal('"') | equal('\\')) != 0;
}
// Has to agree with needsEscape8(): the word test skips runs, this one settles the single bytes,
// and a difference would make the measured size and the written bytes disagree.
inline bool needsEscape(unsigned char c)
{
    return c < 0x20 || c == '"' || c == '\\';
}

// JSON string of UTF-8 text: quotes, backslashes and control characters escaped, the rest as it is. Sized
// first and then filled, eight bytes at a time past the runs that need nothing.
void appendJsonString(QByteArray &out, const QByteArray &utf8)
{
    static const char hex[] = "0123456789abcdef";
    const char *begin = utf8.constData();
    const char *end = begin + utf8.size();
    qsizetype extra = 0;
    for (const char *p = begin; p != end;) {
        if (end - p >= 8) {
            quint64 w;
            // memcpy reads the word without demanding alignment. The byte order of the machine
            // does not matter, since only the presence of a match is asked for.
            std::memcpy(&w, p, sizeof w);
            if (!needsEscape8(w)) {
                p += 8;
                continue;
            }
        }
        // Moves on by one byte only, so the word test is tried again from the next position. The
        // last bytes, fewer than eight, also come through here.
        const auto c = static_cast<unsigned char>(*p++);
        if (needsEscape(c))
            extra += (c == '"' || c == '\\' || c == '\n' || c == '\r' || c == '\t') ? 1 : 5;
    }
    const qsizetype at = out.size();
    const qsizetype needed = at + utf8.size() + extra + 2;
    // Grown by doubling, so that many texts appended to one value stay linear.
    if (out.capacity() < needed)
        out.reserve(qMax(needed, 2 * out.capacity()));
    // From here on the bytes are filled through a raw pointer with no bounds check, so this size
    // must match exactly what the two branches below write.
    out.resize(needed);
    char *w = out.data() + at;
    *w++ = '"';
    // Text without anything to escape, found out by the first pass, is copied in one go.
    if (extra == 0) {
        std::memcpy(w, begin, size_t(utf8.size()));
        w += utf8.size();
    } else {
        for (const char *p = begin; p != end;) {
            if (end - p >= 8) {
                quint64 word;
                std::memcpy(&word, p, sizeof word);
                if (!needsEscape8(word)) {
                    std::memcpy(w, p, 8);
                    w += 8;
                    p += 8;
                    continue;
                }
            }
            const auto c = static_cast<unsigned char>(*p++);
            if (!needsEscape(c)) {
                *w++ = char(c);
                continue;
            }
            *w++ = '\\';
            // The characters with a short form here must be the same ones that counted as 1 in the
            // first pass; everything else takes the six-byte form.
            switch (c) {
            case '"':
                *w++ = '"';
                break;
            case '\\':
                *w++ = '\\';
                break;
            case '\n':
                *w++ = 'n';
                break;
            case '\r':
                *w++ = 'r';
                break;
            case '\t':
                *w++ = 't';
                break;
            default:
                *w++ = 'u';
                *w++ = '0';
                *w++ = '0';
                *w++ = hex[c >> 4];
                *w++ = hex[c & 15];
            }
        }
    }
    *w = '"';
}
void appendJsonString(QByteArray &out, const QString &text)
{
    appendJsonString(out, text.toUtf8());
}

// A text value with its type tag; a null text is stored as null.
template<class Text> void appendTextValue(QByteArray &out, const Text &text)
{
    // Null and empty texts stay distinct: null gets the "null" tag, while an empty text is written
    // as "text" with an empty string.
    if (text.isNull()) {
        out += R"({"t":"null"})";
        return;
    }
    out += R"({"t":"text","v":)";
    appendJsonString(out, text);
    out += '}';
}

// Writes the entries as a JSON object, each value through encodeTo(), so maps and record fields
// can nest. QVariantMap is sorted by key, which makes the output the same for the same content.
void appendFields(QByteArray &out, const QVariantMap &fields)
{
    out += '{';
    bool first = true;
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        if (!first)
            out += ',';
        first = false;
        appendJsonString(out, it.key());
        out += ':';
        SettingsStore::encodeTo(out, it.value());
    }
    out += '}';
}
} // namespace

// A codec registered under a class name already in use replaces the earlier one. If a stored class
// is not registered, decode() reports an error and readFile() sets the whole file aside.
void SettingsStore::registerRecord(const RecordCodec &codec)
{
    codecsByName().insert(codec.className, codec);
}

// Only works out the paths; nothing is read until open(). An empty folder selects the
// application's data location.
SettingsStore::SettingsStore(const QString &name, const QString &folder) : m_name(name)
{
    m_folder = folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : folder;
    m_path = QDir(m_folder).filePath(name + QStringLiteral(".json"));
    // The main file is the entry with the empty group name, so it goes through the same loading
    // and writing code as the group files.
    m_files[QString()].path = m_path;
}

// May be called repeatedly for one group to add keys; a key named again belongs to the group given
// last. open() reads only the files of groups known by then.
void SettingsStore::setGroup(const QString &group, const QStringList &keys)
{
    if (!m_groups.contains(group)) {
        m_groups.append(group);
        // Sorted, so that the list in the main file and the order of reading and writing do not
        // depend on the order of registration.
        std::sort(m_groups.begin(), m_groups.end());
        m_files[group].path = groupFilePath(group);
    }
    for (const QString &k : keys)
        m_groupOfKey.insert(k, group);
}

// Store "prefs" with group "feeds" gives "prefs.feeds.json", beside the main "prefs.json".
QString SettingsStore::groupFilePath(const QString &group) const
{
    return QDir(m_folder).filePath(m_name + u'.' + group + QStringLiteral(".json"));
}

// The main file comes first, then the groups in sorted order, whether or not the files exist.
QStringList SettingsStore::filePaths() const
{
    QStringList out{m_path};
    for (const QString &g : m_groups)
        out.append(groupFilePath(g));
    return out;
}

bool SettingsStore::isNull(const QVariant &v)
{
    return !v.isValid() || v.isNull() || v.typeId() == QMetaType::Nullptr;
}

bool SettingsStore::isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return true;
    default:
        return false;
    }
}

// Builds the tagged form as a JSON value; encodeTo() writes the same tags directly as text. A type
// added to one has to be added to the other, and to decode() and same().
QJsonValue SettingsStore::encode(const QVariant &value)
{
    // A QString is let through here because the text case looks at the string itself to decide
    // whether it is null.
    if (isNull(value) && value.typeId() != QMetaType::QString)
        return tagged("null");
    switch (value.typeId()) {
    case QMetaType::QString:
        if (value.toString().isNull())
            return tagged("null");
        return tagged("text", value.toString());
    case QMetaType::Bool:
        return tagged("bool", value.toBool());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // JSON has no notation for NaN or the infinities, so they are spelled as strings under the
        // "number" tag, and decode() accepts exactly these three spellings.
        if (std::isnan(d))
            return tagged("number", QStringLiteral("nan"));
        if (std::isinf(d))
            return tagged("number", d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf"));
        return tagged("number", d);
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return tagged("integer", double(value.toLongLong()));
    case QMetaType::QVariantList: {
        QJsonArray a;
        for (const QVariant &v : value.toList())
            a.append(encode(v));
        return tagged("list", a);
    }
    case QMetaType::QVariantMap: {
        QJsonObject o;
        const QVariantMap m = value.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            o.insert(it.key(), encode(it.value()));
        return tagged("map", o);
    }
    default:
        break;
    }
    // A record becomes a map of fields, each encoded in turn, so a field may itself be a record or
    // a list. The class name stands beside "v" and leads decode() to the codec.
    if (const RecordCodec *codec = codecForType(value.metaType())) {
        QJsonObject fields;
        const QVariantMap m = codec->toFields(value);
        for (auto it = m.begin(); it != m.end(); ++it)
            fields.insert(it.key(), encode(it.value()));
        QJsonObject o = tagged("record", fields);
        o.insert(QStringLiteral("class"), codec->className);
        return o;
    }
    // Anything else is kept as its text form.
    return tagged("text", value.toString());
}

// Types are not all kept: Int and UInt come back as qint64, Float as double and QByteArray as
// QString. A failed value yields an invalid QVariant, but a stored null yields a nullptr one, and
// `error` tells that something went wrong.
QVariant SettingsStore::decode(const QJsonValue &json, QString *error)
{
    // Only the first problem is kept. Decoding goes on after it, so a list or map can come back
    // with invalid entries, and the caller has to check `error` before using the result.
    auto bad = [error](const QString &why) {
        if (error && error->isEmpty())
            *error = why;
        return QVariant();
    };
    if (!json.isObject())
        return bad(QStringLiteral("value without type tag"));
    const QJsonObject o = json.toObject();
    const QString t = o.value(QStringLiteral("t")).toString();
    const QJsonValue v = o.value(QStringLiteral("v"));
    if (t == QLatin1String("null"))
        return QVariant::fromValue(nullptr);
    if (t == QLatin1String("text") && v.isString())
        return v.toString();
    if (t == QLatin1String("bool") && v.isBool())
        return v.toBool();
    if (t == QLatin1String("number")) {
        if (v.isDouble())
            return v.toDouble();
        const QString s = v.toString();
        if (s == QLatin1String("nan"))
            return std::nan("");
        if (s == QLatin1String("inf"))
            return HUGE_VAL;
        if (s == QLatin1String("-inf"))
            return -HUGE_VAL;
        return bad(QStringLiteral("bad number"));
    }
    if (t == QLatin1String("integer") && v.isDouble()) {
        // Converting a double beyond the 64-bit range has no defined result: such a store is not ours.
        const double d = v.toDouble();
        // The upper bound is exclusive because 2^63 is one more than the largest qint64, while
        // -2^63 is itself a valid value. The negated form also turns away NaN.
        if (!(d >= -0x1p63 && d < 0x1p63))
            return bad(QStringLiteral("integer out of range"));
        return qint64(d);
    }
    if (t == QLatin1String("list") && v.isArray()) {
        QVariantList out;
        for (const QJsonValue &e : v.toArray())
            out.append(decode(e, error));
        return out;
    }
    if (t == QLatin1String("map") && v.isObject()) {
        QVariantMap out;
        const QJsonObject m = v.toObject();
        for (auto it = m.begin(); it != m.end(); ++it)
            out.insert(it.key(), decode(it.value(), error));
        return out;
    }
    if (t == QLatin1String("record") && v.isObject()) {
        const QString className = o.value(QStringLiteral("class")).toString();
        const auto it = codecsByName().constFind(className);
        if (it == codecsByName().constEnd())
            return bad(QStringLiteral("unregistered record class ") + className);
        QVariantMap fields;
        const QJsonObject m = v.toObject();
        for (auto f = m.begin(); f != m.end(); ++f)
            fields.insert(f.key(), decode(f.value(), error));
        return it->fromFields(fields);
    }
    // Also reached when the tag is known but the content has the wrong JSON type, such as "bool"
    // with a string.
    return bad(QStringLiteral("unknown value type ") + t);
}

// Decides whether setValue() has anything to store and whether encodedValue() may reuse old bytes,
// so values reported as the same must be ones that can share an encoding.
bool SettingsStore::same(const QVariant &a, const QVariant &b)
{
    // The types must match exactly: Int 5 set over the LongLong 5 that decode() returned counts as
    // a change and is written again.
    if (a.metaType() != b.metaType())
        return false;
    switch (a.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return true;
    case QMetaType::QString: {
        // Reads the string inside the variant by reference; toString() would make a copy for each
        // comparison.
        const QString &x = *static_cast<const QString *>(a.constData());
        const QString &y = *static_cast<const QString *>(b.constData());
        if (x.isNull() != y.isNull() || x.size() != y.size())
            return false;
        // Shared text (a value set again unchanged) needs no comparison.
        return x.constData() == y.constData() || x == y;
    }
    case QMetaType::QByteArray: {
        const QByteArray &x = *static_cast<const QByteArray *>(a.constData());
        const QByteArray &y = *static_cast<const QByteArray *>(b.constData());
        if (x.isNull() != y.isNull() || x.size() != y.size())
            return false;
        return x.constData() == y.constData() || x == y;
    }
    case QMetaType::Bool:
        return a.toBool() == b.toBool();
    case QMetaType::Double:
    case QMetaType::Float:
        // NaN is never the same: it is written again, which is harmless.
        return a.toDouble() == b.toDouble();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return a.toLongLong() == b.toLongLong();
    case QMetaType::QVariantList: {
        const QVariantList &x = *static_cast<const QVariantList *>(a.constData());
        const QVariantList &y = *static_cast<const QVariantList *>(b.constData());
        if (x.size() != y.size())
            return false;
        for (qsizetype i = 0; i < x.size(); ++i)
            if (!same(x.at(i), y.at(i)))
                return false;
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap &x = *static_cast<const QVariantMap *>(a.constData());
        const QVariantMap &y = *static_cast<const QVariantMap *>(b.constData());
        if (x.size() != y.size())
            return false;
        // Both maps are sorted by key, so equal maps show the same keys at the same step. The
        // sizes were found equal above, so j needs no end check of its own.
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i.key() != j.key() || !same(i.value(), j.value()))
                return false;
        return true;
    }
    default:
        break;
    }
    if (const RecordCodec *codec = codecForType(a.metaType())) {
        // A codec may bring its own comparison, which spares building two field maps. It must not
        // ignore a field that toFields() delivers, or a change to that field would never be saved.
        if (codec->same)
            return codec->same(a, b);
        return same(QVariant(codec->toFields(a)), QVariant(codec->toFields(b)));
    }
    // Such types are stored as their text form, so that is what gets compared.
    return a.toString() == b.toString();
}

// Appends to `out` and leaves what is there alone, which lets nested values and whole files grow
// in one buffer.
void SettingsStore::encodeTo(QByteArray &out, const QVariant &value)
{
    if (isNull(value) && value.typeId() != QMetaType::QString) {
        out += R"({"t":"null"})";
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString:
        appendTextValue(out, *static_cast<const QString *>(value.constData()));
        return;
    case QMetaType::QByteArray:
        // UTF-8 text, stored like any text and read back as QString.
        appendTextValue(out, *static_cast<const QByteArray *>(value.constData()));
        return;
    case QMetaType::Bool:
        out += value.toBool() ? R"({"t":"bool","v":true})" : R"({"t":"bool","v":false})";
        return;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        out += R"({"t":"number","v":)";
        if (std::isnan(d))
            out += R"("nan")";
        else if (std::isinf(d))
            out += d > 0 ? R"("inf")" : R"("-inf")";
        else
            out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        out += '}';
        return;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        out += R"({"t":"integer","v":)";
        // Written as plain digits; the 'g' format used for doubles could give an exponent.
        out += QByteArray::number(value.toLongLong());
        out += '}';
        return;
    case QMetaType::QVariantList: {
        out += R"({"t":"list","v":[)";
        bool first = true;
        for (const QVariant &v : *static_cast<const QVariantList *>(value.constData())) {
            if (!first)
                out += ',';
            first = false;
            encodeTo(out, v);
        }
        out += "]}";
        return;
    }
    case QMetaType::QVariantMap:
        out += R"({"t":"map","v":)";
        appendFields(out, *static_cast<const QVariantMap *>(value.constData()));
        out += '}';
        return;
    default:
        break;
    }
    if (const RecordCodec *codec = codecForType(value.metaType())) {
        out += R"({"t":"record","class":)";
        appendJsonString(out, codec->className);
        out += R"(,"v":)";
        appendFields(out, codec->toFields(value));
        out += '}';
        return;
    }
    // Anything else is kept as its text form.
    out += R"({"t":"text","v":)";
    appendJsonString(out, value.toString());
    out += '}';
}

// Loads one file into m_values. A file that does not exist is no error and adds nothing; one that
// cannot be used goes to keepAside(), whose false becomes the result.
bool SettingsStore::readFile(const QString &group, QJsonObject *root)
{
    File &file = fileOf(group);
    QFile f(file.path);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return keepAside(file, QStringLiteral("cannot open: ") + f.errorString());
    const QByteArray bytes = f.readAll();
    // Closed before any keepAside(), because Windows does not rename a file that is held open like
    // this.
    f.close();

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return keepAside(file, parseError.errorString() + QStringLiteral(" at offset ") +
                                   QString::number(parseError.offset));
    *root = doc.object();
    if (!doc.isObject() || root->value(QStringLiteral("format")).toString() != FORMAT ||
        !root->value(QStringLiteral("values")).isObject())
        return keepAside(file, QStringLiteral("not a settings file"));
    // A missing version reads as 0 and is accepted. A higher one is turned away, so data this code
    // does not know is not overwritten.
    if (root->value(QStringLiteral("version")).toInt() > VERSION)
        return keepAside(file, QStringLiteral("written by a newer version"));

    QString error;
    const QJsonObject values = root->value(QStringLiteral("values")).toObject();
    // Values are collected here first and reach m_values only when all of them decoded. One bad
    // value rejects the file as a whole, so no half-read state can be saved over it.
    QHash<QString, QVariant> read;
    for (auto it = values.begin(); it != values.end(); ++it)
        read.insert(it.key(), decode(it.value(), &error));
    if (!error.isEmpty())
        return keepAside(file, error);
    for (auto it = read.begin(); it != read.end(); ++it)
        m_values.insert(it.key(), it.value());
    return true;
}

// Starts afresh: changes not yet flushed are lost. False means a file was rejected or the
// spreading could not be finished; the store can still be used with what was loaded.
bool SettingsStore::open()
{
    m_values.clear();
    m_encoded.clear();
    m_migrating = false;
    for (File &f : m_files) {
        f.dirty = false;
        f.writeBlocked = false;
    }
    AtomicFile::removeLeftovers(m_folder);

    QJsonObject mainRoot;
    bool ok = readFile(QString(), &mainRoot);
    // fileBytes() puts "groups" into each main file it writes, even when the list is empty, so a
    // main file lacking it has the single-file layout. The check for existence rules out a file
    // that was missing or has just been moved aside.
    const bool singleFile =
        QFile::exists(m_path) && !mainRoot.isEmpty() && !mainRoot.contains(QStringLiteral("groups"));
    if (singleFile) {
        // Written before the keys were spread over group files: it holds every key, and any group file
        // beside it is a leftover of an unfinished change.
        if (m_groups.isEmpty())
            return ok;
        // Set before flush(), which then holds back the main file if a group file fails. The
        // single file thus keeps all keys, and the next open() can start the spreading again.
        m_migrating = true;
        for (File &f : m_files)
            f.dirty = true;
        Logger::getInstance().log(QStringLiteral("SettingsStore: spreading ") + m_path +
                                  QStringLiteral(" over one file per group"));
        return flush() && ok;
    }
    // Groups are read after the main file, so where a key occurs in both, the group's value wins.
    for (const QString &g : std::as_const(m_groups)) {
        QJsonObject root;
        if (!readFile(g, &root))
            ok = false;
    }
    // A key read from a file it does not belong to moves to its own file at the next flush.
    return ok;
}

// Moves an unusable file out of the way so that the next flush() cannot destroy it. Returns false
// in both cases so that readFile() can pass the result straight on.
bool SettingsStore::keepAside(File &file, const QString &reason)
{
    const QString base = file.path + QStringLiteral(".bad-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString aside = base;
    // Two files set aside within the same millisecond would get the same name; a suffix of -2, -3
    // and so on keeps them apart.
    for (int n = 2; QFile::exists(aside); ++n)
        aside = base + u'-' + QString::number(n);
    if (QFile::rename(file.path, aside)) {
        m_asidePath = aside;
        Logger::getInstance().log(QStringLiteral("SettingsStore: unreadable store kept aside as ") + aside +
                                  QStringLiteral(" (") + reason +
                                  QStringLiteral("); starting with defaults"));
    } else {
        // With the file still in place, flush() refuses to write it until another open() clears
        // the mark.
        file.writeBlocked = true;
        Logger::getInstance().log(QStringLiteral("SettingsStore: unreadable store ") + file.path +
                                  QStringLiteral(" (") + reason +
                                  QStringLiteral(") could not be moved aside; it will not be overwritten"));
    }
    return false;
}

// Changes memory only; flush() does the writing. Setting an equal value leaves the file undirtied,
// so repeated sets cost no disk access.
void SettingsStore::setValue(const QString &key, const QVariant &value)
{
    auto it = m_values.find(key);
    if (it != m_values.end()) {
        if (same(*it, value))
            return;
        *it = value;
    } else {
        m_values.insert(key, value);
    }
    // The old encoding is marked stale and not removed, because encodedValue() takes the bytes of
    // unchanged list elements from it.
    if (auto e = m_encoded.find(key); e != m_encoded.end())
        e->current = false;
    fileOf(groupOf(key)).dirty = true;
}

// Removing an unknown key changes nothing and causes no write. The cached encoding goes with the
// value.
void SettingsStore::remove(const QString &key)
{
    if (m_values.remove(key)) {
        m_encoded.remove(key);
        fileOf(groupOf(key)).dirty = true;
    }
}

// The files are not deleted: the next flush() writes each of them with an empty set of values.
void SettingsStore::clear()
{
    m_values.clear();
    m_encoded.clear();
    for (File &f : m_files)
        f.dirty = true;
}

// Encodes a value at most once per change. The key must be in m_values, since the lookup below
// would otherwise create an empty entry for it.
const SettingsStore::Encoded &SettingsStore::encodedValue(const QString &key)
{
    Encoded &e = m_encoded[key];
    if (e.current)
        return e;
    const QVariant &value = m_values[key];
    if (value.typeId() != QMetaType::QVariantList) {
        e.bytes.clear();
        encodeTo(e.bytes, value);
        e.elements.clear();
        e.isList = false;
        e.size = e.bytes.size();
    } else {
        // Elements equal to those of the last encoding keep their bytes; an element inserted, removed or
        // replaced somewhere shifts the match by one at most.
        const QVariantList &now = *static_cast<const QVariantList *>(value.constData());
        // The value as it was at the last encoding; its elements line up by index with e.elements.
        // On the first encoding it is empty, and each element is encoded.
        const QVariantList before =
            e.value.typeId() == QMetaType::QVariantList ? e.value.toList() : QVariantList();
        QList<QByteArray> parts;
        parts.reserve(now.size());
        // Position in the old list. Old [A,B,C] and new [B,C,D]: B is found at j + 1 and j becomes
        // 2, C is found at j and it becomes 3, D is encoded.
        qsizetype j = 0;
        qsizetype total = 0;
        e.isList = true;
        for (const QVariant &v : now) {
            if (j < before.size() && j < e.elements.size() && same(before.at(j), v)) {
                parts.append(e.elements.at(j));
                ++j;
            } else if (j + 1 < before.size() && j + 1 < e.elements.size() && same(before.at(j + 1), v)) {
                parts.append(e.elements.at(j + 1));
                j += 2;
            } else {
                // No match at j or j + 1: the element is encoded and j stays. In [X,A,B] made from
                // [A,B], X is encoded and A still matches at 0. Larger shifts only cost more
                // encoding; the result stays right.
                QByteArray b;
                encodeTo(b, v);
                parts.append(b);
            }
            total += parts.last().size() + 1;
        }
        // The list's own bytes are not kept: fileBytes() writes the elements straight into the file.
        e.bytes.clear();
        e.elements = std::move(parts);
        // An estimate for reserving: each element was counted with a comma, and the list wrapper
        // takes 19 bytes, which fits in the 24.
        e.size = total + 24;
    }
    // Kept for the comparison at the next encoding, after setValue() has replaced the entry in
    // m_values.
    e.value = value;
    e.current = true;
    return e;
}

// Builds the complete text of one file from the values that belong to it; the empty group stands
// for the main file.
QByteArray SettingsStore::fileBytes(const QString &group)
{
    QStringList keys;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        if (groupOf(it.key()) == group)
            keys.append(it.key());
    // Sorted keys give the same bytes for the same content, whatever order m_values yields them
    // in.
    std::sort(keys.begin(), keys.end());
    QList<const Encoded *> parts;
    qsizetype total = 128;
    for (const QString &k : std::as_const(keys)) {
        parts.append(&encodedValue(k));
        // A UTF-16 unit takes at most 3 bytes in UTF-8; the 4 cover two quotes, the colon and the
        // comma. Escapes in a key may exceed this, in which case the buffer simply grows.
        total += parts.last()->size + k.size() * 3 + 4;
    }
    QByteArray out;
    out.reserve(total);
    out += R"({"format":)";
    appendJsonString(out, FORMAT);
    out += R"(,"version":)";
    out += QByteArray::number(VERSION);
    // The main file lists the groups, and a group file names its own. open() looks for that list
    // to recognise the layout.
    if (group.isEmpty()) {
        out += R"(,"groups":[)";
        for (qsizetype i = 0; i < m_groups.size(); ++i) {
            if (i)
                out += ',';
            appendJsonString(out, m_groups.at(i));
        }
        out += ']';
    } else {
        out += R"(,"group":)";
        appendJsonString(out, group);
    }
    out += R"(,"values":{)";
    for (qsizetype i = 0; i < keys.size(); ++i) {
        if (i)
            out += ',';
        appendJsonString(out, keys.at(i));
        out += ':';
        const Encoded &e = *parts.at(i);
        if (!e.isList) {
            out += e.bytes;
            continue;
        }
        out += R"({"t":"list","v":[)";
        for (qsizetype j = 0; j < e.elements.size(); ++j) {
            if (j)
                out += ',';
            out += e.elements.at(j);
        }
        out += "]}";
    }
    out += "}}";
    return out;
}

// Writes only the dirty files. A file that fails stays dirty and is tried again at the next call,
// and a failure does not keep the other groups from being written. True means nothing is left
// unsaved.
bool SettingsStore::flush()
{
    bool ok = true;
    // The group files first: while the main file has the single-file layout, writing it last is what
    // completes the change.
    QStringList order = m_groups;
    order.append(QString());
    for (const QString &group : std::as_const(order)) {
        File &file = fileOf(group);
        if (!file.dirty)
            continue;
        if (file.writeBlocked) {
            Logger::getInstance().log(
                QStringLiteral("SettingsStore: flush refused, the unreadable store is kept"));
            ok = false;
            continue;
        }
        // While spreading, the main file still holds all keys. Replacing it after a group failed
        // would drop that group's keys from disk, so it waits until all groups are written.
        if (group.isEmpty() && m_migrating && !ok)
            break;
        QString error;
        if (!AtomicFile::write(file.path, fileBytes(group), &error)) {
            Logger::getInstance().log(QStringLiteral("SettingsStore: flush failed: ") + error);
            ok = false;
            continue;
        }
        file.dirty = false;
        // The main file now has the group layout, so later failures in a group no longer hold it
        // back.
        if (group.isEmpty())
            m_migrating = false;
    }
    return ok;
}
