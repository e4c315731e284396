#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file so that a crash or a full disk never leaves it half written: the bytes go to a hidden
// temporary file in the same folder (".~<name>.tmp-XXXXXX"), which is flushed and fsync'ed, then renamed
// over the old file; the folder is fsync'ed after the rename. On any failure the old file stays as it was.
namespace AtomicFile {
// Creates missing parent folders. Returns false and sets `error` on failure.
bool write(const QString &path, const QByteArray &data, QString *error = nullptr);

// Removes temporary files that a crash left in `folder`; returns how many. Call before the folder is used.
int removeLeftovers(const QString &folder);

// Test seam that stands for a full disk: while set to N >= 0, every write() fails after N bytes of its
// temporary file (the way a device without space fails). -1 turns it off.
void setFailAfterBytesForTests(qint64 bytes);
} // namespace AtomicFile
