#include "utils/FileNames.h"

#include <QDir>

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
} // namespace FileNames
