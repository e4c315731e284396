#pragma once

#include <QString>

// The escape encoding some request values and stored scan texts use. It works on UTF-16 code units:
// A-Z a-z 0-9 @ * _ + - . / stay; other units below 256 become %XX, the rest %uXXXX (upper-case hex).
namespace EscapeUtil {
QString escape(const QString &text);
// The inverse; a "%" that starts no well-formed sequence stays as it is.
QString unescape(const QString &text);
} // namespace EscapeUtil
