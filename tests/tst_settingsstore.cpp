/*
 * Exercises SettingsStore against real files in a throwaway folder: values go in through setValue
 * and flush, and a second store object on the same folder reads them back, so the checks see what
 * reached the disk and not what was in memory. Damaged or oversized input is written by hand
 * before open to see how loading reacts. The tests share the folder path and the process-wide
 * write limit of AtomicFile, and both are reset after each test function and each data row, so no
 * test relies on another having run.
 */
#include "controller/StorageController.h"
#include "platform/AtomicFile.h"
#include "platform/SettingsStore.h"
#include "support/TestEnv.h"
#include "vo/DBTableReference.h"
#include "vo/LeadReference.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cmath>
#include <limits>

class TestSettingsStore : public QObject
{
    Q_OBJECT
    QString folder;

    // Leaves md5 and previewURL unset on purpose: the round trip checks that md5 comes back null
    // while previewURL comes back empty but not null.
    static LeadReference sampleLead()
    {
        LeadReference r;
        r.id = QStringLiteral("1700000000000");
        r.name = QStringLiteral("Lead 1");
        r.created = QStringLiteral("2023-11-14T22:13:20-00:00");
        r.createdShort = QStringLiteral("14/11/2023 23:13");
        r.fileURL = QStringLiteral("file:///x/leads/1700000000000.xml");
        r.status = QStringLiteral("local");
        r.num = 3.5;
        r.overviewLine1 = QStringLiteral("Anna \u00DCbel");
        return r;
    }

private slots:
    // Runs once before the first test. The environment is isolated before home() is read, so the
    // folder path is taken from the isolated home.
    void initTestCase()
    {
        TestEnv::isolate();
        StorageController::registerRecordTypes();
        folder = TestEnv::home() + QStringLiteral("/store");
    }
    void cleanup()
    {
        // A failed QVERIFY returns from its test at once, so the limit is lifted here too;
        // otherwise it could stay on and break the writes of later tests.
        AtomicFile::setFailAfterBytesForTests(-1);
        QDir(folder).removeRecursively();
    }

    // A store that was never written is a normal first start: open succeeds with no keys, unlike a
    // file that exists but has no content, which is refused further down.
    void missingFile_opensEmpty()
    {
        SettingsStore s(SettingsStore::DEFAULT_NAME, folder);
        QVERIFY(s.open());
        QVERIFY(s.keys().isEmpty());
        QCOMPARE(QFileInfo(s.filePath()).fileName(), QStringLiteral("boothwise109.json"));
    }

    void crashLeftover_isSweptAtOpen()
    {
        SettingsStore s(SettingsStore::DEFAULT_NAME, folder);
        const QString leftover = folder + QStringLiteral("/.~boothwise109.json.tmp-a1b2c3");
        TestEnv::writeFile(leftover, "{\"format\":");
        // An unrelated neighbour, to show that the sweep removes leftovers of the store and does
        // not empty the folder.
        TestEnv::writeFile(folder + QStringLiteral("/other.txt"), "keep");
        QVERIFY(s.open());
        QVERIFY(!QFile::exists(leftover));
        QVERIFY(QFile::exists(folder + QStringLiteral("/other.txt")));
    }

