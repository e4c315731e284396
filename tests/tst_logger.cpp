/*
 * Checks the log from the layout of one line, through the cutting of a file that has grown too
 * large, to its upload to the bootstrap server. Messages go in through the one Logger instance and
 * are mostly read back as the text of the log file, while the formatting and cutting functions are
 * also called directly. Uploads go through Http to a fake network whose handler decides the
 * answer, so an upload case sets its own handler first. The cases share Model, Logger and that
 * network.
 */
#include "Model.h"
#include "controller/LogUploader.h"
#include "platform/DeploymentSettings.h"
#include "platform/Http.h"
#include "support/FakeNetwork.h"
#include "support/TestEnv.h"
#include "utils/Logger.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

class TestLogger : public QObject
{
    Q_OBJECT
    FakeNetwork *net = nullptr;
    // Answers Logger::upload() as Main's uploader does in the application.
    LogUploader uploader;

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        Model::getInstance().appVersion = QStringLiteral("2.0.0");
        Logger::getInstance().setAppVersion(QStringLiteral("2.0.0"));
        Model::getInstance().setDefaultLocalizationSource(
            TestEnv::fixture(QStringLiteral("core-localization.xml")));
        Model::getInstance().writeDefaultLocalization();
        net = new FakeNetwork(this);
        Http::getInstance().setManager(net);
    }
    // QtTest runs this before each test function and each data row, so sizes and counts taken from
    // the file do not include lines of earlier cases.
    void init() { TestEnv::clearLog(); }

    void line_hasVersionDateTimeAndOffset_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plus-one")
            << QDateTime(QDate(2025, 1, 5), QTime(14, 3, 7), Qt::OffsetFromUTC, 3600)
            << QStringLiteral("Boothwise 2.0.0\tSun Jan 5 2025 14:03:07 GMT+0100\tStorageController: x\n");
        // The offset is -(10800 + 1800) = -12600 seconds and must come out as -0330: sign, two
        // digits of hours, two of minutes.
        QTest::newRow("minus-half")
            << QDateTime(QDate(2024, 11, 28), QTime(9, 0, 0), Qt::OffsetFromUTC, -(3 * 3600 + 1800))
            << QStringLiteral("Boothwise 2.0.0\tThu Nov 28 2024 09:00:00 GMT-0330\tStorageController: x\n");
        QTest::newRow("utc")
            << QDateTime(QDate(2024, 5, 1), QTime(0, 0, 1), Qt::UTC)
            << QStringLiteral("Boothwise 2.0.0\tWed May 1 2024 00:00:01 GMT+0000\tStorageController: x\n");
    }
    void line_hasVersionDateTimeAndOffset()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, expected);
        // With German as the default locale, a formatter that followed the locale would write
        // German day names; the expected English ones show that it does not. The C locale is put
        // back for the cases that follow.
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(Logger::formatLine(QStringLiteral("2.0.0"), when, QStringLiteral("StorageController: x")),
                 expected);
        QLocale::setDefault(QLocale::c());
    }

    // A message that carries a line break (a scanned code, a server reply) cannot start an entry of its own:
    // the file holds exactly one line for it, with the break written as an escape.
    void log_lineBreakInTheMessageStartsNoNewLine_data()
    {
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("written");
        QTest::newRow("line feed forging an entry")
            << QStringLiteral("A: one\nBoothwise 2.0.0\tMon Jan 1 2024 00:00:00 GMT+0000\tB: forged")
            << QStringLiteral("A: one\\nBoothwise 2.0.0\tMon Jan 1 2024 00:00:00 GMT+0000\tB: forged");
        QTest::newRow("carriage return and line feed")
            << QStringLiteral("A: x\r\ny") << QStringLiteral("A: x\\r\\ny");
        QTest::newRow("unicode line separator")
            << QStringLiteral("A: x\u2028y") << QStringLiteral("A: x\\u2028y");
        QTest::newRow("next line and form feed")
            << QStringLiteral("A: x\u0085y\fz") << QStringLiteral("A: x\\u0085y\\u000cz");
        QTest::newRow("no break stays as it is") << QStringLiteral("A: x\ty") << QStringLiteral("A: x\ty");
    }
    void log_lineBreakInTheMessageStartsNoNewLine()
    {
        QFETCH(QString, msg);
        QFETCH(QString, written);
        TestEnv::clearLog();
        Logger::getInstance().log(msg);
        const QString text = TestEnv::logText();
        QVERIFY(text.startsWith(QStringLiteral("Boothwise 2.0.0\t")));
        QVERIFY2(text.endsWith(u'\t' + written + u'\n'), qPrintable(text));
        QCOMPARE(text.count(u'\n'), 1);
        QCOMPARE(text.count(u'\r'), 0);
        QCOMPARE(text.count(QChar(0x2028)), 0);
        QCOMPARE(text.count(QChar(0x85)), 0);
    }

    // The cut is triggered by bytes but keeps characters. The first line is a little over 150,000
    // bytes and stays whole; the second adds 120,000 x 3 = 360,000, which takes the file to about
    // 510,000. That is some 270,000 characters, of which the last 200,000 stay: all 120,000 euro
    // signs, the short line parts and nearly 80,000 of the a's.
    void cut_keepsLast200000CharactersAfterCrossing500000Bytes()
    {
        Logger::getInstance().log(QString(150000, u'a'));
        QCOMPARE(TestEnv::logText().size() > 150000, true);
        // Three-byte characters: the second line takes the file beyond 500000 bytes.
        Logger::getInstance().log(QString(120000, QChar(0x20AC)));
        const QString text = TestEnv::logText();
        QCOMPARE(text.size(), Logger::KEEP_CHARS);
        QCOMPARE(text.count(QChar(0x20AC)), 120000);
        // The cut lands inside the first line.
        QVERIFY(text.startsWith(u'a'));
        QVERIFY(text.endsWith(QStringLiteral("\u20AC\n")));
    }

    // Keeping nothing gives an empty text; the cut never looks beyond the text's end. The texts here are
    // views on a longer buffer whose next unit completes a surrogate pair, so a look past the end would
    // move the cut.
    void cut_keepingNothingLooksNoFurtherThanTheText_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("keep");
        // This view holds 'a' and a high half; the unit at index 2, just past its end, is the
        // matching low half. A cut starting at 2 that tested that unit would take it for a split
        // pair and move on to 3.
        QTest::newRow("keep-0-after-high-half") << 2 << 0;
        QTest::newRow("keep-0-plain") << 1 << 0;
        QTest::newRow("keep-negative") << 1 << -1;
        QTest::newRow("keep-0-empty-text") << 0 << 0;
    }
    void cut_keepingNothingLooksNoFurtherThanTheText()
    {
        QFETCH(int, length);
        QFETCH(int, keep);
        static const char16_t units[] = {u'a', 0xD83D, 0xDE00, 0xD83D, 0xDE00, 0};
        // fromRawData() copies nothing: the string is a view on the array, which is static and so
        // outlives it.
        const QString text = QString::fromRawData(reinterpret_cast<const QChar *>(units), length);
        const QString cut = Logger::lastCharacters(text, keep);
        QVERIFY(cut.isEmpty());
        // QString tells empty from null: mid() from a start equal to the length gives an empty
        // string, from a start beyond it a null one. That is how a start moved too far shows.
        QVERIFY2(!cut.isNull(), "the cut started beyond the end of the text");
    }

    void cut_neverSplitsASurrogatePair()
    {
        // Cut exactly between the two halves of U+1F600: the lone low half must not survive.
        const QString pair = QString::fromUcs4(U"\U0001F600");
        // The text has six units, with the pair at 2 and 3. Keeping 3 starts on the low half,
        // which is dropped, so two units remain; keeping 4 starts on the high half and leaves the
        // pair whole.
        QCOMPARE(Logger::lastCharacters(QStringLiteral("ab") + pair + QStringLiteral("cd"), 3),
                 QStringLiteral("cd"));
        QCOMPARE(Logger::lastCharacters(QStringLiteral("ab") + pair + QStringLiteral("cd"), 4),
                 pair + QStringLiteral("cd"));
        QCOMPARE(Logger::lastCharacters(QStringLiteral("abc"), 5), QStringLiteral("abc"));

        // And through the file: four-byte characters, the cut lands inside a pair.
        QString big;
        // 130,000 pairs make 520,000 bytes, enough to trigger the cut. The last 200,000 units are
        // the line feed and 199,999 units of pairs; that number is odd, so the cut starts on a low
        // half.
        for (int i = 0; i < 130000; ++i)
            big += pair;
        Logger::getInstance().log(QStringLiteral("x") + big);
        const QString text = TestEnv::logText();
        QVERIFY(!text.isEmpty());
        QVERIFY(!text.at(0).isLowSurrogate());
        QVERIFY(text.size() <= Logger::KEEP_CHARS);
    }

    void upload_postsSnapshotWithCustomerAndUser()
    {
        DeploymentSettings::getInstance().setBootstrapServer(QStringLiteral("https://boot.example/"));
        Model &m = Model::getInstance();
        m.customer = QStringLiteral("acme");
        m.user = QStringLiteral("anna");
        m.deviceId = QString();
        Logger::getInstance().log(QStringLiteral("Before: upload"));
        QByteArray sent;
        bool loggedMeanwhile = false;
        net->handler = [&](const FakeRequest &r) {
            sent = FakeNetwork::parseMultipart(r).value(QStringLiteral("Filedata")).data;
            // Logging goes on while the request is in flight; the request must not see it.
            Logger::getInstance().log(QStringLiteral("During: upload"));
            loggedMeanwhile = true;
            return FakeResponse::ok("<ok/>");
        };
        net->requests.clear();
        Logger::getInstance().upload();
        QTRY_VERIFY(loggedMeanwhile);
        QCOMPARE(net->requests.size(), 1);
        const FakeRequest &r = net->requests.at(0);
        QCOMPARE(r.url().toString(),
                 QStringLiteral("https://boot.example/_qro_support/get_boothwise_log.php"));
        const auto parts = FakeNetwork::parseMultipart(r);
        QCOMPARE(parts.value(QStringLiteral("customer")).data, QByteArray("acme"));
        QCOMPARE(parts.value(QStringLiteral("user")).data, QByteArray("anna"));
        QCOMPARE(parts.value(QStringLiteral("Filedata")).fileName, QStringLiteral("boothwise.log"));
        QVERIFY(sent.contains("Before: upload"));
        // This line comes from upload() itself, so it has to be written before the snapshot is
        // taken. The null device id appears as the word null.
        QVERIFY(sent.contains("Upload Logfile. Customer:acme User:anna Editor: Device:null OS:"));
        QVERIFY(!sent.contains("During: upload"));
        QVERIFY(TestEnv::logText().contains(QStringLiteral("During: upload")));
    }

    void uploadFailure_logLineHasNoQuery()
    {
        DeploymentSettings::getInstance().setBootstrapServer(QStringLiteral("https://boot.example"));
        net->handler = [](const FakeRequest &r) {
            // The error text itself carries an address with a query, so the query has to be kept
            // out of the logged message as well.
            return FakeResponse::fail(QNetworkReply::ConnectionRefusedError,
                                      QStringLiteral("Connection refused: ") + r.url().toString() +
                                          QStringLiteral("?pw=zzz"));
        };
        Logger::getInstance().upload();
        // Waiting for the error line comes first; otherwise the check for the missing query could
        // pass on a log that does not hold the error yet.
        QTRY_VERIFY(TestEnv::logText().contains(QStringLiteral("Logger: uploadError: ")));
        QVERIFY(!TestEnv::logText().contains(QStringLiteral("pw=zzz")));
    }
};

QTEST_MAIN(TestLogger)
#include "tst_logger.moc"
