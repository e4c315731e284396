/*
 * Checks the conversion between date-times and W3C date text in both directions, and the state of
 * a stop watch before and after its start. Writing gives UTC in whole seconds with the fixed zone
 * "-00:00"; reading takes several zones and fraction lengths and gives UTC with milliseconds. A
 * failed read gives an invalid date-time and an error text that quotes the input, while a
 * successful one leaves the error empty. The two table-driven tests hold the accepted and the
 * refused texts, so a new form of input needs just a row in one of them.
 */
#include "utils/DateUtil.h"
#include "utils/StopWatch.h"

#include <QTest>

class TestDateUtil : public QObject
{
    Q_OBJECT
private slots:
    void toW3CDTF_writesUtcWithFixedZone()
    {
        // The 999 milliseconds are cut off, not rounded up: the text ends in :05, not :06.
        const QDateTime d(QDate(2025, 2, 3), QTime(9, 7, 5, 999), Qt::UTC);
        QCOMPARE(DateUtil::toW3CDTF(d), QStringLiteral("2025-02-03T09:07:05-00:00"));
        // A local time is written in UTC.
        const QDateTime plusTwo(QDate(2025, 1, 1), QTime(1, 0, 0), Qt::OffsetFromUTC, 7200);
        // 01:00 at two hours ahead of UTC is 23:00 on the day before, which here also changes the
        // month and the year.
        QCOMPARE(DateUtil::toW3CDTF(plusTwo), QStringLiteral("2024-12-31T23:00:00-00:00"));
        // The year has no leading zeros.
        QCOMPARE(DateUtil::toW3CDTF(QDateTime(QDate(987, 6, 5), QTime(4, 3, 2), Qt::UTC)),
                 QStringLiteral("987-06-05T04:03:02-00:00"));
    }

    void parse_readsBackWhatWasWritten()
    {
        // The moment is taken in whole seconds because the written text has no fraction. With
        // milliseconds the value read back would differ from the original.
        const QDateTime d = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
        QString error;
        QCOMPARE(DateUtil::parseW3CDTF(DateUtil::toW3CDTF(d), &error), d);
        QVERIFY(error.isEmpty());
    }

    void parse_acceptsZonesAndFractions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDate day(2025, 2, 3);
        QTest::newRow("zulu-fraction")
            << QStringLiteral("2025-02-03T09:07:05.25Z") << QDateTime(day, QTime(9, 7, 5, 250), Qt::UTC);
        // The digits are a decimal fraction, not a count of milliseconds: .5 is 500 ms, as .25 is
        // 250 ms.
        QTest::newRow("fraction-5") << QStringLiteral("2025-02-03T09:07:05.5Z")
                                    << QDateTime(day, QTime(9, 7, 5, 500), Qt::UTC);
        // Digits after the third are dropped without rounding; .123789 gives 123 ms, where
        // rounding would give 124.
        QTest::newRow("fraction-long")
            << QStringLiteral("2025-02-03T09:07:05.123789Z") << QDateTime(day, QTime(9, 7, 5, 123), Qt::UTC);
        // Thirteen digits must neither fail nor overflow; the result is the same 123 ms.
        QTest::newRow("fraction-beyond-nanoseconds") << QStringLiteral("2025-02-03T09:07:05.1234567890123Z")
                                                     << QDateTime(day, QTime(9, 7, 5, 123), Qt::UTC);
        QTest::newRow("no-seconds") << QStringLiteral("2025-02-03T09:07Z")
                                    << QDateTime(day, QTime(9, 7, 0), Qt::UTC);
        // An offset is subtracted to reach UTC: 09:07:05 at +02:00 is 07:07:05, and at -05:00 it
        // is 14:07:05.
        QTest::newRow("plus-two") << QStringLiteral("2025-02-03T09:07:05+02:00")
                                  << QDateTime(day, QTime(7, 7, 5), Qt::UTC);
        QTest::newRow("minus-five") << QStringLiteral("2025-02-03T09:07:05-05:00")
                                    << QDateTime(day, QTime(14, 7, 5), Qt::UTC);
        QTest::newRow("utc-minus-zero")
            << QStringLiteral("2025-02-03T09:07:05-00:00") << QDateTime(day, QTime(9, 7, 5), Qt::UTC);
        QTest::newRow("leap-day") << QStringLiteral("2024-02-29T00:00:00Z")
                                  << QDateTime(QDate(2024, 2, 29), QTime(0, 0), Qt::UTC);
    }
    void parse_acceptsZonesAndFractions()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        QString error;
        const QDateTime got = DateUtil::parseW3CDTF(text, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(got, expected);
    }

    void parse_failsInsteadOfRollingOver_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("no-T") << QStringLiteral("2025-02-03");
        QTest::newRow("no-zone") << QStringLiteral("2025-02-03T09:07:05");
        QTest::newRow("month-13") << QStringLiteral("2025-13-03T09:07:05Z");
        // A lenient reader could turn 30 February into 2 March. Here a day outside its month is an
        // error.
        QTest::newRow("feb-30") << QStringLiteral("2025-02-30T09:07:05Z");
        QTest::newRow("feb-29-non-leap") << QStringLiteral("2025-02-29T09:07:05Z");
        // ISO 8601 has used hour 24 for the end of a day and second 60 for a leap second; both are
        // refused here.
        QTest::newRow("hour-24") << QStringLiteral("2025-02-03T24:00:00Z");
        QTest::newRow("minute-60") << QStringLiteral("2025-02-03T09:60:00Z");
        QTest::newRow("second-60") << QStringLiteral("2025-02-03T09:07:60Z");
        QTest::newRow("day-0") << QStringLiteral("2025-02-00T09:07:05Z");
        QTest::newRow("letters") << QStringLiteral("2025-0a-03T09:07:05Z");
        QTest::newRow("hours-only") << QStringLiteral("2025-02-03T09Z");
        QTest::newRow("bad-offset") << QStringLiteral("2025-02-03T09:07:05+25:00");
        // A calendar date, but beyond any moment the date-time type holds.
        QTest::newRow("year-beyond-range") << QStringLiteral("300000000-01-01T00:00:00Z");
        QTest::newRow("year-largest-read") << QStringLiteral("999999999-12-31T23:59:59Z");
        // The offset has to be applied to reach UTC, so this row checks that shifting a moment out
        // of range does not yield a valid one.
        QTest::newRow("year-beyond-range-with-offset") << QStringLiteral("300000000-06-15T12:00:00-05:00");
    }
    void parse_failsInsteadOfRollingOver()
    {
        QFETCH(QString, text);
        QString error;
        const QDateTime got = DateUtil::parseW3CDTF(text, &error);
        QVERIFY(!got.isValid());
        // The input appears unchanged between the brackets, so the empty row expects "[]".
        QCOMPARE(error,
                 QStringLiteral("Unable to parse the string [") + text +
                     QStringLiteral(
                         "] into a date. The internal error was: This date does not conform to W3CDTF."));
    }

    void stopWatch_isZeroBeforeStart()
    {
        StopWatch w;
        QCOMPARE(w.elapsed(), 0);
        QVERIFY(!w.isStarted());
        w.start();
        QVERIFY(w.isStarted());
        // Zero is allowed because the clock may not have moved on since start().
        QVERIFY(w.elapsed() >= 0);
    }
};

// Nothing here needs a window, so the test runs on a core application without a display.
QTEST_GUILESS_MAIN(TestDateUtil)
#include "tst_dateutil.moc"
