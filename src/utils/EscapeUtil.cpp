/*
 * Turns text into percent sequences and back, one UTF-16 unit at a time. A character outside the
 * basic plane is therefore written as two %u sequences, one per surrogate, and unescape restores
 * it by appending both units. readHex reports failure as -1, which tells unescape to keep the
 * percent sign.
 */
#include "utils/EscapeUtil.h"

namespace {
// Compares ASCII ranges, not letter classes, so an accented letter such as U+00E9 is encoded, as
// %E9.
bool staysPlain(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'@' ||
           c == u'*' || c == u'_' || c == u'+' || c == u'-' || c == u'.' || c == u'/';
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

// Reads `count` hex digits at `pos`; -1 when any is missing or no hex digit.
int readHex(const QString &s, qsizetype pos, int count)
{
    // Checked before the loop, so a sequence cut off by the end of the text is not read past it.
    if (pos + count > s.size())
        return -1;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const int d = hexValue(s.at(pos + i));
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}
} // namespace

namespace EscapeUtil {

QString escape(const QString &text)
{
    static const char HEX[] = "0123456789ABCDEF";
    QString out;
    out.reserve(text.size() * 3);
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (staysPlain(c)) {
            out.append(qc);
        } else if (c < 256) {
            out.append(u'%');
            out.append(QLatin1Char(HEX[c >> 4]));
            out.append(QLatin1Char(HEX[c & 0xF]));
        } else {
            out.append(QLatin1String("%u"));
            // Takes the highest digit first: U+20AC gives 2, 0, A, C.
            for (int shift = 12; shift >= 0; shift -= 4)
                out.append(QLatin1Char(HEX[(c >> shift) & 0xF]));
        }
    }
    return out;
}

QString unescape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'%') {
            if (i + 1 < text.size() && text.at(i + 1) == u'u') {
                const int v = readHex(text, i + 2, 4);
                if (v >= 0) {
                    out.append(QChar(char16_t(v)));
                    // Together with the loop's own step this passes the six characters of
                    // "%uXXXX".
                    i += 5;
                    continue;
                }
            } else {
                const int v = readHex(text, i + 1, 2);
                if (v >= 0) {
                    out.append(QChar(char16_t(v)));
                    i += 2;
                    continue;
                }
            }
        }
        // After a malformed sequence just the "%" is copied and reading goes on at the next
        // character, so "%%41" becomes "%A".
        out.append(c);
    }
    return out;
}

} // namespace EscapeUtil
