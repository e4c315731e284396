/*
 * Replaces files through a temporary sibling and sweeps up siblings that were left behind. write()
 * goes through a fixed order: fill the temporary file, flush it, sync it, rename it over the
 * target, then sync the folder. Both functions build on the same name prefix and infix, so a
 * change to the naming must reach both.
 */
#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {
std::atomic<qint64> g_failAfter{-1};

const QString TEMP_PREFIX = QStringLiteral(".~");
const QString TEMP_INFIX = QStringLiteral(".tmp-");

// Syncs the directory itself, since the new name from a rename is stored there and not in the
// file.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}
} // namespace

namespace AtomicFile {

void setFailAfterBytesForTests(qint64 bytes)
{
    g_failAfter = bytes;
}

bool write(const QString &path, const QByteArray &data, QString *error)
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    if (!QDir().mkpath(folder))
        return failed(QStringLiteral("cannot create folder ") + folder);

    // A hidden name beside the target: a crash leaves at most this, which folder listings do not show and
    // removeLeftovers() sweeps away.
    QTemporaryFile temp(
        QDir(folder).filePath(TEMP_PREFIX + target.fileName() + TEMP_INFIX + QStringLiteral("XXXXXX")));
    // Each early return below relies on this: the destructor then deletes the unfinished file.
    temp.setAutoRemove(true);
    if (!temp.open())
        return failed(temp.errorString());

    const qint64 limit = g_failAfter.load();
    // With a limit of 10, 11 bytes write 10 and fail, while exactly 10 go through.
    if (limit >= 0 && data.size() > limit) {
        temp.write(data.constData(), limit);
        return failed(QStringLiteral("No space left on device"));
    }
    // The flush hands buffered bytes to the system; fsync covers only what has arrived there.
    if (temp.write(data) != data.size() || !temp.flush())
        return failed(temp.errorString());
    if (::fsync(temp.handle()) != 0)
        return failed(QStringLiteral("fsync failed"));
    if (::rename(QFile::encodeName(temp.fileName()).constData(),
                 QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        return failed(QStringLiteral("cannot replace ") + target.fileName());
    // The temporary name is gone after the rename, so there is nothing left to delete.
    temp.setAutoRemove(false);
    syncFolder(folder);
    return true;
}

int removeLeftovers(const QString &folder)
{
    int removed = 0;
    // The names start with a dot, so they are listed only with the Hidden flag.
    const QStringList names =
        QDir(folder).entryList({TEMP_PREFIX + QStringLiteral("*") + TEMP_INFIX + QStringLiteral("*")},
                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names)
        if (QFile::remove(QDir(folder).filePath(name)))
            ++removed;
    return removed;
}

} // namespace AtomicFile
