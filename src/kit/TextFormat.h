#pragma once

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QString>

// Font family, weight, fractional size and colour of a text. Colour values keep the full 32-bit value
// they were given; drawing uses the low 24 bits.
struct TextFormat
{
    QString family;
    int weight = QFont::Normal;
    qreal size = 16.0; // pixels
    quint32 color = 0x000000;
    bool italic = false;

    TextFormat() = default;
    TextFormat(const QString &f, qreal s, quint32 c, int w = QFont::Normal) : family(f), weight(w), size(s), color(c) {}

    // An empty family means the application's UI font. QFont("") would not: fontconfig resolves the empty
    // name to an arbitrary (often serif) face.
    QFont font() const
    {
        QFont f = family.isEmpty() ? QGuiApplication::font() : QFont(family);
        f.setPixelSize(qMax(1, qRound(size)));
        // Fractional sizes: pixel sizes are whole, so fall back to point size for the fraction.
        if (qAbs(size - qRound(size)) > 0.01)
            f.setPointSizeF(size * 72.0 / 96.0);
        f.setWeight(QFont::Weight(weight));
        f.setItalic(italic);
        return f;
    }
    QColor qcolor() const { return QColor(QRgb(0xFF000000u | (color & 0xFFFFFFu))); }
    bool operator==(const TextFormat &o) const = default;
};
