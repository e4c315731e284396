// Colour texts of the configuration reply: the value matches a plain reading of "#" + hex digits, and any
// colour written as such text reads back as itself.
#include "FuzzEnv.h"
#include "utils/ColorUtil.h"

#include <QString>
#include <cstring>
#include <optional>

namespace {
const char *const WHAT = "ColorUtil";

// The reading the configuration format defines, written out plainly: the first character (one code point)
// goes, the rest must be hex digits, kept modulo 2^32.
std::optional<quint32> plainReading(const QString &text)
{
    const QList<uint> points = text.toUcs4();
    if (points.size() < 2)
        return std::nullopt;
    quint64 value = 0;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const uint c = points.at(i);
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = int(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = int(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = int(c - 'A' + 10);
        if (digit < 0)
            return std::nullopt;
        value = ((value << 4) | quint64(digit)) & 0xffffffffULL;
    }
    return quint32(value);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // Unpaired surrogates have no code point to compare by; the UTF-8 reading never makes them.
    const quint32 value = ColorUtil::stringToUint(text);
    const quint32 expected = plainReading(text).value_or(0);
    FUZZ_CHECK(value == expected, WHAT,
               QStringLiteral("[%1] reads as %2, expected %3").arg(text).arg(value).arg(expected));

    if (size >= 4) {
        quint32 colour;
        std::memcpy(&colour, data, sizeof colour);
        for (const QString &written : {QStringLiteral("#%1").arg(colour, 6, 16, QLatin1Char('0')),
                                       QStringLiteral("#%1").arg(colour, 8, 16, QLatin1Char('0')).toUpper(),
                                       QStringLiteral("x%1").arg(colour, 0, 16)}) {
            const quint32 back = ColorUtil::stringToUint(written);
            FUZZ_CHECK(back == colour, WHAT,
                       QStringLiteral("colour %1 written as [%2] reads back as %3")
                           .arg(colour)
                           .arg(written)
                           .arg(back));
        }
    }
    return 0;
}