    void roundTrip_keepsEveryTypeAndRecord()
    {
        // The second lead is the reverse of the first: md5 is set and num is an invalid QVariant,
        // so both the filled and the missing form of each field are saved.
        LeadReference withMd5 = sampleLead();
        withMd5.md5 = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
        withMd5.num = QVariant();
        const DBTableReference table{QStringLiteral("contacts"), 7, 1699999999, 42};
        const QVariantMap files{
            {QStringLiteral("abc"), QVariantMap{{QStringLiteral("path"), QStringLiteral("/p")},
                                                {QStringLiteral("url"), QStringLiteral("file:///p")}}}};
        {
            SettingsStore s(SettingsStore::DEFAULT_NAME, folder);
            QVERIFY(s.open());
            s.setValue(QStringLiteral("text"), QStringLiteral("<sheet>\u20AC \"q\"</sheet>"));
            // Empty text, an explicit null and a null QString are stored under separate keys
            // because the first must stay a string while the other two must read back as null.
            s.setValue(QStringLiteral("empty"), QStringLiteral(""));
            s.setValue(QStringLiteral("none"), QVariant::fromValue(nullptr));
            s.setValue(QStringLiteral("nullText"), QString());
            s.setValue(QStringLiteral("flag"), false);
            s.setValue(QStringLiteral("number"), 10.25);
            // JSON has no literal for NaN, so this value cannot be saved as a plain number.
            s.setValue(QStringLiteral("nan"), std::nan(""));
            s.setValue(QStringLiteral("integer"), -1);
            s.setValue(QStringLiteral("leads"),
                       SettingsStore::toList(QList<LeadReference>{sampleLead(), withMd5}));
            s.setValue(QStringLiteral("tables"), SettingsStore::toList(QList<DBTableReference>{table}));
            s.setValue(QStringLiteral("files"), files);
            QVERIFY(s.flush());
        }
        SettingsStore s(SettingsStore::DEFAULT_NAME, folder);
        QVERIFY(s.open());
        QCOMPARE(s.value(QStringLiteral("text")).toString(), QStringLiteral("<sheet>\u20AC \"q\"</sheet>"));
        QCOMPARE(s.value(QStringLiteral("empty")).typeId(), QMetaType::QString);
        // An empty and a null QString compare equal, so only isNull can tell that the difference
        // survived.
        QVERIFY(!s.value(QStringLiteral("empty")).toString().isNull());
        QVERIFY(SettingsStore::isNull(s.value(QStringLiteral("none"))));
        QVERIFY(SettingsStore::isNull(s.value(QStringLiteral("nullText"))));
        // A stored null still counts as a present key, which value() alone would not show.
        QVERIFY(s.contains(QStringLiteral("none")));
        QCOMPARE(s.value(QStringLiteral("flag")).typeId(), QMetaType::Bool);
        QCOMPARE(s.value(QStringLiteral("number")).toDouble(), 10.25);
        QVERIFY(SettingsStore::isNumber(s.value(QStringLiteral("number"))));
        // NaN is not equal to itself, hence isnan in place of a plain comparison.
        QVERIFY(std::isnan(s.value(QStringLiteral("nan")).toDouble()));
        QCOMPARE(s.value(QStringLiteral("integer")).toInt(), -1);
        QVERIFY(SettingsStore::isNumber(s.value(QStringLiteral("integer"))));
        QVERIFY(!SettingsStore::isNumber(s.value(QStringLiteral("text"))));

        const QList<LeadReference> leads =
            SettingsStore::records<LeadReference>(s.value(QStringLiteral("leads")));
        QCOMPARE(leads.size(), 2);
        QCOMPARE(leads.at(0), sampleLead());
        QVERIFY(leads.at(0).md5.isNull());
        QCOMPARE(leads.at(0).previewURL, QStringLiteral(""));
        QVERIFY(!leads.at(0).previewURL.isNull());
        QCOMPARE(leads.at(1), withMd5);
        QCOMPARE(SettingsStore::records<DBTableReference>(s.value(QStringLiteral("tables"))),
                 QList<DBTableReference>{table});
        QCOMPARE(s.value(QStringLiteral("files"))
                     .toMap()
                     .value(QStringLiteral("abc"))
                     .toMap()
                     .value(QStringLiteral("url"))
                     .toString(),
                 QStringLiteral("file:///p"));
    }

