#include "platform/SettingsStore.h"

#include "platform/AtomicFile.h"
#include "utils/Logger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <cmath>

namespace {
QHash<QString, SettingsStore::RecordCodec> &codecsByName()
{
    static QHash<QString, SettingsStore::RecordCodec> codecs;
    return codecs;
}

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
} // namespace

void SettingsStore::registerRecord(const RecordCodec &codec)
{
    codecsByName().insert(codec.className, codec);
}

SettingsStore::SettingsStore(const QString &name, const QString &folder) : m_name(name)
{
    const QString dir =
        folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : folder;
    m_path = QDir(dir).filePath(name + QStringLiteral(".json"));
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

QJsonValue SettingsStore::encode(const QVariant &value)
{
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

QVariant SettingsStore::decode(const QJsonValue &json, QString *error)
{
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
    return bad(QStringLiteral("unknown value type ") + t);
}

bool SettingsStore::open()
{
    m_values.clear();
    m_writeBlocked = false;
    AtomicFile::removeLeftovers(QFileInfo(m_path).absolutePath());
    QFile file(m_path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return keepAside(QStringLiteral("cannot open: ") + file.errorString());
    const QByteArray bytes = file.readAll();
    file.close();

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return keepAside(parseError.errorString() + QStringLiteral(" at offset ") +
                         QString::number(parseError.offset));
    const QJsonObject root = doc.object();
    if (!doc.isObject() || root.value(QStringLiteral("format")).toString() != FORMAT ||
        !root.value(QStringLiteral("values")).isObject())
        return keepAside(QStringLiteral("not a settings file"));
    if (root.value(QStringLiteral("version")).toInt() > VERSION)
        return keepAside(QStringLiteral("written by a newer version"));

    QString error;
    const QJsonObject values = root.value(QStringLiteral("values")).toObject();
    QHash<QString, QVariant> read;
    for (auto it = values.begin(); it != values.end(); ++it)
        read.insert(it.key(), decode(it.value(), &error));
    if (!error.isEmpty())
        return keepAside(error);
    m_values = read;
    return true;
}

bool SettingsStore::keepAside(const QString &reason)
{
    const QString base = m_path + QStringLiteral(".bad-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QString aside = base;
    for (int n = 2; QFile::exists(aside); ++n)
        aside = base + u'-' + QString::number(n);
    if (QFile::rename(m_path, aside)) {
        m_asidePath = aside;
        Logger::getInstance().log(QStringLiteral("SettingsStore: unreadable store kept aside as ") + aside +
                                  QStringLiteral(" (") + reason +
                                  QStringLiteral("); starting with defaults"));
    } else {
        m_writeBlocked = true;
        Logger::getInstance().log(QStringLiteral("SettingsStore: unreadable store ") + m_path +
                                  QStringLiteral(" (") + reason +
                                  QStringLiteral(") could not be moved aside; it will not be overwritten"));
    }
    return false;
}

bool SettingsStore::flush()
{
    if (m_writeBlocked) {
        Logger::getInstance().log(
            QStringLiteral("SettingsStore: flush refused, the unreadable store is kept"));
        return false;
    }
    QJsonObject values;
    for (auto it = m_values.begin(); it != m_values.end(); ++it)
        values.insert(it.key(), encode(it.value()));
    const QJsonObject root{{QStringLiteral("format"), FORMAT},
                           {QStringLiteral("version"), VERSION},
                           {QStringLiteral("values"), values}};
    QString error;
    if (!AtomicFile::write(m_path, QJsonDocument(root).toJson(QJsonDocument::Compact), &error)) {
        Logger::getInstance().log(QStringLiteral("SettingsStore: flush failed: ") + error);
        return false;
    }
    return true;
}
