#include "platform/BoothwiseApplication.h"
#include "platform/Runtime.h"
#include "support/TestEnv.h"

#include <QTest>
#include <stdexcept>

namespace {
// Throws from its event handler, as a faulty screen would.
class Thrower : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("boom in handler");
        if (e->type() == QEvent::User + 1)
            throw 42;
        return QObject::event(e);
    }
};
} // namespace

class TestDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnv::isolate(); }

    void classify_byInchesAndTallPhoneStages_data()
    {
        QTest::addColumn<QSize>("stage");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("ipad") << QSize(2048, 1536) << QSize(2048, 1536) << 264.0 << false << false << false;
        QTest::newRow("small-phone") << QSize(750, 1334) << QSize(750, 1334) << 326.0 << true << false
                                     << false;
        QTest::newRow("exactly-5.6") << QSize(1344, 2688) << QSize(1344, 2688) << 480.0 << false << false
                                     << false;
        QTest::newRow("just-below-5.6")
            << QSize(1344, 2687) << QSize(1344, 2687) << 480.0 << true << false << false;
        QTest::newRow("tall-portrait")
            << QSize(1242, 2688) << QSize(1242, 2688) << 100.0 << true << true << false;
        QTest::newRow("tall-landscape")
            << QSize(2688, 1242) << QSize(2688, 1242) << 100.0 << true << false << true;
        QTest::newRow("x-portrait") << QSize(1125, 2436) << QSize(1125, 2436) << 458.0 << true << true
                                    << false;
        QTest::newRow("xr-landscape")
            << QSize(1624, 750) << QSize(1624, 750) << 326.0 << true << false << true;
        QTest::newRow("dpi-0-tablet") << QSize(800, 600) << QSize(800, 600) << 0.0 << false << false << false;
        QTest::newRow("dpi-0-tall-phone")
            << QSize(750, 1624) << QSize(750, 1624) << 0.0 << true << true << false;
        QTest::newRow("dpi-nan") << QSize(800, 600) << QSize(800, 600) << qQNaN() << false << false << false;
    }
    void classify_byInchesAndTallPhoneStages()
    {
        QFETCH(QSize, stage);
        QFETCH(QSize, screen);
        QFETCH(double, dpi);
        QFETCH(bool, phone);
        QFETCH(bool, portrait);
        QFETCH(bool, landscape);
        const Runtime::DeviceClass d = Runtime::classifyDevice(stage, screen, dpi);
        QCOMPARE(d.isPhone, phone);
        QCOMPARE(d.isPhoneXPortrait, portrait);
        QCOMPARE(d.isPhoneXLandscape, landscape);
        QCOMPARE(d.densityUnknown, !(dpi > 0));
    }

    void checkDeviceLine_writesFlagsAndSize()
    {
        const QSize stage(2688, 1242);
        const auto d = Runtime::classifyDevice(stage, stage, 458);
        QCOMPARE(Runtime::checkDeviceLogLine(d, 458, stage),
                 QStringLiteral("Main: checkDevice: screenDPI:458 isPhone:true isPhoneXPortrait:false "
                                "isPhoneXLandscape:true width:2688 height:1242"));
    }

    void parseArguments_readsStageAndDpi()
    {
        const auto a = Runtime::parseArguments({QStringLiteral("app"), QStringLiteral("--stage"),
                                                QStringLiteral("1242x2688"), QStringLiteral("--dpi=458")});
        QCOMPARE(a.stage, std::optional<QSize>(QSize(1242, 2688)));
        QCOMPARE(a.dpi, std::optional<double>(458));
        QVERIFY(a.errors.isEmpty());
        const auto bad = Runtime::parseArguments({QStringLiteral("--stage=12x"), QStringLiteral("--dpi"),
                                                  QStringLiteral("0"), QStringLiteral("--dpi")});
        QVERIFY(!bad.stage && !bad.dpi);
        QCOMPARE(bad.errors.size(), 3);
    }

    void overrides_driveTheDeviceClass()
    {
        Runtime &r = Runtime::getInstance();
        r.applyArguments(
            Runtime::parseArguments({QStringLiteral("--stage=1242x2688"), QStringLiteral("--dpi=458")}));
        QCOMPARE(r.stageSize(), QSize(1242, 2688));
        QCOMPARE(r.screenDpi(), 458.0);
        QVERIFY(r.deviceClass().isPhoneXPortrait);
        r.setStageSize(QSize(2048, 1536));
        r.setScreenDpi(264);
        QVERIFY(!r.deviceClass().isPhone);
        r.clearOverrides();
    }

    void uncaughtException_isLoggedAndAppGoesOn()
    {
        TestEnv::clearLog();
        Thrower t;
        QEvent e(QEvent::User);
        QCOMPARE(QCoreApplication::sendEvent(&t, &e), false);
        QEvent unknown(QEvent::Type(QEvent::User + 1));
        QCoreApplication::sendEvent(&t, &unknown);
        const QString log = TestEnv::logText();
        QVERIFY2(log.contains(QStringLiteral("\tuncaughtErrorHandler: boom in handler\n")), qPrintable(log));
        QCOMPARE(log.count(QStringLiteral("\tuncaughtErrorHandler: ")), 3);
        QVERIFY(log.contains(QStringLiteral("\tuncaughtErrorHandler: unknown exception\n")));
        // Events are still delivered afterwards.
        QEvent other(QEvent::Type(QEvent::User + 2));
        QCoreApplication::sendEvent(&t, &other);
    }

    void fileAccess_answersAsynchronously()
    {
        bool answered = false;
        bool granted = false;
        Runtime::getInstance().requestFileAccess([&](bool g) {
            answered = true;
            granted = g;
        });
        QVERIFY(!answered);
        QTRY_VERIFY(answered);
        QVERIFY(granted);
    }
};

int main(int argc, char **argv)
{
    BoothwiseApplication app(argc, argv);
    TestDevice t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_device.moc"
