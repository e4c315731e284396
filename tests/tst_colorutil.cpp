/*
 * Runs the text-to-number colour conversion over a table, one run per row, and compares each
 * result with a 32-bit value. The rows fix the lenient edges as well as the plain cases: the first
 * character is dropped whatever it is, and text that is not purely hex digits after it gives 0
 * instead of an error.
 */
#include "utils/ColorUtil.h"

#include <QTest>

class TestColorUtil : public QObject
{
    Q_OBJECT
private slots:
    void stringToUint_data();
    void stringToUint();
};

void TestColorUtil::stringToUint_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("expected");

    QTest::newRow("six digits") << "#0573B2" << quint32(0x0573B2);
    QTest::newRow("lower case same as upper") << "#0573b2" << quint32(0x0573B2);
    QTest::newRow("mixed case") << "#aBcDeF" << quint32(0xABCDEF);
    QTest::newRow("short form not expanded") << "#FFF" << quint32(0xFFF);
    QTest::newRow("missing hash loses first digit") << "0573B2" << quint32(0x573B2);
    QTest::newRow("any first character dropped") << "x112233" << quint32(0x112233);
    QTest::newRow("eight digits keep all 32 bits") << "#80FF0000" << quint32(0x80FF0000u);
    // Nine digits make 0x1FFFFFFFF; the leading 1 is bit 32 and falls away.
    QTest::newRow("more than eight digits wrap modulo 2^32") << "#1FFFFFFFF" << quint32(0xFFFFFFFFu);
    QTest::newRow("hash alone") << "#" << quint32(0);
    QTest::newRow("empty text") << "" << quint32(0);
    QTest::newRow("non hex letters") << "#GG0000" << quint32(0);
    QTest::newRow("sign") << "#-1A2B3C" << quint32(0);
    QTest::newRow("plus sign") << "#+1A2B3C" << quint32(0);
    QTest::newRow("blank after hash") << "# 1A2B3C" << quint32(0);
    QTest::newRow("trailing blank") << "#1A2B3C " << quint32(0);
    QTest::newRow("blank inside") << "#1A2 B3C" << quint32(0);
    QTest::newRow("hex prefix") << "#0x1A2B3C" << quint32(0);
    QTest::newRow("non-latin digit") << QStringLiteral("#1A2B3\u0663") << quint32(0);
    // The emoji takes two UTF-16 units; dropping one would leave half a pair before FF.
    QTest::newRow("first character outside the BMP dropped whole")
        << QStringLiteral("\U0001F600FF") << quint32(0xFF);
}

void TestColorUtil::stringToUint()
{
    QFETCH(QString, text);
    QFETCH(quint32, expected);
    QCOMPARE(ColorUtil::stringToUint(text), expected);
}

QTEST_APPLESS_MAIN(TestColorUtil)
#include "tst_colorutil.moc"
