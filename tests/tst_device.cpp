/*
 * Checks how Runtime sorts devices into phones and larger ones, reads its arguments, survives
 * exceptions in event handlers, and turns application and window states into a running or standing
 * stage. Most cases feed Runtime through its public inputs and compare its getters, its signals or
 * the order in which callbacks run. Runtime is one shared instance, so anything a case sets is
 * still there for the next: cases that set overrides clear them, and lifecycle cases call
 * resetLifecycle at both ends. The helpers turn the words in the data rows into Qt states, and
 * main creates the application object before any case runs.
 */
#include "platform/BoothwiseApplication.h"
#include "platform/Runtime.h"
#include "support/TestEnv.h"

#include <QPointer>
#include <QTest>
#include <QWidget>
#include <stdexcept>

namespace {
// Throws from its event handler, as a faulty screen would.
class Thrower : public QObject
{
public:
    // Two event types throw two kinds of value, so that both a std::exception with a message and a
    // bare int reach the catching code. Every other type falls through to QObject::event, which
    // lets the same object show that delivery still works after the throws.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("boom in handler");
        if (e->type() == QEvent::User + 1)
            throw 42;
        return QObject::event(e);
    }
};
// Counts the input it gets.
class InputCounter : public QWidget
{
public:
    int presses = 0;
    int keys = 0;

protected:
    // The event is only counted and not passed to QWidget. A click adds one here, because its
    // release is a separate event that is not counted.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void keyPressEvent(QKeyEvent *) override { ++keys; }
};

Qt::ApplicationState applicationState(const QString &name)
{
    if (name == QLatin1String("active"))
        return Qt::ApplicationActive;
    if (name == QLatin1String("inactive"))
        return Qt::ApplicationInactive;
    if (name == QLatin1String("hidden"))
        return Qt::ApplicationHidden;
    // Reached for "suspended" and also for any name not listed above, so a misspelt word in a data
    // row quietly tests the suspended state.
    return Qt::ApplicationSuspended;
}

QWindow::Visibility windowVisibility(const QString &name)
{
    if (name == QLatin1String("windowed"))
        return QWindow::Windowed;
    if (name == QLatin1String("maximized"))
        return QWindow::Maximized;
    if (name == QLatin1String("fullscreen"))
        return QWindow::FullScreen;
    if (name == QLatin1String("minimized"))
        return QWindow::Minimized;
    if (name == QLatin1String("hidden"))
        return QWindow::Hidden;
    // The rows write "none" for this case, but any unlisted word ends here as well and then counts
    // as a stage without a window.
    return QWindow::AutomaticVisibility; // no window watched
}

// Puts the runtime back to a running stage without a watched window, whatever a case left.
void resetLifecycle()
{
    Runtime &r = Runtime::getInstance();
    r.watchWindow(nullptr);
    r.handleApplicationState(Qt::ApplicationActive);
    r.handleWindowVisibility(QWindow::AutomaticVisibility);
    QCoreApplication::processEvents();
}
} // namespace

class TestDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { TestEnv::isolate(); }

    // The class rests on two things: the longer side in inches, with 5.6 as the limit, and a tall
    // shape of the stage. A tall stage is a phone whatever its inches, and its orientation sets
    // one of the two last flags.
    void classify_byInchesAndTallPhoneStages_data()
    {
        QTest::addColumn<QSize>("stage");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<bool>("phone");
        QTest::addColumn<bool>("portrait");
        QTest::addColumn<bool>("landscape");
        // The longer side decides: 2048 / 264 is about 7.8 inches, so not a phone. The next row
        // gives 1334 / 326, about 4.1 inches, a phone, but at a side ratio of 1.78 not a tall one.
        QTest::newRow("ipad") << QSize(2048, 1536) << QSize(2048, 1536) << 264.0 << false << false << false;
        QTest::newRow("small-phone") << QSize(750, 1334) << QSize(750, 1334) << 326.0 << true << false
                                     << false;
        // 2688 / 480 is exactly 5.6 and is no longer a phone, so the limit itself is excluded. One
        // pixel less, 2687 / 480, gives about 5.598 and is a phone. Both have a side ratio of
        // about 2.0, which is not yet tall.
        QTest::newRow("exactly-5.6") << QSize(1344, 2688) << QSize(1344, 2688) << 480.0 << false << false
                                     << false;
        QTest::newRow("just-below-5.6")
            << QSize(1344, 2687) << QSize(1344, 2687) << 480.0 << true << false << false;
        // At 100 dpi this stage would measure 26.88 inches, yet it is a phone: the shape, 2688 /
        // 1242 or about 2.16, overrides the inches. The row after it turns the same stage on its
        // side and expects only the other flag.
        QTest::newRow("tall-portrait")
            << QSize(1242, 2688) << QSize(1242, 2688) << 100.0 << true << true << false;
        QTest::newRow("tall-landscape")
            << QSize(2688, 1242) << QSize(2688, 1242) << 100.0 << true << false << true;
        QTest::newRow("x-portrait") << QSize(1125, 2436) << QSize(1125, 2436) << 458.0 << true << true
                                    << false;
        QTest::newRow("xr-landscape")
            << QSize(1624, 750) << QSize(1624, 750) << 326.0 << true << false << true;
        // Without a usable density there are no inches to compare, so an ordinary shape is taken
        // as not a phone. The tall shape needs no density and still makes a phone in the next row.
        QTest::newRow("dpi-0-tablet") << QSize(800, 600) << QSize(800, 600) << 0.0 << false << false << false;
        QTest::newRow("dpi-0-tall-phone")
            << QSize(750, 1624) << QSize(750, 1624) << 0.0 << true << true << false;
        // NaN fails every comparison, so it has to end up with the unknown densities, just like 0.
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
        // Written as a negated comparison so that NaN counts as unknown too; dpi <= 0 would be
        // false for it.
        QCOMPARE(d.densityUnknown, !(dpi > 0));
    }

    void checkDeviceLine_writesFlagsAndSize()
    {
        // 2688 / 458 is about 5.9 inches, above the limit, so isPhone:true in the line comes from
        // the tall shape. Width greater than height selects the landscape flag.
        const QSize stage(2688, 1242);
        const auto d = Runtime::classifyDevice(stage, stage, 458);
        QCOMPARE(Runtime::checkDeviceLogLine(d, 458, stage),
                 QStringLiteral("Main: checkDevice: screenDPI:458 isPhone:true isPhoneXPortrait:false "
                                "isPhoneXLandscape:true width:2688 height:1242"));
    }

    void parseArguments_readsStageAndDpi()
    {
        // Both spellings are covered, the value as the next argument and the value after an equals
        // sign. The program name in front is passed over without an error.
        const auto a = Runtime::parseArguments({QStringLiteral("app"), QStringLiteral("--stage"),
                                                QStringLiteral("1242x2688"), QStringLiteral("--dpi=458")});
        QCOMPARE(a.stage, std::optional<QSize>(QSize(1242, 2688)));
        QCOMPARE(a.dpi, std::optional<double>(458));
        QVERIFY(a.errors.isEmpty());
        // Three separate errors: a size without a height, a density of 0, and a final --dpi with
        // no value after it. The list starts directly with an option, so the first entry is not
        // skipped as a program name. A refused value leaves its optional empty.
        const auto bad = Runtime::parseArguments({QStringLiteral("--stage=12x"), QStringLiteral("--dpi"),
                                                  QStringLiteral("0"), QStringLiteral("--dpi")});
        QVERIFY(!bad.stage && !bad.dpi);
        QCOMPARE(bad.errors.size(), 3);
    }

    void parseArguments_zoomInItsRange()
    {
        const auto a = Runtime::parseArguments({QStringLiteral("--zoom"), QStringLiteral("0.62")});
        QCOMPARE(a.zoom, std::optional<double>(0.62));
        // Out of range or not a number: refused with a message, the window stays unzoomed.
        for (const char *v : {"0", "0.05", "5", "x", "nan"}) {
            // "nan" needs its own row because QString can convert it to a number, and a NaN then
            // slips through a range test that only asks whether the value is too small or too
            // large.
            const auto bad = Runtime::parseArguments({QStringLiteral("--zoom=") + QLatin1String(v)});
            QVERIFY2(!bad.zoom, v);
            QCOMPARE(bad.errors.size(), 1);
        }
        // Parsing alone changes nothing in the runtime, so the zoom is still 1.0 here. Only
        // applyArguments puts the parsed value in force, and clearOverrides brings the default
        // back.
        Runtime &r = Runtime::getInstance();
        QCOMPARE(r.zoom(), 1.0);
        r.applyArguments(a);
        QCOMPARE(r.zoom(), 0.62);
        r.clearOverrides();
        QCOMPARE(r.zoom(), 1.0);
    }

    void overrides_driveTheDeviceClass()
    {
        Runtime &r = Runtime::getInstance();
        // 2688 / 458 is about 5.9 inches, so the phone class comes from the shape. The setters
        // below then replace the values from the arguments, and the class follows at once: 2048 /
        // 264 is about 7.8 inches with an ordinary shape.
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
        // sendEvent delivers through the application object, which is where the throw must end;
        // calling t.event directly would let it out into the test. An event whose handler threw is
        // reported as not handled.
        QCOMPARE(QCoreApplication::sendEvent(&t, &e), false);
        QEvent unknown(QEvent::Type(QEvent::User + 1));
        QCoreApplication::sendEvent(&t, &unknown);
        const QString log = TestEnv::logText();
        QVERIFY2(log.contains(QStringLiteral("\tuncaughtErrorHandler: boom in handler\n")), qPrintable(log));
        // The two throws together write three entries with this prefix, so the count is not one
        // entry per exception. Change it together with what the handler logs.
        QCOMPARE(log.count(QStringLiteral("\tuncaughtErrorHandler: ")), 3);
        QVERIFY(log.contains(QStringLiteral("\tuncaughtErrorHandler: unknown exception\n")));
        // Events are still delivered afterwards.
        QEvent other(QEvent::Type(QEvent::User + 2));
        QCoreApplication::sendEvent(&t, &other);
    }

    // A screen described as the window system gives it: logical size and density per logical pixel, at
    // device pixel ratios 1, 1.5 and 2. The class and the inches must not change with the ratio.
    void classify_sameDeviceAtEveryPixelRatio_data()
    {
        QTest::addColumn<QSize>("devicePixels");
        QTest::addColumn<double>("deviceDpi");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<bool>("phone");
        // Each device is given in physical pixels and physical dots per inch, the values that stay
        // the same while the ratio varies. The last one, 2680 / 480 or about 5.58 inches, lies
        // close under the limit, so a small error in the conversion would change its class.
        const struct
        {
            const char *name;
            QSize pixels;
            double dpi;
            bool phone;
        } devices[] = {
            {"tablet-7.8in", QSize(2048, 1536), 264, false},
            {"phone-4.4in", QSize(1080, 1920), 440, true},
            {"laptop-11.8in", QSize(2880, 1800), 244, false},
            {"phone-just-below-5.6in", QSize(1440, 2680), 480, true},
        };
        for (const auto &d : devices)
            for (qreal ratio : {1.0, 1.5, 2.0})
                QTest::addRow("%s-ratio-%g", d.name, ratio) << d.pixels << d.dpi << ratio << d.phone;
    }
    void classify_sameDeviceAtEveryPixelRatio()
    {
        QFETCH(QSize, devicePixels);
        QFETCH(double, deviceDpi);
        QFETCH(qreal, ratio);
        QFETCH(bool, phone);
        Runtime &r = Runtime::getInstance();
        r.clearOverrides();
        // What QScreen reports for such a screen: sizes and density in logical pixels.
        Runtime::ScreenDescription screen;
        // Size and density are divided by the same ratio, which leaves the inches unchanged. The
        // tablet at ratio 1.5 becomes 1365 x 1024 at 176 dpi, and 1365 / 176 is still about 7.76
        // inches.
        screen.size = (QSizeF(devicePixels) / ratio).toSize();
        screen.devicePixelRatio = ratio;
        screen.dotsPerInch = deviceDpi / ratio;
        r.setScreenDescription(screen);

        const double inches = qMax(devicePixels.width(), devicePixels.height()) / deviceDpi;
        const double measured = qMax(r.fullScreenSize().width(), r.fullScreenSize().height()) / r.screenDpi();
        // The tolerance covers the rounding to whole logical pixels. That is at most half a pixel,
        // and at the lowest density here, 244 / 2 = 122, it comes to about 0.004 inches.
        QVERIFY2(qAbs(measured - inches) < 0.01,
                 qPrintable(QStringLiteral("%1 in, not %2").arg(measured).arg(inches)));
        const Runtime::DeviceClass d = r.deviceClass();
        QVERIFY2(qAbs(d.inches - inches) < 0.01, qPrintable(QString::number(d.inches)));
        QCOMPARE(d.isPhone, phone);
        // With no stage override set, the stage takes the logical size of the described screen,
        // not its device pixels.
        QCOMPARE(r.stageSize(), screen.size);
        r.clearOverrides();
    }

    void overrides_winOverTheDescribedScreen()
    {
        Runtime &r = Runtime::getInstance();
        // The described screen is set before the overrides, and the overrides still win. The stage
        // size replaces the full screen size as well, not only the stage.
        r.setScreenDescription(Runtime::ScreenDescription{QSize(1024, 768), 2, 132});
        r.setStageSize(QSize(1242, 2688));
        r.setScreenDpi(458);
        QCOMPARE(r.fullScreenSize(), QSize(1242, 2688));
        QCOMPARE(r.screenDpi(), 458.0);
        // Drops the injected screen together with the overrides, as the comparisons with the
        // primary screen below show.
        r.clearOverrides();
        // Without an injected screen the primary screen's description is used, in the same unit.
        const Runtime::ScreenDescription primary = Runtime::describe(QGuiApplication::primaryScreen());
        QCOMPARE(r.fullScreenSize(), primary.size);
        QCOMPARE(r.screenDpi(), primary.dotsPerInch);
    }

    // The stage runs unless the application is hidden or suspended or its window is hidden or minimised;
    // focus going to another window does not stop it.
    void stageRuns_byApplicationStateAndWindow_data()
    {
        QTest::addColumn<QString>("application");
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("running");
        QTest::newRow("active-windowed") << QStringLiteral("active") << QStringLiteral("windowed") << true;
        QTest::newRow("focusElsewhere-isNoDeactivate")
            << QStringLiteral("inactive") << QStringLiteral("windowed") << true;
        QTest::newRow("active-noWindowWatched") << QStringLiteral("active") << QStringLiteral("none") << true;
        QTest::newRow("active-maximized") << QStringLiteral("active") << QStringLiteral("maximized") << true;
        QTest::newRow("active-fullscreen")
            << QStringLiteral("active") << QStringLiteral("fullscreen") << true;
        QTest::newRow("appHidden") << QStringLiteral("hidden") << QStringLiteral("windowed") << false;
        QTest::newRow("appSuspended") << QStringLiteral("suspended") << QStringLiteral("windowed") << false;
        QTest::newRow("windowMinimized") << QStringLiteral("active") << QStringLiteral("minimized") << false;
        QTest::newRow("windowMinimized-focusElsewhere")
            << QStringLiteral("inactive") << QStringLiteral("minimized") << false;
        QTest::newRow("windowHidden") << QStringLiteral("active") << QStringLiteral("hidden") << false;
        QTest::newRow("appHidden-noWindow") << QStringLiteral("hidden") << QStringLiteral("none") << false;
    }
    void stageRuns_byApplicationStateAndWindow()
    {
        QFETCH(QString, application);
        QFETCH(QString, window);
        QFETCH(bool, running);
        // First the rule as a plain function of the two states, without touching the shared
        // instance. The same pair then goes through the stateful inputs, so that rule and instance
        // cannot drift apart unnoticed.
        QCOMPARE(Runtime::isRunning(applicationState(application), windowVisibility(window)), running);
        // The same through the runtime's inputs.
        resetLifecycle();
        Runtime &r = Runtime::getInstance();
        r.handleApplicationState(applicationState(application));
        r.handleWindowVisibility(windowVisibility(window));
        QCOMPARE(r.isActive(), running);
        resetLifecycle();
        // Whatever the row did, the reset must lead back to a running stage, since later lifecycle
        // cases start from that.
        QVERIFY(r.isActive());
    }

    // Sequences of lifecycle inputs ("app:STATE" or "window:VISIBILITY") and the signals they give: one
    // deactivate when the stage stops, one activate when it runs again, suspend for each suspension.
    void lifecycle_signalsOnlyWhenTheStageStopsOrRuns_data()
    {
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("focusLostAndRegained-nothing")
            << QStringList{"app:inactive", "app:active"} << QStringList{};
        QTest::newRow("minimiseThenRestore")
            << QStringList{"window:minimized", "window:windowed"} << QStringList{"deactivate", "activate"};
        QTest::newRow("hideWindowThenShow")
            << QStringList{"window:hidden", "window:maximized"} << QStringList{"deactivate", "activate"};
        QTest::newRow("appHiddenThenActive")
            << QStringList{"app:hidden", "app:active"} << QStringList{"deactivate", "activate"};
        // The stage stops before the suspension is announced, so deactivate comes ahead of
        // suspend.
        QTest::newRow("suspendThenActive")
            << QStringList{"app:suspended", "app:active"} << QStringList{"deactivate", "suspend", "activate"};
        // Two reasons to stand overlap. The hidden application gives the deactivate, the minimised
        // window adds nothing, the active application is not enough while the window is minimised,
        // and only the restored window gives the activate.
        QTest::newRow("minimisedWhileHidden-oneDeactivate")
            << QStringList{"app:hidden", "window:minimized", "app:active", "window:windowed"}
            << QStringList{"deactivate", "activate"};
        QTest::newRow("restoredButAppStillHidden-staysStopped")
            << QStringList{"window:minimized", "app:hidden", "window:windowed"} << QStringList{"deactivate"};
        // The stage already stands when the suspension comes, so only suspend is sent. Returning
        // to inactive is enough for activate, because an inactive application still runs the
        // stage.
        QTest::newRow("hiddenThenSuspended-suspendWithoutSecondDeactivate")
            << QStringList{"app:hidden", "app:suspended", "app:inactive"}
            << QStringList{"deactivate", "suspend", "activate"};
        QTest::newRow("minimisedTwice-oneDeactivate")
            << QStringList{"window:minimized", "window:minimized", "window:hidden"}
            << QStringList{"deactivate"};
    }
    void lifecycle_signalsOnlyWhenTheStageStopsOrRuns()
    {
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, expected);
        // A check that fails leaves the function at once and skips the reset at its end, so each
        // lifecycle case also resets at its start.
        resetLifecycle();
        Runtime &r = Runtime::getInstance();
        QStringList seen;
        // The connections are tied to this object because the runtime outlives the case. It is
        // declared after the list, so it is destroyed first and no lambda can write to a list that
        // is gone.
        QObject probe;
        connect(&r, &Runtime::activate, &probe, [&seen] { seen << QStringLiteral("activate"); });
        connect(&r, &Runtime::deactivate, &probe, [&seen] { seen << QStringLiteral("deactivate"); });
        connect(&r, &Runtime::suspend, &probe, [&seen] { seen << QStringLiteral("suspend"); });
        for (const QString &input : inputs) {
            // Takes what follows the colon, so "app:hidden" gives "hidden".
            const QString value = input.section(u':', 1);
            if (input.startsWith(QLatin1String("app:")))
                r.handleApplicationState(applicationState(value));
            else
                r.handleWindowVisibility(windowVisibility(value));
        }
        // Compared without running the event loop: the signals must have been sent before each
        // input call returned.
        QCOMPARE(seen, expected);
        resetLifecycle();
    }

    void watchedWindow_minimisingDeactivates()
    {
        resetLifecycle();
        Runtime &r = Runtime::getInstance();
        QStringList seen;
        QObject probe;
        connect(&r, &Runtime::activate, &probe, [&seen] { seen << QStringLiteral("activate"); });
        connect(&r, &Runtime::deactivate, &probe, [&seen] { seen << QStringLiteral("deactivate"); });
        {
            // The inner block destroys the window while it is still watched, which is the last
            // step tested. Between the steps the checks poll, because the window system may report
            // a change of visibility later than the call that asked for it.
            QWindow window;
            window.resize(200, 100);
            // A window not shown yet is hidden: watching it stops the stage until it shows.
            r.watchWindow(&window);
            QVERIFY(!r.isActive());
            window.show();
            QTRY_VERIFY(r.isActive());
            window.showMinimized();
            QTRY_VERIFY(!r.isActive());
            window.showNormal();
            QTRY_VERIFY(r.isActive());
            window.hide();
            QTRY_VERIFY(!r.isActive());
        }
        // The window is gone: the application state alone decides again.
        QTRY_VERIFY(r.isActive());
        // The first deactivate comes from watching the hidden window and the last activate from
        // its destruction; showing, minimising, restoring and hiding give the four in between.
        QCOMPARE(seen,
                 (QStringList{"deactivate", "activate", "deactivate", "activate", "deactivate", "activate"}));
        resetLifecycle();
    }

    void whenActive_resultsWaitForActivateInOrder()
    {
        resetLifecycle();
        Runtime &r = Runtime::getInstance();
        QStringList ran;
        QObject context;
        r.whenActive(&context, [&ran] { ran << QStringLiteral("now"); });
        QCOMPARE(ran, QStringList{"now"}); // a running stage does not wait

        r.handleWindowVisibility(QWindow::Minimized);
        // This context dies while its callback waits. The callback must then be dropped, and the
        // two around it keep their order.
        auto *gone = new QObject;
        r.whenActive(&context, [&ran] { ran << QStringLiteral("first"); });
        r.whenActive(gone, [&ran] { ran << QStringLiteral("ofADeadContext"); });
        r.whenActive(&context, [&ran] { ran << QStringLiteral("second"); });
        delete gone;
        // Runs the event loop for a while, so that a callback wrongly posted instead of held would
        // show up.
        QTest::qWait(20);
        QCOMPARE(ran, QStringList{"now"});

        bool ranInsideActivate = false;
        QObject probe;
        // The list holds one entry, "now", when the stage starts again. More than one entry at
        // this moment would mean that a waiting callback ran before the activate listeners had
        // finished.
        connect(&r, &Runtime::activate, &probe, [&] { ranInsideActivate = ran.size() > 1; });
        r.handleWindowVisibility(QWindow::Windowed);
        QVERIFY(!ranInsideActivate);
        // A result that comes after activate does not overtake those that waited.
        r.whenActive(&context, [&ran] { ran << QStringLiteral("afterActivate"); });
        QTRY_COMPARE(ran, (QStringList{"now", "first", "second", "afterActivate"}));

        // A deactivate while the waiting ones run holds the rest.
        r.handleWindowVisibility(QWindow::Minimized);
        // The four earlier callbacks have run by now and the stage stands again, so the list can
        // start empty for the next part.
        ran.clear();
        // The callback stops the stage from inside the delivery. The state therefore has to be
        // looked at again before each waiting callback, otherwise "b" would run on a standing
        // stage.
        r.whenActive(&context, [&] {
            ran << QStringLiteral("a");
            r.handleWindowVisibility(QWindow::Hidden);
        });
        r.whenActive(&context, [&ran] { ran << QStringLiteral("b"); });
        r.handleWindowVisibility(QWindow::Windowed);
        QTRY_COMPARE(ran, QStringList{"a"});
        QTest::qWait(20);
        QCOMPARE(ran, QStringList{"a"});
        // The callback held back was kept, not lost, and the next activate delivers it.
        r.handleWindowVisibility(QWindow::Windowed);
        QTRY_COMPARE(ran, (QStringList{"a", "b"}));
        resetLifecycle();
    }

    void input_isDroppedWhileTheStageStands()
    {
        resetLifecycle();
        Runtime &r = Runtime::getInstance();
        r.attachToApplication();
        InputCounter w;
        w.setFocusPolicy(Qt::StrongFocus);
        w.resize(100, 100);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setFocus();
        // A first round on a running stage shows that click and key do reach the widget, which
        // gives the unchanged counts below their meaning.
        QTest::mouseClick(&w, Qt::LeftButton);
        QTest::keyClick(&w, Qt::Key_A);
        QCOMPARE(w.presses, 1);
        QCOMPARE(w.keys, 1);

        r.handleApplicationState(Qt::ApplicationHidden);
        QTest::mouseClick(&w, Qt::LeftButton);
        QTest::keyClick(&w, Qt::Key_A);
        QCOMPARE(w.presses, 1);
        QCOMPARE(w.keys, 1);

        r.handleApplicationState(Qt::ApplicationActive);
        QTest::mouseClick(&w, Qt::LeftButton);
        QTest::keyClick(&w, Qt::Key_A);
        // The counts are 2 and not 3: input that came while the stage stood is discarded, not kept
        // and delivered later.
        QCOMPARE(w.presses, 2);
        QCOMPARE(w.keys, 2);
        resetLifecycle();
    }

    void fileAccess_answersAsynchronously()
    {
        bool answered = false;
        bool granted = false;
        // The answer must not come inside the call, so callers can rely on their own code after
        // the request running first. It arrives once the event loop runs.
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
    // The application's own class is needed here, since the exception case depends on how it
    // delivers events. It has to exist before widgets and windows are created and must outlive the
    // test object. The result of qExec becomes the exit code, so failed cases end the process with
    // a nonzero value.
    BoothwiseApplication app(argc, argv);
    TestDevice t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_device.moc"
