#pragma once

#include <QImage>
#include <QString>

#include <optional>

// What a code reader found in a picture: the kind of code as the reader names it ("QRCode", "EAN-13",
// "Code128", ...) and the code's text.
struct CodeReading
{
    QString format;
    QString text;
};

// Finds a barcode or 2D code in a picture. The scanner works through this seam so that tests can stand in for
// the decoder.
class CodeReader
{
public:
    virtual ~CodeReader() = default;
    // The first code found; nothing for a picture without a code (or a null picture).
    virtual std::optional<CodeReading> read(const QImage &picture) const = 0;
};
