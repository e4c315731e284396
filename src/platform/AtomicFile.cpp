#include "platform/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace {
std::atomic<qint64> g_failAfter{-1};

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
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return failed(QStringLiteral("cannot create folder ") + folder);

    QSaveFile file(path);
    // Without this, QSaveFile writes in place when it cannot create a temporary file beside the target.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());

    const qint64 limit = g_failAfter.load();
    if (limit >= 0 && data.size() > limit) {
        file.write(data.constData(), limit);
        file.cancelWriting();
        return failed(QStringLiteral("No space left on device"));
    }
    if (file.write(data) != data.size())
        return failed(file.errorString());
    if (!file.flush())
        return failed(file.errorString());
    if (::fsync(file.handle()) != 0)
        return failed(QStringLiteral("fsync failed"));
    if (!file.commit())
        return failed(file.errorString());
    syncFolder(folder);
    return true;
}

} // namespace AtomicFile
