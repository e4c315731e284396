/*
 * Decodes form data and escaped text. parseForm() cuts the raw input into pairs and passes each
 * name and value to decodeComponent(), which yields bytes; queryOfTarget() finds the query part of
 * a request target. unescape() works on QString instead and also understands %uXXXX. Malformed
 * escapes are kept as literal text rather than rejected.
 */
#include "FormCodec.h"

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

int hexValue(QChar c)
{
    // The range check comes before the narrowing cast; otherwise U+0141 could be cut to 0x41 and
    // pass as the digit A.
    return c.unicode() < 128 ? hexValue(char(c.unicode())) : -1;
}
} // namespace

namespace FormCodec {

QByteArray decodeComponent(std::string_view raw)
{
    QByteArray out;
    out.reserve(qsizetype(raw.size()));
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '+') {
            out.append(' ');
        } else if (c == '%') {
            // A missing digit counts as invalid, so "%41" becomes "A" while a trailing "%4" stays
            // as it is.
            const int hi = i + 1 < raw.size() ? hexValue(raw[i + 1]) : -1;
            const int lo = i + 2 < raw.size() ? hexValue(raw[i + 2]) : -1;
            if (hi >= 0 && lo >= 0) {
                out.append(char(hi * 16 + lo));
                i += 2;
            } else {
                out.append(c);
            }
        } else {
            out.append(c);
        }
    }
    return out;
}

Pairs parseForm(std::string_view raw)
{
    Pairs pairs;
    size_t start = 0;
    // Splitting comes before decoding, so an encoded %26 stays inside its value. "a=1&&b" gives a
    // with "1" and b with an empty value; the empty piece is dropped.
    while (start <= raw.size()) {
        size_t end = raw.find('&', start);
        if (end == std::string_view::npos)
            end = raw.size();
        const std::string_view piece = raw.substr(start, end - start);
        if (!piece.empty()) {
            const size_t eq = piece.find('=');
            if (eq == std::string_view::npos)
                pairs.append({decodeComponent(piece), QByteArray()});
            else
                pairs.append({decodeComponent(piece.substr(0, eq)), decodeComponent(piece.substr(eq + 1))});
        }
        start = end + 1;
    }
    return pairs;
}

// The result is a view into the caller's buffer, so that buffer must outlive it.
std::string_view queryOfTarget(std::string_view target)
{
    const size_t q = target.find('?');
    if (q == std::string_view::npos)
        return {};
    std::string_view query = target.substr(q + 1);
    const size_t hash = query.find('#');
    return hash == std::string_view::npos ? query : query.substr(0, hash);
}

QString unescape(const QString &escaped)
{
    QString out;
    out.reserve(escaped.size());
    const qsizetype n = escaped.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = escaped.at(i);
        if (c == u'%') {
            // Needs all six characters: "%u20AC" becomes U+20AC. Each escape gives one UTF-16
            // unit, so a character beyond U+FFFF takes two, a surrogate pair.
            if (i + 5 < n && escaped.at(i + 1) == u'u') {
                int v = 0;
                bool ok = true;
                for (int k = 2; k <= 5 && ok; ++k) {
                    const int h = hexValue(escaped.at(i + k));
                    ok = h >= 0;
                    v = v * 16 + h;
                }
                if (ok) {
                    out.append(QChar(char16_t(v)));
                    i += 5;
                    continue;
                }
            }
            if (i + 2 < n) {
                const int hi = hexValue(escaped.at(i + 1));
                const int lo = hexValue(escaped.at(i + 2));
                if (hi >= 0 && lo >= 0) {
                    out.append(QChar(char16_t(hi * 16 + lo)));
                    i += 2;
                    continue;
                }
            }
        }
        // A plus sign also lands here unchanged, unlike in decodeComponent().
        out.append(c);
    }
    return out;
}

} // namespace FormCodec
