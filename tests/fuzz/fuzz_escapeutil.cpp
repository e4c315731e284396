// The escape encoding of request values and stored scan texts: any text survives encode and decode, the
// encoded form holds only the characters that travel unchanged, and decoding never grows a text.
#include "FuzzEnv.h"
#include "utils/EscapeUtil.h"

#include <QString>

namespace {
const char *const WHAT = "EscapeUtil";

bool travelsUnchanged(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'@' ||
           u == u'*' || u == u'_' || u == u'+' || u == u'-' || u == u'.' || u == u'/';
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Any UTF-16 text, unpaired surrogates included (scans and user input are not validated first).
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < units.size(); ++i)
        units[i] = QChar(char16_t(data[2 * i] | (data[2 * i + 1] << 8)));
    const QString utf8 = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    for (const QString &text : {units, utf8}) {
        const QString escaped = EscapeUtil::escape(text);
        for (QChar c : escaped)
            FUZZ_CHECK(travelsUnchanged(c) || c == u'%', WHAT,
                       QStringLiteral("escape left U+%1 in [%2]")
                           .arg(c.unicode(), 4, 16, QLatin1Char('0'))
                           .arg(escaped));
        const QString back = EscapeUtil::unescape(escaped);
        FUZZ_CHECK(back == text, WHAT,
                   QStringLiteral("[%1] escaped as [%2] unescapes differently").arg(text, escaped));

        // Server replies are unescaped as they come.
        const QString decoded = EscapeUtil::unescape(text);
        FUZZ_CHECK(decoded.size() <= text.size(), WHAT,
                   QStringLiteral("unescaping [%1] made a longer text").arg(text));
        if (!text.contains(u'%'))
            FUZZ_CHECK(decoded == text, WHAT, QStringLiteral("[%1] has no escape but changed").arg(text));
        // Escaping what was decoded decodes to it again.
        FUZZ_CHECK(EscapeUtil::unescape(EscapeUtil::escape(decoded)) == decoded, WHAT,
                   QStringLiteral("the decoded [%1] does not survive a second round").arg(decoded));
    }
    return 0;
}
