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

    static SettingsStore groupedStore(const QString &folder)
    {
        SettingsStore s(SettingsStore::DEFAULT_NAME, folder);
        s.setGroup(QStringLiteral("config"), {QStringLiteral("sheets"), QStringLiteral("debug")});
        s.setGroup(QStringLiteral("login"), {QStringLiteral("user")});
        return s;
    }
    QString groupFile(const QString &group) const
    {
        return folder + QStringLiteral("/boothwise109.") + group + QStringLiteral(".json");
    }
    // A store file exactly as the single-file layout wrote it.
    static QByteArray singleFileStore()
    {
        QFile f(TestEnv::fixture(QStringLiteral("store-single-file.json")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void checkSingleFileValues(const SettingsStore &s)
    {
        QCOMPARE(s.value(QStringLiteral("debug")).toBool(), true);
        QCOMPARE(s.value(QStringLiteral("leadCounter")).toInt(), 7);
        QCOMPARE(s.value(QStringLiteral("user")).toString(), QStringLiteral("anna"));
        QCOMPARE(s.value(QStringLiteral("sheets")).toString(),
                 QStringLiteral("<sheet>\n  <sheetName>A \"1\"</sheetName>\n</sheet>\n"));
        const QList<LeadReference> leads =
            SettingsStore::records<LeadReference>(s.value(QStringLiteral("leads")));
        QCOMPARE(leads.size(), 1);
        QCOMPARE(leads.first(), sampleLead());
        QVERIFY(leads.first().md5.isNull());
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        StorageController::registerRecordTypes();
        folder = TestEnv::home() + QStringLiteral("/store");
    }
    void cleanup()
    {
        AtomicFile::setFailAfterBytesForTests(-1);
        QDir(folder).removeRecursively();
    }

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
        TestEnv::writeFile(folder + QStringLiteral("/other.txt"), "keep");
        QVERIFY(s.open());
        QVERIFY(!QFile::exists(leftover));
        QVERIFY(QFile::exists(folder + QStringLiteral("/other.txt")));
    }

    void roundTrip_keepsEveryTypeAndRecord()
    {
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
            s.setValue(QStringLiteral("empty"), QStringLiteral(""));
            s.setValue(QStringLiteral("none"), QVariant::fromValue(nullptr));
            s.setValue(QStringLiteral("nullText"), QString());
            s.setValue(QStringLiteral("flag"), false);
            s.setValue(QStringLiteral("number"), 10.25);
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
        QVERIFY(!s.value(QStringLiteral("empty")).toString().isNull());
        QVERIFY(SettingsStore::isNull(s.value(QStringLiteral("none"))));
        QVERIFY(SettingsStore::isNull(s.value(QStringLiteral("nullText"))));
        QVERIFY(s.contains(QStringLiteral("none")));
        QCOMPARE(s.value(QStringLiteral("flag")).typeId(), QMetaType::Bool);
        QCOMPARE(s.value(QStringLiteral("number")).toDouble(), 10.25);
        QVERIFY(SettingsStore::isNumber(s.value(QStringLiteral("number"))));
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
        QTest::newRow("garbage") << QByteArray("\x00\xff not json", 12);
        QTest::newRow("truncated") << QByteArray(
            "{\"format\":\"boothwise-settings\",\"version\":1,\"values\":{\"a\":");
        QTest::newRow("other-json") << QByteArray("{\"hello\":1}");
        QTest::newRow("unknown-class")
            << QByteArray("{\"format\":\"boothwise-settings\",\"version\":1,\"values\":{\"a\":{\"t\":"
                          "\"record\",\"class\":\"Nope\",\"v\":{}}}}");
        QTest::newRow("empty-file") << QByteArray();
        // Integers beyond 64 bits have no value to read back.
        const QByteArray head("{\"format\":\"boothwise-settings\",\"version\":1,\"values\":{\"a\":{\"t\":"
                              "\"integer\",\"v\":");
        QTest::newRow("integer-2^63") << head + "9223372036854775808}}}";
        QTest::newRow("integer-above-64-bit") << head + "1e19}}}";
        QTest::newRow("integer-below-64-bit") << head + "-1e19}}}";
        QTest::newRow("integer-huge") << head + "1e300}}}";
        QTest::newRow("integer-in-a-list")
            << QByteArray("{\"format\":\"boothwise-settings\",\"version\":1,\"values\":{\"a\":{\"t\":"
                          "\"list\",\"v\":[{\"t\":\"integer\",\"v\":1},{\"t\":\"integer\",\"v\":-2e40}]}}}");
    }
    void unreadableStore_isKeptAsideAndNeverOverwritten()
    {
        QFETCH(QByteArray, content);
        SettingsStore s(SettingsStore::DEFAULT_NAME, folder);
        TestEnv::writeFile(s.filePath(), content);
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
        QTest::newRow("highest-exact-double")
            << QByteArray("9223372036854774784") << qint64(9223372036854774784LL);
        QTest::newRow("zero") << QByteArray("0") << qint64(0);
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
        s.setValue(QStringLiteral("padding"), QString(1000, u'x'));
        AtomicFile::setFailAfterBytesForTests(64);
        TestEnv::clearLog();
        QVERIFY(!s.flush());
        QVERIFY(TestEnv::logText().contains(
            QStringLiteral("SettingsStore: flush failed: No space left on device")));
        AtomicFile::setFailAfterBytesForTests(-1);

        SettingsStore reread(SettingsStore::DEFAULT_NAME, folder);
        QVERIFY(reread.open());
        QCOMPARE(reread.value(QStringLiteral("leadCounter")).toInt(), 5);
        QVERIFY(!reread.contains(QStringLiteral("padding")));
        // No temporary file is left beside the store.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // ---- one file per group

    void singleFileStore_isSpreadOverGroupFilesAndReadsTheSame()
    {
        QVERIFY(!singleFileStore().isEmpty());
        TestEnv::writeFile(folder + QStringLiteral("/boothwise109.json"), singleFileStore());
        {
            SettingsStore s = groupedStore(folder);
            QVERIFY(s.open());
            checkSingleFileValues(s);
        }
        // The keys now live in their groups' files, and the main file says so.
        QVERIFY(TestEnv::readFile(groupFile(QStringLiteral("config"))).contains(QStringLiteral("sheetName")));
        QVERIFY(TestEnv::readFile(groupFile(QStringLiteral("login"))).contains(QStringLiteral("anna")));
        const QString main = TestEnv::readFile(folder + QStringLiteral("/boothwise109.json"));
        QVERIFY(main.contains(QStringLiteral("\"groups\"")));
        QVERIFY(!main.contains(QStringLiteral("sheetName")));
        QVERIFY(main.contains(QStringLiteral("1700000000000")));
        SettingsStore again = groupedStore(folder);
        QVERIFY(again.open());
        checkSingleFileValues(again);
    }

    // A change of layout that a crash or a full disk cut short is done again from the single file.
    void unfinishedSpread_readsTheSingleFileAgain()
    {
        TestEnv::writeFile(folder + QStringLiteral("/boothwise109.json"), singleFileStore());
        TestEnv::writeFile(groupFile(QStringLiteral("login")),
                           "{\"format\":\"boothwise-settings\",\"version\":1,\"group\":\"login\",\"values\":"
                           "{\"user\":{\"t\":\"text\",\"v\":\"stale\"}}}");
        AtomicFile::setFailAfterBytesForTests(0);
        {
            SettingsStore s = groupedStore(folder);
            QVERIFY(!s.open());
            checkSingleFileValues(s);
        }
        AtomicFile::setFailAfterBytesForTests(-1);
        QCOMPARE(TestEnv::readFile(folder + QStringLiteral("/boothwise109.json")),
                 QString::fromUtf8(singleFileStore()));
        SettingsStore s = groupedStore(folder);
        QVERIFY(s.open());
        checkSingleFileValues(s);
    }

    void saveOfOneGroup_leavesTheOtherFilesAlone_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("writtenGroup");
        QTest::newRow("status key") << QStringLiteral("leadCounter") << QVariant(8) << QString();
        QTest::newRow("login key") << QStringLiteral("user") << QVariant(QStringLiteral("bob"))
                                   << QStringLiteral("login");
        QTest::newRow("same value again") << QStringLiteral("debug") << QVariant(true) << QStringLiteral("-");
        QTest::newRow("null after empty text")
            << QStringLiteral("user") << QVariant(QString()) << QStringLiteral("login");
    }
    void saveOfOneGroup_leavesTheOtherFilesAlone()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QString, writtenGroup);
        const QByteArray untouched("untouched");
        SettingsStore s = groupedStore(folder);
        QVERIFY(s.open());
        s.setValue(QStringLiteral("debug"), true);
        s.setValue(QStringLiteral("user"), QStringLiteral(""));
        s.setValue(QStringLiteral("leadCounter"), 7);
        QVERIFY(s.flush());
        const QMap<QString, QString> files{{QString(), folder + QStringLiteral("/boothwise109.json")},
                                           {QStringLiteral("config"), groupFile(QStringLiteral("config"))},
                                           {QStringLiteral("login"), groupFile(QStringLiteral("login"))}};
        for (const QString &path : files)
            TestEnv::writeFile(path, untouched);
        s.setValue(key, value);
        QVERIFY(s.flush());
        for (auto it = files.begin(); it != files.end(); ++it) {
            const bool written = TestEnv::readFile(it.value()) != QString::fromUtf8(untouched);
            QVERIFY2(written == (it.key() == writtenGroup), qPrintable(it.key()));
        }
    }

    // A list is encoded from the elements that stayed the same and those that changed; the file must read
    // exactly as a fresh encoding of the new list.
    void changedList_isStoredLikeAFreshEncoding_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("one replaced") << 0;
        QTest::newRow("one inserted at the front") << 1;
        QTest::newRow("one removed in the middle") << 2;
        QTest::newRow("one appended") << 3;
        QTest::newRow("empty text becomes null in a record") << 4;
        QTest::newRow("two neighbours swapped") << 5;
        QTest::newRow("all removed") << 6;
    }
    void changedList_isStoredLikeAFreshEncoding()
    {
        QFETCH(int, change);
        QList<LeadReference> refs;
        for (int i = 0; i < 6; ++i) {
            LeadReference r = sampleLead();
            r.id = QString::number(i);
            r.md5 = i % 2 ? QStringLiteral("") : QString();
            refs.append(r);
        }
        SettingsStore s(SettingsStore::DEFAULT_NAME, folder);
        QVERIFY(s.open());
        s.setValue(QStringLiteral("leads"), SettingsStore::toList(refs));
        QVERIFY(s.flush());
        LeadReference extra = sampleLead();
        extra.id = QStringLiteral("new");
        switch (change) {
        case 0:
            refs[2].status = QStringLiteral("verified");
            break;
        case 1:
            refs.prepend(extra);
            break;
        case 2:
            refs.removeAt(3);
            break;
        case 3:
            refs.append(extra);
            break;
        case 4:
            refs[1].md5 = QString();
            break;
        case 5:
            refs.swapItemsAt(1, 2);
            break;
        default:
            refs.clear();
        }
        s.setValue(QStringLiteral("leads"), SettingsStore::toList(refs));
        QVERIFY(s.flush());
        const QString cached = TestEnv::readFile(s.filePath());

        const QString freshFolder = folder + QStringLiteral("/fresh");
        SettingsStore fresh(SettingsStore::DEFAULT_NAME, freshFolder);
        QVERIFY(fresh.open());
        fresh.setValue(QStringLiteral("leads"), SettingsStore::toList(refs));
        QVERIFY(fresh.flush());
        QCOMPARE(cached, TestEnv::readFile(fresh.filePath()));

        SettingsStore reread(SettingsStore::DEFAULT_NAME, folder);
        QVERIFY(reread.open());
        const QList<LeadReference> back =
            SettingsStore::records<LeadReference>(reread.value(QStringLiteral("leads")));
        QCOMPARE(back, refs);
        for (qsizetype i = 0; i < refs.size(); ++i)
            QCOMPARE(back.at(i).md5.isNull(), refs.at(i).md5.isNull());
    }

    // A group that could not be written stays to be written: the next flush after space returns stores it.
    void fullDiskInOneGroup_isWrittenByTheNextFlush()
    {
        {
            SettingsStore s = groupedStore(folder);
            QVERIFY(s.open());
            s.setValue(QStringLiteral("user"), QStringLiteral("anna"));
            QVERIFY(s.flush());
            s.setValue(QStringLiteral("user"), QStringLiteral("bob"));
            AtomicFile::setFailAfterBytesForTests(8);
            QVERIFY(!s.flush());
            AtomicFile::setFailAfterBytesForTests(-1);
            SettingsStore meanwhile = groupedStore(folder);
            QVERIFY(meanwhile.open());
            QCOMPARE(meanwhile.value(QStringLiteral("user")).toString(), QStringLiteral("anna"));
            s.setValue(QStringLiteral("leadCounter"), 1);
            QVERIFY(s.flush());
        }
        SettingsStore s = groupedStore(folder);
        QVERIFY(s.open());
        QCOMPARE(s.value(QStringLiteral("user")).toString(), QStringLiteral("bob"));
        QCOMPARE(s.value(QStringLiteral("leadCounter")).toInt(), 1);
    }

    // Texts with every character that needs escaping, written by the fast encoder, read back unchanged.
    void escapedTexts_roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("quotes and backslashes") << QStringLiteral("a\"b\\c\\\"");
        QTest::newRow("control characters") << QString::fromUtf8("\x01\x1f\b\f\n\r\tend");
        QTest::newRow("non-ascii") << QStringLiteral("\u00e4\u20ac\U0001F600");
        QTest::newRow("xml with attributes") << QStringLiteral("<a b=\"1\" c='2'>&amp;</a>");
    }
    void escapedTexts_roundTrip()
    {
        QFETCH(QString, text);
        {
            SettingsStore s(SettingsStore::DEFAULT_NAME, folder);
            QVERIFY(s.open());
            s.setValue(QStringLiteral("text"), text);
            QVERIFY(s.flush());
        }
        SettingsStore s(SettingsStore::DEFAULT_NAME, folder);
        QVERIFY(s.open());
        QCOMPARE(s.value(QStringLiteral("text")).toString(), text);
    }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
