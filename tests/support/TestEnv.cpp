/*
 * Moves the process into a temporary home folder and offers file, log and localisation helpers to
 * the tests. isolate() has to run first, because it sets the folder that home() returns and then
 * initialises the logger.
 */
#include "TestEnv.h"

#include "utils/Logger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
QString g_home;
}

namespace TestEnv {

QString isolate()
{
    // Being static, the folder is the same for later calls and is removed when the process exits.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/boothwise-test-XXXXXX"));
    g_home = dir.path();
    qputenv("HOME", g_home.toUtf8());
    qputenv("XDG_DATA_HOME", (g_home + QStringLiteral("/.local/share")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (g_home + QStringLiteral("/.config")).toUtf8());
    qputenv("XDG_CACHE_HOME", (g_home + QStringLiteral("/.cache")).toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    Logger::getInstance().init();
    return g_home;
}

QString home()
{
    return g_home;
}

QString logText()
{
    return readFile(Logger::getInstance().file);
}

void clearLog()
{
    QFile::remove(Logger::getInstance().file);
}

QString fixture(const QString &name)
{
    return QStringLiteral(BOOTHWISE_FIXTURES "/") + name;
}

QString readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Creates missing parent folders and replaces an existing file.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

XmlElement keyLocalization(const QStringList &keys)
{
    QString xml = QStringLiteral("<localization>");
    // The key "yes" gives <yes><res lang="en-GB">[yes]</res></yes>, so a key has to be a valid XML
    // element name.
    for (const QString &k : keys)
        xml += QStringLiteral("<%1><res lang=\"en-GB\">[%1]</res></%1>").arg(k);
    return XmlElement::parse(xml + QStringLiteral("</localization>"));
}

} // namespace TestEnv
