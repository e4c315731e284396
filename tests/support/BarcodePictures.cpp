/*
 * Builds barcodes as strings of modules, "1" for a bar and "0" for a space, and paints them as
 * pictures. ean13() and code128() each turn their input into such a string with the tables below,
 * and draw() adds the quiet zone and scales it to pixels. onPage() then sets a finished code on a
 * busier background. The encoders index their tables straight from the input, so the caller must
 * pass digits or printable ASCII as the header says.
 */
#include "support/BarcodePictures.h"

#include <QPainter>

namespace {

// Seven modules for each digit in the L set; the G and R sets are derived from these rows in
// ean13().
const char *const EAN_L[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                               "0110001", "0101111", "0111011", "0110111", "0001011"};
// Which of the six left digits use the G set, by the first digit.
const char *const EAN_PARITY[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                    "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

// Bar and space widths of the 107 Code 128 symbols (106 is the stop without its final bar).
const char *const C128[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "233111"};

// The width follows from the string: an EAN-13 of 95 modules at 3 pixels each gives (95 + 20) * 3
// = 345 pixels.
QImage draw(const QString &modules, int module, int height)
{
    const int quiet = 10;
    QImage img((modules.size() + 2 * quiet) * module, height, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int i = 0; i < modules.size(); ++i)
        if (modules.at(i) == u'1')
            p.fillRect((quiet + i) * module, 0, module, height, Qt::black);
    return img;
}

} // namespace

namespace BarcodePictures {

// Weights run 1, 3, 1, 3 from the left. For 123456789012 the sum is 26 + 22 * 3 = 92, so the digit
// is 8. The outer remainder turns 10 into 0 when the sum is a multiple of ten.
int ean13CheckDigit(const QString &twelveDigits)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelveDigits.at(i).digitValue() * (i % 2 ? 3 : 1);
    return (10 - sum % 10) % 10;
}

// The first digit has no bars of its own: it only picks the mix of L and G sets for the next six.
// The guards and twelve digits make 3 + 42 + 5 + 42 + 3 = 95 modules.
QImage ean13(const QString &digits, int module, int height)
{
    QString m = QStringLiteral("101");
    const char *parity = EAN_PARITY[digits.at(0).digitValue()];
    for (int i = 1; i <= 6; ++i) {
        const QString l = QLatin1String(EAN_L[digits.at(i).digitValue()]);
        if (parity[i - 1] == 'L') {
            m += l;
        } else {
            // G: the R pattern (L inverted) read backwards.
            QString g;
            // For digit 0, L is 0001101, inverted 1110010, and read backwards 0100111.
            for (int k = 6; k >= 0; --k)
                g += l.at(k) == u'1' ? u'0' : u'1';
            m += g;
        }
    }
    m += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i) {
        const QString l = QLatin1String(EAN_L[digits.at(i).digitValue()]);
        for (const QChar c : l)
            m += c == u'1' ? u'0' : u'1';
    }
    m += QStringLiteral("101");
    return draw(m, module, height);
}

QImage code128(const QString &text, int module, int height)
{
    QList<int> symbols{104};
    // The start symbol counts once, and so does the first character. For "AB" the values are 33
    // and 34, the sum is 104 + 33 + 2 * 34 = 205, and the check symbol is 205 % 103 = 102.
    int check = 104;
    for (int i = 0; i < text.size(); ++i) {
        const int v = text.at(i).unicode() - 32;
        symbols << v;
        check += v * (i + 1);
    }
    symbols << check % 103 << 106;
    QString m;
    for (const int s : symbols) {
        const char *widths = C128[s];
        bool bar = true;
        for (const char *w = widths; *w; ++w) {
            // Each width becomes a run of equal modules: "212222" gives 11011001100. Six widths
            // end on a space, so the next symbol can start with a bar.
            m += QString(*w - '0', bar ? u'1' : u'0');
            bar = !bar;
        }
    }
    m += QStringLiteral("11"); // the stop's final bar
    return draw(m, module, height);
}

QImage onPage(const QImage &code, QSize size, QPoint at)
{
    QImage page(size, QImage::Format_RGB32);
    page.fill(QColor(0xF2, 0xF0, 0xEA));
    QPainter p(&page);
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 3));
    for (int y = 20; y < size.height(); y += 37)
        p.drawLine(10, y, size.width() / 3, y);
    p.setBrush(QColor(0xC0, 0x30, 0x30));
    p.drawEllipse(QRect(size.width() - 120, 20, 90, 90));
    // Drawn last, so the code's white quiet zone covers any line or disc beneath it.
    p.drawImage(at, code);
    return page;
}

} // namespace BarcodePictures
