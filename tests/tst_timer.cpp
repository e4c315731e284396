// The customer-mode inactivity timer on manual kit time: touches, the warning and its countdown, the keep
// button, stop and restart, and the periods that fall back to 10 seconds.
#include "Model.h"
#include "components/popups/InactivityPopup.h"
#include "controller/StorageController.h"
#include "controller/TimerController.h"
#include "kit/Button.h"
#include "kit/KitClock.h"
#include "kit/Label.h"
#include "kit/PopUpManager.h"
#include "kit/ScreenNavigator.h"
#include "support/AppState.h"
#include "support/TestEnv.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>

namespace {
// The one field names p1.jpg, the same file that scenario() writes into the image folder, so the
// picture has to disappear together with a deleted lead.
const char *SHEET = R"(<sheet><sheetName>Kiosk</sheetName>
  <cat><page><group><col>
    <field><id>f1</id><type>foto</type><imageFileName>p1.jpg</imageFileName></field>
  </col></group></page></cat></sheet>)";

// One step of a scenario, at a time in milliseconds from the lead's creation.
enum class Step
{
    Touch,      // a press on the screen
    PopUpTouch, // a press on a (non-modal) pop-up over the screen
    Keep,       // the warning's keep button, when the warning is shown
    Stop,       // TimerController::stop
    Start,      // TimerController::start again
};
struct Action
{
    // advanceTo() takes this as a reading of the manual clock, so a list of actions has to be in
    // ascending order, and nothing may advance the clock between init() and the creation of the
    // lead.
    int at;
    Step step;
};
} // namespace
// Lets the list travel through the test table for addColumn and QFETCH. The macro has to stand at
// global scope, hence outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<Action>)

class TestTimer : public QObject
{
    Q_OBJECT
    QWidget *root = nullptr;
    QPushButton *screenButton = nullptr;
    ScreenNavigator *nav = nullptr;
    // Made by a PopUpTouch step without a parent and deleted in cleanup(), which also runs when a
    // check in scenario() has failed half-way.
    QWidget *floating = nullptr;
    // Texts of the countdown in the order received: the first comes with warningStarted, the later
    // ones with countChanged. A second warning in the same test appends to the same list.
    QStringList counts;
    int warningsOpened = 0;

    static Model &m() { return Model::getInstance(); }
    static TimerController &timer() { return TimerController::getInstance(); }
    static StorageController &storage() { return StorageController::getInstance(); }
    static KitClock &clock() { return KitClock::getInstance(); }

    // Takes an absolute time and passes on the difference: with the clock at 9000,
    // advanceTo(28999) advances it by 19999 ms.
    void advanceTo(qint64 ms)
    {
        // The clock fires every deadline on the way, in order.
        clock().advance(ms - clock().manualNow());
    }
    void press(QWidget *w) { QTest::mousePress(w, Qt::LeftButton, {}, QPoint(2, 2)); }

private slots:
    void initTestCase()
    {
        // Has to precede the first use of the folders by init() and initFolders(), which are to
        // work in the test's own surroundings.
        TestEnv::isolate();
        m().init();
        m().initFolders();
        root = new QWidget();
        root->resize(800, 600);
        screenButton = new QPushButton(QStringLiteral("field"), root);
        screenButton->setGeometry(10, 10, 100, 40);
        nav = new ScreenNavigator(root);
        nav->setGeometry(0, 100, 800, 500);
        nav->setTransition(ScreenNavigator::Transition::None);
        nav->addScreen(QStringLiteral("home"), [] { return new QWidget(); });
        nav->addScreen(QStringLiteral("editor"), [] { return new QWidget(); });
        root->show();
        PopUpManager::setRoot(root);
        // What the application wires at start-up.
        connect(&storage(), &StorageController::inactivityTimerStartRequested, this, [] { timer().start(); });
        // Through these two connections creating a lead starts the timer and deleting or closing
        // it stops the timer; the tests below call storage() and rely on them.
        connect(&storage(), &StorageController::inactivityTimerStopRequested, this, [] { timer().stop(); });
        InactivityPopup::follow(timer(), this);
        // The signal brings the starting count, so it is recorded here as well; countChanged does
        // not repeat it, and a full 10 s countdown gives the eleven texts from 10 to 0.
        connect(&timer(), &TimerController::warningStarted, this, [this](const QString &c) {
            ++warningsOpened;
            counts << c;
        });
        connect(&timer(), &TimerController::countChanged, this, [this](const QString &c) { counts << c; });
    }
    void cleanupTestCase() { delete root; }