    void unreadableStore_isKeptAsideAndNeverOverwritten_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The length is given because the data begins with a zero byte, where a length found by
        // scanning would stop at 0. The 12 bytes are 2 raw bytes, 9 characters of text and the
        // literal's closing zero.
        QTest::newRow("garbage") << QByteArray("\x00\xff not json", 12);
        QTest::newRow("truncated") << QByteArray(
            "{\"format\":\"boothwise-settings\",\"version\":1,\"values\":{\"a\":");
        QTest::newRow("other-json") << QByteArray("{\"hello\":1}");
        // Well-formed JSON with the right format and version can still be refused: a record of an
        // unknown class makes the whole store unreadable.
        QTest::newRow("unknown-class")
            << QByteArray("{\"format\":\"boothwise-settings\",\"version\":1,\"values\":{\"a\":{\"t\":"
                          "\"record\",\"class\":\"Nope\",\"v\":{}}}}");
        QTest::newRow("empty-file") << QByteArray();
        // Integers beyond 64 bits have no value to read back.
        const QByteArray head("{\"format\":\"boothwise-settings\",\"version\":1,\"values\":{\"a\":{\"t\":"
                              "\"integer\",\"v\":");
        // 2^63 is one more than the largest qint64, 9223372036854775807. The three braces close
        // the entry, the values object and the root that head leaves open.
        QTest::newRow("integer-2^63") << head + "9223372036854775808}}}";
        QTest::newRow("integer-above-64-bit") << head + "1e19}}}";
        QTest::newRow("integer-below-64-bit") << head + "-1e19}}}";
        QTest::newRow("integer-huge") << head + "1e300}}}";
        // The first element is fine and only the second is out of range, so one bad value inside a
        // list is enough to reject the store.
        QTest::newRow("integer-in-a-list")
            << QByteArray("{\"format\":\"boothwise-settings\",\"version\":1,\"values\":{\"a\":{\"t\":"
                          "\"list\",\"v\":[{\"t\":\"integer\",\"v\":1},{\"t\":\"integer\",\"v\":-2e40}]}}}");
    }
    void unreadableStore_isKeptAsideAndNeverOverwritten()
    {
        QFETCH(QByteArray, content);
        SettingsStore s(SettingsStore::DEFAULT_NAME, folder);
        TestEnv::writeFile(s.filePath(), content);
        // Clears earlier messages so that the log check below can only match what this open wrote.
        TestEnv::clearLog();
        QVERIFY(!s.open());
        QVERIFY(s.keys().isEmpty());
        const QString aside = s.keptAsidePath();
        QVERIFY(aside.startsWith(s.filePath() + QStringLiteral(".bad-")));
        QFile f(aside);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
        QVERIFY(
            TestEnv::logText().contains(QStringLiteral("SettingsStore: unreadable store kept aside as ")));
        // The app goes on with defaults and writes a new store beside the kept one.
        s.setValue(QStringLiteral("k"), true);
        QVERIFY(s.flush());
        QFile again(aside);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), content);
    }

    // The ends of the 64-bit range that a double holds exactly still read.
    void integerAtTheEndsOfTheRange_reads_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("lowest") << QByteArray("-9223372036854775808") << std::numeric_limits<qint64>::min();
        // Doubles just below 2^63 are 1024 apart, so 9223372036854775808 - 1024 =
        // 9223372036854774784 is the largest one that still fits in a qint64.
        QTest::newRow("highest-exact-double")
            << QByteArray("9223372036854774784") << qint64(9223372036854774784LL);
        QTest::newRow("zero") << QByteArray("0") << qint64(0);
        // The fraction is dropped towards zero: -2.5 gives -2, where rounding down would give -3.
        QTest::newRow("fraction-cut") << QByteArray("-2.5") << qint64(-2);
    }
    void integerAtTheEndsOfTheRange_reads()
    {
        QFETCH(QByteArray, number);
        SettingsStore s(SettingsStore::DEFAULT_NAME, folder);
        TestEnv::writeFile(s.filePath(),
                           "{\"format\":\"boothwise-settings\",\"version\":1,\"values\":{\"a\":{\"t\":"
                           "\"integer\",\"v\":" +
                               number + "}}}");
        QVERIFY(s.open());
        // The type is checked apart from the number, since toLongLong would also convert a double
        // or a string.
        QCOMPARE(s.value(QStringLiteral("a")).typeId(), QMetaType::LongLong);
        QTEST(s.value(QStringLiteral("a")).toLongLong(), "expected");
    }

    void fullDisk_flushFailsAndOldStoreStays()
    {
        {
            SettingsStore s(SettingsStore::DEFAULT_NAME, folder);
            s.open();
            s.setValue(QStringLiteral("leadCounter"), 5);
            QVERIFY(s.flush());
        }
        SettingsStore s(SettingsStore::DEFAULT_NAME, folder);
        QVERIFY(s.open());
        s.setValue(QStringLiteral("leadCounter"), 6);
        // A thousand characters make the new content far longer than the 64 bytes allowed below,
        // so the write is sure to break off partway.
        s.setValue(QStringLiteral("padding"), QString(1000, u'x'));
        AtomicFile::setFailAfterBytesForTests(64);
        TestEnv::clearLog();
        QVERIFY(!s.flush());
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("SettingsStore: flush failed: No space left on device")));
        AtomicFile::setFailAfterBytesForTests(-1);

        // A fresh object is needed because s still holds 6 and the padding in memory; the file
        // must still give the 5 from the first flush.
        SettingsStore reread(SettingsStore::DEFAULT_NAME, folder);
        QVERIFY(reread.open());
        QCOMPARE(reread.value(QStringLiteral("leadCounter")).toInt(), 5);
        QVERIFY(!reread.contains(QStringLiteral("padding")));
        // No temporary file is left beside the store.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
