#include "utils/ColorUtil.h"

quint32 ColorUtil::stringToUint(const QString &text)
{
    // The first character may take two UTF-16 units; it goes whole.
    const qsizetype start =
        text.size() >= 2 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate() ? 2 : 1;
    if (text.size() <= start)
        return 0;
    quint32 value = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        quint32 digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return 0;
        // Unsigned arithmetic wraps, which is the modulo 2^32 the colour keeps.
        value = value * 16u + digit;
    }
    return value;
}