    void init()
    {
        QVERIFY(AppState::reset());
        timer().stop();
        clock().setManualTime(true);
        m().main = root;
        m().nav = nav;
        nav->show(QStringLiteral("editor"));
        m().users->setItems({XmlElement::parse(QByteArray(R"(<user username="kiosk"/>)"))});
        m().userSelected = 0;
        m().sheets->setItems({XmlElement::parse(QByteArray(SHEET))});
        m().sheetSelected = 0;
        m().setLeadSelected(-1);
        m().customerMode = true;
        counts.clear();
        warningsOpened = 0;
    }
    void cleanup()
    {
        timer().stop();
        delete floating;
        floating = nullptr;
        clock().setManualTime(false);
        QCoreApplication::processEvents();
    }

    // Each row gives the periods in seconds, and the actions and the end in milliseconds. The
    // warning opens when the period has run out and shows the full countdown; every second takes
    // one off it, and the last tick deletes the lead. With 10 and 10 the warning shows 10 at
    // 10000, 9 at 11000 and 0 at 20000.
    void scenario_data()
    {
        QTest::addColumn<double>("period");
        QTest::addColumn<double>("countdown");
        QTest::addColumn<QList<Action>>("actions");
        QTest::addColumn<int>("endAt");
        QTest::addColumn<bool>("leadKept");
        QTest::addColumn<int>("warnings");
        QTest::addColumn<bool>("warningShownAtEnd");
        QTest::addColumn<QStringList>("countsSeen");

        const QStringList fullCount{"10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"};
        const QStringList countToOne = fullCount.mid(0, 10);
        const QList<Action> none;
        QTest::addRow("untouched lead deleted 20 s after creation")
            << 10.0 << 10.0 << none << 20000 << false << 1 << false << fullCount;
        QTest::addRow("lead kept a millisecond before the countdown ends")
            << 10.0 << 10.0 << none << 19999 << true << 1 << true << countToOne;
        QTest::addRow("no warning a millisecond before the period ends")
            << 10.0 << 10.0 << none << 9999 << true << 0 << false << QStringList();
        // The touch at 9000 moves the warning to 19000 and the end to 29000, so at 28999 the count
        // still stands at 1.
        QTest::addRow("touch restarts the full period")
            << 10.0 << 10.0 << QList<Action>{{9000, Step::Touch}} << 28999 << true << 1 << true << countToOne;
        QTest::addRow("touched lead deleted 20 s after the last touch")
            << 10.0 << 10.0 << QList<Action>{{4000, Step::Touch}, {9000, Step::Touch}} << 29000 << false << 1
            << false << fullCount;
        QTest::addRow("touch on a pop-up does not count")
            << 10.0 << 10.0 << QList<Action>{{9000, Step::PopUpTouch}} << 20000 << false << 1 << false
            << fullCount;
        // The tick at 15000 runs before the click, so the first count reaches 5. The click begins
        // a new period: the second warning opens at 25000 and would end at 35000, one millisecond
        // after the check.
        QTest::addRow("keep restarts the period and the full countdown")
            << 10.0 << 10.0 << QList<Action>{{15000, Step::Keep}} << 34999 << true << 2 << true
            << QStringList{"10", "9", "8", "7", "6", "5", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1"};
        // Ticks at 11000 and 12000 bring the count to 8 before the stop at 12500; nothing more may
        // follow up to 60000.
        QTest::addRow("stop during the warning closes it and keeps the lead")
            << 10.0 << 10.0 << QList<Action>{{12500, Step::Stop}} << 60000 << true << 1 << false
            << QStringList{"10", "9", "8"};
        // The new period runs from 5000, with the warning at 15000 and the end at 25000. If the
        // first timer still ran, it would warn at 10000 and the counts would differ.
        QTest::addRow("second start begins afresh with one timer")
            << 10.0 << 10.0 << QList<Action>{{5000, Step::Start}} << 25000 << false << 1 << false
            << fullCount;
        // Whole ticks alone count: 7.5 allows seven, at 11000 to 17000, and the end comes with 0.5
        // on display rather than 0.
        QTest::addRow("fractional countdown shows halves and ends after 7 ticks")
            << 10.0 << 7.5 << none << 17000 << false << 1 << false
            << QStringList{"7.5", "6.5", "5.5", "4.5", "3.5", "2.5", "1.5", "0.5"};
        QTest::addRow("period of zero falls back to 10 s")
            << 0.0 << 10.0 << none << 20000 << false << 1 << false << fullCount;
        QTest::addRow("negative period falls back to 10 s")
            << -5.0 << 10.0 << none << 9999 << true << 0 << false << QStringList();
        QTest::addRow("period that is no number falls back to 10 s")
            << std::numeric_limits<double>::quiet_NaN() << 10.0 << none << 20000 << false << 1 << false
            << fullCount;
        QTest::addRow("countdown without a whole tick falls back to 10 s")
            << 10.0 << 0.5 << none << 19999 << true << 1 << true << countToOne;
        QTest::addRow("short times: 2 s and 3 ticks")
            << 2.0 << 3.0 << none << 5000 << false << 1 << false << QStringList{"3", "2", "1", "0"};
    }
    void scenario()
    {
        QFETCH(double, period);
        QFETCH(double, countdown);
        QFETCH(QList<Action>, actions);
        QFETCH(int, endAt);
        QFETCH(bool, leadKept);
        QFETCH(int, warnings);
        QFETCH(bool, warningShownAtEnd);
        QFETCH(QStringList, countsSeen);

        // Set before the lead is created, because creating it starts the timer.
        m().customerModeTimer1 = period;
        m().customerModeTimer2 = countdown;
        storage().createNewLead();
        QVERIFY(m().hasOpenLead());
        QVERIFY(timer().isRunning());
        // Kept now, as the list entry is gone once the countdown has deleted the lead.
        const QString leadFile = StorageController::leadFilePath(m().leads->at(0).fileURL);
        QVERIFY(QFile::exists(leadFile));
        const QString picture = QDir(m().imageDirectory).filePath(QStringLiteral("p1.jpg"));
        TestEnv::writeFile(picture, "jpeg");

        for (const Action &a : std::as_const(actions)) {
            advanceTo(a.at);
            switch (a.step) {
            case Step::Touch:
                press(screenButton);
                break;
            case Step::PopUpTouch: {
                floating = new QPushButton(QStringLiteral("list"));
                floating->resize(120, 40);
                PopUpManager::addPopUp(floating, false, true);
                press(floating);
                break;
            }
            case Step::Keep:
                // Fails a row whose Keep step falls outside the warning, when there is no button
                // to click.
                QVERIFY(InactivityPopup::current());
                QVERIFY(InactivityPopup::current()->keepButton());
                InactivityPopup::current()->keepButton()->click();
                break;
            case Step::Stop:
                timer().stop();
                break;
            case Step::Start:
                timer().start();
                break;
            }
        }
        advanceTo(endAt);
        QCoreApplication::processEvents();

        QCOMPARE(m().hasOpenLead(), leadKept);
        QCOMPARE(QFile::exists(leadFile), leadKept);
        QCOMPARE(QFile::exists(picture), leadKept);
        QCOMPARE(m().leads->size(), leadKept ? 1 : 0);
        QCOMPARE(warningsOpened, warnings);
        QCOMPARE(counts, countsSeen);
        QCOMPARE(bool(InactivityPopup::current()), warningShownAtEnd);
        QCOMPARE(timer().isWarning(), warningShownAtEnd);
        if (warningShownAtEnd) {
            QVERIFY(PopUpManager::isModalPopUp(InactivityPopup::current()));
            QAccessibleInterface *keep =
                QAccessible::queryAccessibleInterface(InactivityPopup::current()->keepButton());
            QVERIFY(keep);
            QCOMPARE(keep->role(), QAccessible::Button);
            QCOMPARE(keep->text(QAccessible::Name),
                     m().text(QStringLiteral("inactivityWarningKeepDataButton")));
            QCOMPARE(InactivityPopup::current()->countText(), countsSeen.last());
            QCOMPARE(InactivityPopup::current()->countLabel()->text(), countsSeen.last());
        }
        // The countdown's end shows "home" and stops; otherwise the editor stays.
        QCOMPARE(nav->activeScreenID(), leadKept ? QStringLiteral("editor") : QStringLiteral("home"));
        // A stopped timer is expected after the countdown's end or a Stop step; in the table no
        // Start follows a Stop.
        const bool stopped = !leadKept || std::any_of(actions.cbegin(), actions.cend(),
                                                      [](const Action &a) { return a.step == Step::Stop; });
        QCOMPARE(timer().isRunning(), !stopped);
        // Written as a negated comparison so that NaN, for which period <= 0 would be false too,
        // also expects the log line.
        if (!(period > 0))
            QVERIFY(TestEnv::logText().contains(
                QStringLiteral("TimerController: customerModeTimer1 is not a positive number")));
        if (!(countdown >= 1))
            QVERIFY(TestEnv::logText().contains(
                QStringLiteral("TimerController: customerModeTimer2 holds no whole tick")));
    }

    // The notification goes out before the warning is on the pop-up layer, so a prompt that closes on it
    // is gone first; a listener that stops the timer gets no warning at all.
    void inactivity_notifiesBeforeTheWarningOpens()
    {
        // The two lambdas below write to this local list, so they are disconnected before it is
        // read and before the second half runs.
        QStringList order;
        const auto a = connect(
            &timer(), &TimerController::timerControllerEvent, this, [&](const TimerControllerEvent &e) {
                order << e.type + QStringLiteral(" popups:") + QString::number(PopUpManager::popUpCount());
            });
        const auto b = connect(PopUpManager::instance(), &PopUpManager::popUpAdded, this, [&](QWidget *w) {
            order << QString::fromLatin1(w->metaObject()->className());
        });
        storage().createNewLead();
        // No periods are set here, so the warning at 10000 comes from the values that the Model
        // holds after init().
        advanceTo(10000);
        disconnect(a);
        disconnect(b);
        QCOMPARE(order, (QStringList{"INACTIVITY popups:0", "InactivityPopup"}));

        timer().stop();
        QCoreApplication::processEvents();
        QCOMPARE(PopUpManager::popUpCount(), 0);
        const auto c =
            connect(&timer(), &TimerController::timerControllerEvent, this, [] { timer().stop(); });
        timer().start();
        // The restart happened at 10000, so the period ends at 20000 and 30000 would be the end of
        // a countdown; the lead survives because the listener stopped the timer first.
        advanceTo(30000);
        disconnect(c);
        QVERIFY(!InactivityPopup::current());
        QVERIFY(!timer().isRunning());
        QVERIFY(m().hasOpenLead());
    }

    // Deleting the lead in customer mode stops the timer; outside customer mode the lead calls nothing.
    void leadDeletedOrClosed_stopsTheTimer_data()
    {
        QTest::addColumn<bool>("close");
        QTest::addRow("deleted") << false;
        QTest::addRow("closed") << true;
    }
    void leadDeletedOrClosed_stopsTheTimer()
    {
        QFETCH(bool, close);
        storage().createNewLead();
        QVERIFY(timer().isRunning());
        // Two seconds into the warning, so that the stop has an open pop-up to close as well.
        advanceTo(12000);
        QVERIFY(timer().isWarning());
        if (close)
            storage().closeSelectedLead();
        else
            storage().deleteSelectedLead();
        QCoreApplication::processEvents();
        QVERIFY(!timer().isRunning());
        QVERIFY(!InactivityPopup::current());
        QCOMPARE(PopUpManager::popUpCount(), 0);
        // Far beyond 20000, when a countdown left running would have shown home.
        advanceTo(60000);
        QCOMPARE(nav->activeScreenID(), QStringLiteral("editor"));
    }

    void countdownEnd_withoutOpenLead_deletesNothingAndShowsHome()
    {
        storage().createNewLead();
        m().currentLead = XmlElement();
        // The lead is taken away by hand, because closeSelectedLead() would stop the timer and the
        // countdown would not reach its end. The list entry stays and must still be there
        // afterwards.
        m().setLeadSelected(-1);
        advanceTo(20000);
        QCOMPARE(m().leads->size(), 1);
        QCOMPARE(nav->activeScreenID(), QStringLiteral("home"));
        QVERIFY(!timer().isRunning());
    }

    // Key presses are no touches.
    void keyPress_doesNotRestartThePeriod()
    {
        storage().createNewLead();
        advanceTo(9000);
        QTest::keyClick(screenButton, Qt::Key_A);
        // A restarted period would put the warning at 19000 instead.
        advanceTo(10000);
        QVERIFY(timer().isWarning());
    }
};

// Builds a QApplication, which the widgets need; the moc file is included because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestTimer)
#include "tst_timer.moc"
