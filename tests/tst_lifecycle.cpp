// The running application between deactivate and activate: the engine stands still (no tween, delayed
// call, spinner, input or drawing), the status is saved, network transfers go on and their results are
// handled after activate; everything goes on from where it stood.
#include "Main.h"
#include "Quintaro_Boothwise_v2.h"
#include "components/LoadingAnimation.h"
#include "components/popups/ServicePopup.h"
#include "controller/StorageController.h"
#include "kit/Kit.h"
#include "kit/ScreenNavigator.h"
#include "kit/Tween.h"
#include "platform/BoothwiseApplication.h"
#include "platform/EmbeddedResources.h"
#include "platform/Http.h"
#include "platform/HttpRequest.h"
#include "platform/MemoryProtectedStorage.h"
#include "platform/Runtime.h"
#include "support/FakeNetwork.h"
#include "support/TestEnv.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <memory>

namespace {
// Counts the input and the paint events that reach it.
class Probe : public QWidget
{
public:
    using QWidget::QWidget;
    int presses = 0;
    int paints = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void paintEvent(QPaintEvent *) override { ++paints; }
};

void idle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QTest::qWait(5);
}

int saveStatusLines()
{
    return int(TestEnv::logText().count(QStringLiteral("StorageController: saveStatus end")));
}
} // namespace

