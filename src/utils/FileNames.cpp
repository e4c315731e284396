/*
 * Checks and builds paths for bare file names and hands out new picture names. isInFolder rebuilds
 * the path through pathInFolder and compares the texts, so both keep one rule.
 */
#include "utils/FileNames.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace FileNames {
bool isBareFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(u'/') && !name.contains(u'\\') && !name.contains(QChar(u'\0'));
}

QString pathInFolder(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || !isBareFileName(name))
        return {};
    return QDir(folder).filePath(name);
}

bool isInFolder(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    // Without a slash lastIndexOf gives -1, so the whole path is taken as the name.
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    return isBareFileName(name) && path == pathInFolder(folder, name);
}

QString nextImageFileName(const QString &folder)
{
    static QMutex mutex;
    static qint64 last = 0;
    const QMutexLocker lock(&mutex);
    // If the clock still shows 1000 and 1000 was handed out last, this gives 1001.
    qint64 ms = qMax(QDateTime::currentMSecsSinceEpoch(), last + 1);
    const QDir dir(folder);
    while (!folder.isEmpty() && QFileInfo::exists(dir.filePath(QString::number(ms) + QStringLiteral(".jpg"))))
        ++ms;
    last = ms;
    return QString::number(ms) + QStringLiteral(".jpg");
}
} // namespace FileNames
