#include "support/TestEnv.h"
#include "utils/FileNames.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestImageFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestEnv::isolate(); }

    // Many names within one millisecond: each is new and larger than the one before.
    void imageNames_uniqueAndGrowingWithinOneMillisecond()
    {
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        qint64 last = 0;
        const QRegularExpression shape(QStringLiteral("^[0-9]+\\.jpg$"));
        for (int i = 0; i < 2000; ++i) {
            const QString name = FileNames::nextImageFileName();
            QVERIFY2(shape.match(name).hasMatch(), qPrintable(name));
            const qint64 ms = name.chopped(4).toLongLong();
            QVERIFY2(ms > last, qPrintable(name));
            last = ms;
        }
        // Still the clock's time, give or take the names handed out ahead of it.
        const qint64 first = FileNames::nextImageFileName().chopped(4).toLongLong();
        QVERIFY(first >= before);
        QVERIFY(first <= QDateTime::currentMSecsSinceEpoch() + 2001);
    }

    // A name that the folder holds already (left by an earlier run with a clock set ahead) is passed over.
    void imageNames_passOverNamesInFolder()
    {
        QTemporaryDir dir;
        const qint64 next = FileNames::nextImageFileName().chopped(4).toLongLong() + 1;
        for (qint64 ms = next; ms < next + 5; ++ms)
            TestEnv::writeFile(QDir(dir.path()).filePath(QString::number(ms) + QStringLiteral(".jpg")), "x");
        const QString name = FileNames::nextImageFileName(dir.path());
        QVERIFY2(name.chopped(4).toLongLong() >= next + 5, qPrintable(name));
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath(name)));
    }
};

QTEST_MAIN(TestImageFiles)
#include "tst_imagefiles.moc"
