#pragma once

#include <QImage>
#include <QString>

// Barcode pictures made by our own small encoders, so that the reader under test is checked against an
// encoder that is not its own. Black bars on white, `module` pixels per narrow bar, a quiet zone of ten
// modules on each side, `height` pixels high.
namespace BarcodePictures {
// The EAN-13 check digit of twelve digits.
int ean13CheckDigit(const QString &twelveDigits);
// EAN-13 of thirteen digits as given (the check digit is not corrected, so a wrong one can be drawn too).
QImage ean13(const QString &thirteenDigits, int module = 3, int height = 120);
// Code 128 in code set B (printable ASCII 32..126), with its checksum.
QImage code128(const QString &text, int module = 3, int height = 120);
// `code` placed at `at` on a grey-white picture of `size` with a few shapes, like a photographed page.
QImage onPage(const QImage &code, QSize size, QPoint at);
} // namespace BarcodePictures
