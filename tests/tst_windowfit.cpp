// The demo's window fit: which zoom a desktop screen gets for the tablet and the phone stage, and that the
// window it gives fits the screen with its margin and keeps the stage's shape.
#include "WindowFit.h"

#include <QTest>

namespace {
const QSize TABLET(2048, 1536);
const QSize PHONE(1242, 2688);
} // namespace

class TestWindowFit : public QObject
{
    Q_OBJECT
private slots:
    void fitsTheScreen_data();
    void fitsTheScreen();
    void noScreen_keepsTheStage();
};

void TestWindowFit::fitsTheScreen_data()
{
    QTest::addColumn<QSize>("screen"); // physical pixels
    QTest::addColumn<int>("scale");    // the desktop's own scale factor
    QTest::addColumn<QSize>("stage");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QSize>("window"); // in the screen's logical pixels

    // Tablet 2048x1536: the height decides on every landscape screen.
    QTest::newRow("1366x768 tablet") << QSize(1366, 768) << 1 << TABLET << 0.43 << QSize(881, 660);
    QTest::newRow("1366x768@2 tablet") << QSize(1366, 768) << 2 << TABLET << 0.20 << QSize(410, 307);
    QTest::newRow("1920x1080 tablet") << QSize(1920, 1080) << 1 << TABLET << 0.62 << QSize(1270, 952);
    QTest::newRow("1920x1080@2 tablet") << QSize(1920, 1080) << 2 << TABLET << 0.30 << QSize(614, 461);
    QTest::newRow("2560x1440 tablet") << QSize(2560, 1440) << 1 << TABLET << 0.84 << QSize(1720, 1290);
    QTest::newRow("2560x1440@2 tablet") << QSize(2560, 1440) << 2 << TABLET << 0.41 << QSize(840, 630);
    // Room for more than the stage: it opens at its own size, never blown up.
    QTest::newRow("3840x2160 tablet") << QSize(3840, 2160) << 1 << TABLET << 1.0 << QSize(2048, 1536);
    QTest::newRow("3840x2160@2 tablet") << QSize(3840, 2160) << 2 << TABLET << 0.62 << QSize(1270, 952);

    // Phone 1242x2688 in portrait.
    QTest::newRow("1366x768 phone") << QSize(1366, 768) << 1 << PHONE << 0.25 << QSize(311, 672);
    QTest::newRow("1366x768@2 phone") << QSize(1366, 768) << 2 << PHONE << 0.11 << QSize(137, 296);
    QTest::newRow("1920x1080 phone") << QSize(1920, 1080) << 1 << PHONE << 0.35 << QSize(435, 941);
    QTest::newRow("1920x1080@2 phone") << QSize(1920, 1080) << 2 << PHONE << 0.17 << QSize(211, 457);
    QTest::newRow("2560x1440 phone") << QSize(2560, 1440) << 1 << PHONE << 0.48 << QSize(596, 1290);
    QTest::newRow("2560x1440@2 phone") << QSize(2560, 1440) << 2 << PHONE << 0.23 << QSize(286, 618);
    QTest::newRow("3840x2160 phone") << QSize(3840, 2160) << 1 << PHONE << 0.72 << QSize(894, 1935);
    QTest::newRow("3840x2160@2 phone") << QSize(3840, 2160) << 2 << PHONE << 0.35 << QSize(435, 941);
}

void TestWindowFit::fitsTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(int, scale);
    QFETCH(QSize, stage);
    QFETCH(double, zoom);
    QFETCH(QSize, window);

    const QSize available = screen / scale;
    const WindowFit::Fit fit = WindowFit::fitStage(stage, available);
    QCOMPARE(fit.zoom, zoom);
    QCOMPARE(fit.window, window);

    // Whatever the numbers: the window and its title bar stay inside the margin, it has the stage's shape up
    // to rounding, and one step more would no longer fit (unless it already shows the stage at 1).
    const double roomW = available.width() * (1 - 2 * WindowFit::MARGIN);
    const double roomH = available.height() * (1 - 2 * WindowFit::MARGIN) - WindowFit::DECORATION;
    QVERIFY(fit.window.width() <= roomW + 0.5);
    QVERIFY(fit.window.height() <= roomH + 0.5);
    QVERIFY(qAbs(double(fit.window.width()) / fit.window.height() - double(stage.width()) / stage.height()) <
            0.01);
    if (fit.zoom < WindowFit::MAX_ZOOM) {
        const double next = fit.zoom + WindowFit::STEP;
        QVERIFY(stage.width() * next > roomW || stage.height() * next > roomH);
    }
    // In physical pixels the window is smaller than the screen.
    QVERIFY(fit.window.width() * scale < screen.width());
    QVERIFY(fit.window.height() * scale < screen.height());
}

void TestWindowFit::noScreen_keepsTheStage()
{
    const WindowFit::Fit fit = WindowFit::fitStage(TABLET, QSize());
    QCOMPARE(fit.zoom, 1.0);
    QCOMPARE(fit.window, TABLET);
}

QTEST_APPLESS_MAIN(TestWindowFit)
#include "tst_windowfit.moc"
