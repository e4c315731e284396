#pragma once

#include <QByteArray>
#include <QString>

// Digests as lower-case hexadecimal text.
namespace Digest {
QString md5Hex(const QByteArray &bytes);
QString sha256Hex(const QByteArray &bytes);
// Over the UTF-8 bytes of a text (lead text, configuration parts, the login password).
inline QString md5HexUtf8(const QString &text)
{
    return md5Hex(text.toUtf8());
}
inline QString sha256HexUtf8(const QString &text)
{
    return sha256Hex(text.toUtf8());
}
} // namespace Digest