class TestLifecycle : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestEnv::isolate();
        initEmbeddedResources();
        StorageController::getInstance().setProtectedStorage(&m_secrets);
        Runtime::getInstance().setStageSize(QSize(1024, 768));
        Runtime::getInstance().setScreenDpi(132);
        m_entry = std::make_unique<Quintaro_Boothwise_v2>();
        m_entry->startEngine();
        QVERIFY(QTest::qWaitForWindowExposed(m_entry->window()));
        QTRY_VERIFY(m_entry->main()->nav->activeScreen());
        Http::getInstance().setManager(&m_network);
    }

    void cleanupTestCase()
    {
        Http::getInstance().setManager(nullptr);
        m_entry.reset();
        Kit::setPaused(false);
    }

    // Whatever a case left: the window shown and the application active again.
    void cleanup()
    {
        QMainWindow *window = m_entry->window();
        if (window->isMinimized() || !window->isVisible())
            window->showNormal();
        Runtime::getInstance().handleApplicationState(Qt::ApplicationActive);
        QTRY_VERIFY(Runtime::getInstance().isActive());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        m_network.handler = nullptr;
    }

    // How the stage stops and runs again, and whether it does: focus going elsewhere is no deactivate.
    void engine_standsStillFromDeactivateToActivate_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("stops");
        QTest::newRow("windowMinimized") << QStringLiteral("minimize") << true;
        QTest::newRow("windowHidden") << QStringLiteral("hide") << true;
        QTest::newRow("applicationHidden") << QStringLiteral("appHidden") << true;
        QTest::newRow("applicationSuspended") << QStringLiteral("appSuspended") << true;
        QTest::newRow("focusElsewhere-goesOn") << QStringLiteral("appInactive") << false;
    }
    void engine_standsStillFromDeactivateToActivate()
    {
        QFETCH(QString, how);
        QFETCH(bool, stops);
        QMainWindow *window = m_entry->window();
        Runtime &runtime = Runtime::getInstance();
        QVERIFY(runtime.isActive());
        QVERIFY(!Kit::isPaused());

        ServicePopup popup;
        popup.showMsg(QStringLiteral("busy"));
        LoadingAnimation *spinner = popup.spinner();
        QVERIFY(spinner);
        QTRY_VERIFY(spinner->isTurning());

        // Drawn on the popup, the topmost thing on the stage, so nothing covers it.
        auto *probe = new Probe(&popup);
        probe->setGeometry(0, 0, 20, 20);
        probe->show();
        probe->raise();
        QTRY_VERIFY(probe->paints > 0);
        // Input goes to a window of its own: the status popup below is modal over the stage.
        Probe input;
        input.setWindowTitle(QStringLiteral("input"));
        input.resize(60, 60);
        input.show();
        QVERIFY(QTest::qWaitForWindowExposed(&input));

        bool called = false;
        Tween::delayedCall(probe, 0.1, [&called] { called = true; });
        QList<double> steps;
        Tween::tween(probe, 0.0, 1.0, 0.2, [&steps](const QVariant &v) { steps << v.toDouble(); });

        // A transfer that is under way when the stage stops.
        bool replyArrived = false;
        bool handled = false;
        m_network.handler = [](const FakeRequest &) { return FakeResponse::ok("answer"); };
        QObject watcher;
        connect(&m_network, &QNetworkAccessManager::finished, &watcher,
                [&replyArrived] { replyArrived = true; });
        HttpRequest *request = HttpRequest::get(QStringLiteral("http://127.0.0.1:9/x"));
        connect(request, &HttpRequest::succeeded, &watcher,
                [&handled](const QByteArray &) { handled = true; });

        const int savesBefore = saveStatusLines();
        if (how == QLatin1String("minimize"))
            window->showMinimized();
        else if (how == QLatin1String("hide"))
            window->hide();
        else if (how == QLatin1String("appHidden"))
            runtime.handleApplicationState(Qt::ApplicationHidden);
        else if (how == QLatin1String("appSuspended"))
            runtime.handleApplicationState(Qt::ApplicationSuspended);
        else
            runtime.handleApplicationState(Qt::ApplicationInactive);
        request->start();

        if (stops) {
            QTRY_VERIFY(!runtime.isActive());
            QVERIFY(Kit::isPaused());
            // Deactivate saved the status.
            QVERIFY(saveStatusLines() > savesBefore);
        }
        QTRY_VERIFY(replyArrived); // the transfer itself went on
        const double angle = spinner->angle();
        const qsizetype stepCount = steps.size();
        const int paints = probe->paints;
        probe->update();
        QTest::mouseClick(&input, Qt::LeftButton);
        idle(350);

        if (stops) {
            QVERIFY(!called);
            QCOMPARE(steps.size(), stepCount);
            QCOMPARE(spinner->angle(), angle);
            QVERIFY(!spinner->isTurning());
            QVERIFY2(!handled, "a result was handled while the stage stood still");
            QCOMPARE(input.presses, 0);
            QCOMPARE(probe->paints, paints);

            if (how == QLatin1String("minimize"))
                window->showNormal();
            else if (how == QLatin1String("hide"))
                window->show();
            else
                runtime.handleApplicationState(Qt::ApplicationActive);
            QTRY_VERIFY(runtime.isActive());
            QVERIFY(!Kit::isPaused());
        } else {
            QVERIFY(runtime.isActive());
            QVERIFY(!Kit::isPaused());
            runtime.handleApplicationState(Qt::ApplicationActive);
        }

        // Everything goes on, from where it stood.
        QTRY_VERIFY(handled);
        QTRY_VERIFY(called);
        QTRY_VERIFY(!steps.isEmpty() && steps.last() == 1.0);
        QTRY_VERIFY(spinner->angle() > angle);
        QVERIFY(spinner->angle() - angle < 2 * M_PI * 10); // turned on, not jumped
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::mouseClick(&input, Qt::LeftButton);
        QTRY_COMPARE(input.presses, stops ? 1 : 2);
        probe->update();
        QTRY_VERIFY(probe->paints > paints);
        popup.remove();
    }

    // The spinner follows the kit's clock whenever it comes on the stage: it never turns while the clock
    // stands and turns on from its angle once it runs, unless it has left the stage meanwhile.
    void spinner_turnsOnlyWhileTheClockRuns_data()
    {
        QTest::addColumn<bool>("shownBeforePause");
        QTest::addColumn<bool>("hiddenWhilePaused");
        QTest::addColumn<bool>("turnsAfter");
        QTest::newRow("shownBeforePause") << true << false << true;
        QTest::newRow("shownWhilePaused") << false << false << true;
        QTest::newRow("takenOffWhilePaused-staysStill") << true << true << false;
    }
    void spinner_turnsOnlyWhileTheClockRuns()
    {
        QFETCH(bool, shownBeforePause);
        QFETCH(bool, hiddenWhilePaused);
        QFETCH(bool, turnsAfter);
        QWidget stage;
        stage.resize(200, 200);
        auto *spinner = new LoadingAnimation(&stage);
        spinner->setOrigin(QPointF(100, 100));
        if (shownBeforePause) {
            stage.show();
            QVERIFY(QTest::qWaitForWindowExposed(&stage));
            QTRY_VERIFY(spinner->angle() > 0);
        }
        Kit::setPaused(true);
        if (!shownBeforePause) {
            stage.show();
            QVERIFY(QTest::qWaitForWindowExposed(&stage));
        }
        QVERIFY(!spinner->isTurning());
        const double stood = spinner->angle();
        idle(100);
        QCOMPARE(spinner->angle(), stood);
        if (hiddenWhilePaused)
            spinner->hide();
        Kit::setPaused(false);
        QCOMPARE(spinner->isTurning(), turnsAfter);
        idle(100);
        QCOMPARE(spinner->angle() > stood, turnsAfter);
    }

private:
    MemoryProtectedStorage m_secrets;
    FakeNetwork m_network;
    std::unique_ptr<Quintaro_Boothwise_v2> m_entry;
};

int main(int argc, char **argv)
{
    BoothwiseApplication app(argc, argv);
    TestLifecycle t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_lifecycle.moc"
