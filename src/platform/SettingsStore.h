#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// The persisted key-value store of the application ("boothwise109"). Values are typed:
//   text     QString, or QByteArray of UTF-8  null  QVariant::fromValue(nullptr) (stored "none")
//            (read back as QString)
//   bool     bool                             number double
//   integer  int / qint64 (read back as qint64)
//   list     QVariantList of typed values, typed records included
//   map      QVariantMap of typed values (a map of plain records is a map of maps of texts)
//   record   a value type registered under a class name ("LeadReference", "DBTableReference");
//            read back as that type with every field it was stored with.
//
// Files, in the folder given (default: the application storage folder), UTF-8 JSON:
//   "<name>.json"          {"format": "boothwise-settings", "version": 1, "groups": ["<group>", ...],
//                           "values": {"<key>": <value>, ...}}
//   "<name>.<group>.json"  {"format": "boothwise-settings", "version": 1, "group": "<group>",
//                           "values": {...}}
// Keys assigned to a group (setGroup) live in that group's file, every other key in the main file, so a
// save of one group never rewrites the others. Each <value> carries its type tag:
//   {"t":"null"}  {"t":"text","v":"..."}  {"t":"bool","v":true}  {"t":"number","v":1.5}
//   {"t":"number","v":"nan"|"inf"|"-inf"}  {"t":"integer","v":42}  {"t":"list","v":[<value>...]}
//   {"t":"map","v":{"<k>":<value>...}}  {"t":"record","class":"<name>","v":{"<field>":<value>...}}
//
// A main file without "groups" is a store of the single-file layout: open() takes every key from it and
// writes the group files and then the main file, which completes the change (until then every open reads
// the single file again). Old readers of the main file still find the keys kept there.
//
// flush() replaces each file that changed atomically and durably (AtomicFile), so a crash leaves the old
// or the new file, never a mix; files whose values did not change are not written. A file that cannot be
// read at open() is renamed to "<file>.bad-<timestamp>", logged, and its keys start empty; it is never
// overwritten. A failed flush returns false, is logged and leaves the previous file intact.
class SettingsStore
{
public:
    static inline const QString DEFAULT_NAME = QStringLiteral("boothwise109");
    static inline const QString FORMAT = QStringLiteral("boothwise-settings");
    static constexpr int VERSION = 1;

    // Converts a registered record to its fields (typed values) and back. `same` (optional) tells whether
    // two records would be stored alike, null and empty texts told apart; without it the fields are
    // compared.
    struct RecordCodec
    {
        QString className;
        QMetaType type;
        std::function<QVariantMap(const QVariant &)> toFields;
        std::function<QVariant(const QVariantMap &)> fromFields;
        std::function<bool(const QVariant &, const QVariant &)> same;
    };
    // Registers a record class; do it before the first open() or flush().
    static void registerRecord(const RecordCodec &codec);
    template<class T>
    static void registerRecord(const QString &className, std::function<QVariantMap(const T &)> toFields,
                               std::function<T(const QVariantMap &)> fromFields,
                               std::function<bool(const T &, const T &)> same = {})
    {
        RecordCodec codec{className,
                          QMetaType::fromType<T>(),
                          [toFields](const QVariant &v) { return toFields(v.value<T>()); },
                          [fromFields](const QVariantMap &m) { return QVariant::fromValue(fromFields(m)); },
                          {}};
        if (same)
            codec.same = [same](const QVariant &a, const QVariant &b) {
                return same(*static_cast<const T *>(a.constData()), *static_cast<const T *>(b.constData()));
            };
        registerRecord(codec);
    }

    explicit SettingsStore(const QString &name = DEFAULT_NAME, const QString &folder = QString());

    // Puts `keys` into the file of `group` (a plain name). Call before open().
    void setGroup(const QString &group, const QStringList &keys);

    // Reads the files (missing files are empty). Returns false when a file was unreadable and has been
    // kept aside, or when a store of the single-file layout could not be rewritten yet.
    bool open();
    // The main file.
    QString filePath() const { return m_path; }
    // The main file and every group file, whether written yet or not.
    QStringList filePaths() const;
    // Where the last unreadable file was moved to ("" when none).
    QString keptAsidePath() const { return m_asidePath; }

    bool contains(const QString &key) const { return m_values.contains(key); }
    QVariant value(const QString &key) const { return m_values.value(key); }
    // Marks the key's file for writing only when the value would be stored differently.
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    void clear();
    QStringList keys() const { return m_values.keys(); }

    // Writes every file whose values changed since it was last written. False (and logged) when one could
    // not be written; that file then stays as it was and is tried again by the next flush().
    bool flush();

    static bool isNull(const QVariant &v);
    // A stored number: "number" or "integer".
    static bool isNumber(const QVariant &v);
    // Whether two values would be stored alike (type, null-ness and content).
    static bool same(const QVariant &a, const QVariant &b);
    // The elements of a stored list that are records of type T.
    template<class T> static QList<T> records(const QVariant &list)
    {
        QList<T> out;
        for (const QVariant &v : list.toList())
            if (v.metaType() == QMetaType::fromType<T>())
                out.append(v.value<T>());
        return out;
    }
    template<class T> static QVariantList toList(const QList<T> &records)
    {
        QVariantList out;
        out.reserve(records.size());
        for (const T &r : records)
            out.append(QVariant::fromValue(r));
        return out;
    }

    // Encoding of one value (public for tests and tools). decode() sets `error` on unknown tags or classes.
    static QJsonValue encode(const QVariant &value);
    // The same encoding as compact JSON text, written straight into `out`.
    static void encodeTo(QByteArray &out, const QVariant &value);
    static QVariant decode(const QJsonValue &json, QString *error);

private:
    // A file of the store: the main one (group "") or a group's.
    struct File
    {
        QString path;
        bool dirty = false;
        // Set when an unreadable file could not be moved away; it is then never written over.
        bool writeBlocked = false;
    };
    // The last encoding of a key's value, reused while the value stays the same; for a list also the
    // encoding of each element, so a list that changed in a few places re-encodes only those.
    struct Encoded
    {
        QVariant value;
        QByteArray bytes;
        QList<QByteArray> elements;
        qsizetype size = 0;
        bool isList = false;
        bool current = false;
    };

    QString groupOf(const QString &key) const { return m_groupOfKey.value(key); }
    File &fileOf(const QString &group) { return m_files[group]; }
    QString groupFilePath(const QString &group) const;
    // Reads one file into the store; `keys` receives the keys read. Returns false when it was unreadable.
    bool readFile(const QString &group, QJsonObject *root);
    bool keepAside(File &file, const QString &reason);
    const Encoded &encodedValue(const QString &key);
    QByteArray fileBytes(const QString &group);

    QString m_name;
    QString m_folder;
    QString m_path;
    QString m_asidePath;
    QHash<QString, QVariant> m_values;
    QHash<QString, QString> m_groupOfKey;
    QStringList m_groups;
    QHash<QString, File> m_files;
    QHash<QString, Encoded> m_encoded;
    // The main file still has the single-file layout: it is written (last) by every flush until it has not.
    bool m_migrating = false;
};
