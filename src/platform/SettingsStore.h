#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// The persisted key-value store of the application ("boothwise109"). Values are typed:
//   text     QString                          null  QVariant::fromValue(nullptr) (stored "none")
//   bool     bool                             number double
//   integer  int / qint64 (read back as qint64)
//   list     QVariantList of typed values, typed records included
//   map      QVariantMap of typed values (a map of plain records is a map of maps of texts)
//   record   a value type registered under a class name ("LeadReference", "DBTableReference");
//            read back as that type with every field it was stored with.
//
// File: "<name>.json" in the folder given (default: the application storage folder), UTF-8 JSON:
//   {"format": "boothwise-settings", "version": 1, "values": {"<key>": <value>, ...}}
// where each <value> carries its type tag:
//   {"t":"null"}  {"t":"text","v":"..."}  {"t":"bool","v":true}  {"t":"number","v":1.5}
//   {"t":"number","v":"nan"|"inf"|"-inf"}  {"t":"integer","v":42}  {"t":"list","v":[<value>...]}
//   {"t":"map","v":{"<k>":<value>...}}  {"t":"record","class":"<name>","v":{"<field>":<value>...}}
//
// flush() replaces the file atomically (AtomicFile), so a crash leaves the old or the new store, never a
// mix. A file that cannot be read at open() is renamed to "<name>.json.bad-<timestamp>", logged, and the
// store starts empty; it is never overwritten. A failed flush returns false, is logged and leaves the
// previous file intact.
class SettingsStore
{
public:
    static inline const QString DEFAULT_NAME = QStringLiteral("boothwise109");
    static inline const QString FORMAT = QStringLiteral("boothwise-settings");
    static constexpr int VERSION = 1;

    // Converts a registered record to its fields (typed values) and back.
    struct RecordCodec
    {
        QString className;
        QMetaType type;
        std::function<QVariantMap(const QVariant &)> toFields;
        std::function<QVariant(const QVariantMap &)> fromFields;
    };
    // Registers a record class; do it before the first open() or flush().
    static void registerRecord(const RecordCodec &codec);
    template<class T>
    static void registerRecord(const QString &className, std::function<QVariantMap(const T &)> toFields,
                               std::function<T(const QVariantMap &)> fromFields)
    {
        registerRecord(
            RecordCodec{className, QMetaType::fromType<T>(),
                        [toFields](const QVariant &v) { return toFields(v.value<T>()); },
                        [fromFields](const QVariantMap &m) { return QVariant::fromValue(fromFields(m)); }});
    }

    explicit SettingsStore(const QString &name = DEFAULT_NAME, const QString &folder = QString());

    // Reads the file (a missing file is an empty store). Returns false when the file was unreadable and
    // has been kept aside.
    bool open();
    QString filePath() const { return m_path; }
    // Where the last unreadable file was moved to ("" when none).
    QString keptAsidePath() const { return m_asidePath; }

    bool contains(const QString &key) const { return m_values.contains(key); }
    QVariant value(const QString &key) const { return m_values.value(key); }
    void setValue(const QString &key, const QVariant &value) { m_values.insert(key, value); }
    void remove(const QString &key) { m_values.remove(key); }
    void clear() { m_values.clear(); }
    QStringList keys() const { return m_values.keys(); }

    // Writes the whole store to disk. False (and logged) on failure; the old file then stays.
    bool flush();

    static bool isNull(const QVariant &v);
    // A stored number: "number" or "integer".
    static bool isNumber(const QVariant &v);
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
        for (const T &r : records)
            out.append(QVariant::fromValue(r));
        return out;
    }

    // Encoding of one value (public for tests and tools). decode() sets `error` on unknown tags or classes.
    static QJsonValue encode(const QVariant &value);
    static QVariant decode(const QJsonValue &json, QString *error);

private:
    bool keepAside(const QString &reason);

    QString m_name;
    QString m_path;
    QString m_asidePath;
    QHash<QString, QVariant> m_values;
    // Set when an unreadable file could not be moved away; flush() then refuses to overwrite it.
    bool m_writeBlocked = false;
};
