#pragma once

#include <QString>
#include <QtGlobal>

// Colour texts of the configuration ("#0573B2") to colour values.
class ColorUtil
{
public:
    // Drops the first character (the "#", whatever it is) and reads the rest as a hexadecimal number,
    // modulo 2^32. No short forms, signs, prefixes or blanks: anything else gives 0.
    static quint32 stringToUint(const QString &text);
};
