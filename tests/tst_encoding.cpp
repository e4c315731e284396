#include "platform/Http.h"
#include "utils/Digest.h"
#include "utils/EscapeUtil.h"
#include "utils/FileNames.h"

#include <QTest>

class TestEncoding : public QObject
{
    Q_OBJECT
private slots:
    void escape_encodesEachCodeUnit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escaped");
        QTest::newRow("blank") << QStringLiteral(" ") << QStringLiteral("%20");
        QTest::newRow("umlaut") << QStringLiteral("\u00FC") << QStringLiteral("%FC");
        QTest::newRow("euro") << QStringLiteral("\u20AC") << QStringLiteral("%u20AC");
        QTest::newRow("kept") << QStringLiteral("AZaz09@*_+-./") << QStringLiteral("AZaz09@*_+-./");
        QTest::newRow("reserved") << QStringLiteral("a&b=c%d?e#") << QStringLiteral("a%26b%3Dc%25d%3Fe%23");
        QTest::newRow("control") << QStringLiteral("\n\t") << QStringLiteral("%0A%09");
        QTest::newRow("surrogatePair") << QString::fromUcs4(U"\U0001F600") << QStringLiteral("%uD83D%uDE00");
        QTest::newRow("lowHexUpper") << QStringLiteral("\u00ff\u0abc") << QStringLiteral("%FF%u0ABC");
    }
    void escape_encodesEachCodeUnit()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(EscapeUtil::escape(text), escaped);
        QCOMPARE(EscapeUtil::unescape(escaped), text);
    }

    void unescape_leavesMalformedSequences()
    {
        QCOMPARE(EscapeUtil::unescape(QStringLiteral("100%")), QStringLiteral("100%"));
        QCOMPARE(EscapeUtil::unescape(QStringLiteral("%G1%u12")), QStringLiteral("%G1%u12"));
        QCOMPARE(EscapeUtil::unescape(QStringLiteral("%41%u0042")), QStringLiteral("AB"));
    }

    void digests_areLowerCaseHex()
    {
        QCOMPARE(Digest::md5Hex(QByteArray()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
        QCOMPARE(Digest::md5HexUtf8(QStringLiteral("abc")),
                 QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
        QCOMPARE(Digest::sha256HexUtf8(QStringLiteral("abc")),
                 QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
        // UTF-8 bytes, not Latin-1.
        QCOMPARE(Digest::md5HexUtf8(QStringLiteral("\u00FC")), Digest::md5Hex(QByteArray("\xC3\xBC")));
    }

    void bareFileName_rejectsPaths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("bare");
        QTest::newRow("plain") << QStringLiteral("1700000000000.jpg") << true;
        QTest::newRow("dotted") << QStringLiteral("..a.png") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        QTest::newRow("dotdot") << QStringLiteral("..") << false;
        QTest::newRow("slash") << QStringLiteral("../x.jpg") << false;
        QTest::newRow("absolute") << QStringLiteral("/etc/passwd") << false;
        QTest::newRow("backslash") << QStringLiteral("..\\x.jpg") << false;
        QTest::newRow("nul") << QStringLiteral("a\u0000b") << false;
    }
    void bareFileName_rejectsPaths()
    {
        QFETCH(QString, name);
        QFETCH(bool, bare);
        QCOMPARE(FileNames::isBareFileName(name), bare);
        QCOMPARE(FileNames::pathInFolder(QStringLiteral("/img"), name).isEmpty(), !bare);
    }

    void formEncode_encodesPlusAndPercent()
    {
        const HttpParams params{{QStringLiteral("pw"), QStringLiteral("a+b %2B&c=\u00FC")},
                                {QStringLiteral("k y"), QStringLiteral("")}};
        QCOMPARE(Http::formEncode(params), QByteArray("pw=a%2Bb%20%252B%26c%3D%C3%BC&k%20y="));
    }

    void urlWithQuery_keepsEncodingExactly()
    {
        const HttpParams params{{QStringLiteral("customer"), QStringLiteral("a+b%41")},
                                {QStringLiteral("pw"), QStringLiteral("x y")}};
        const QUrl url = Http::urlWithQuery(QStringLiteral("https://host/get_server.php"), params);
        QCOMPARE(url.toEncoded(), QByteArray("https://host/get_server.php?customer=a%2Bb%2541&pw=x%20y"));
        const QUrl more = Http::urlWithQuery(QStringLiteral("https://host/a?x=1"),
                                             {{QStringLiteral("y"), QStringLiteral("2")}});
        QCOMPARE(more.toEncoded(), QByteArray("https://host/a?x=1&y=2"));
    }

    void loggableUrl_dropsQueryAndUser()
    {
        QCOMPARE(Http::loggableUrl(QUrl(QStringLiteral("https://u:secret@host/p.php?pw=secret#f"))),
                 QStringLiteral("https://host/p.php"));
        QCOMPARE(Http::stripUrlQueries(
                     QStringLiteral("Error transferring https://h/x.php?pw=abc - server replied: x")),
                 QStringLiteral("Error transferring https://h/x.php - server replied: x"));
    }
};

QTEST_GUILESS_MAIN(TestEncoding)
#include "tst_encoding.moc"
