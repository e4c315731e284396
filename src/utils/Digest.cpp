/*
 * Hashes the whole input in one call: MD5 gives 32 hex digits, SHA-256 gives 64, for empty input
 * too.
 */
#include "utils/Digest.h"

#include <QCryptographicHash>

namespace Digest {
QString md5Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}
} // namespace Digest
