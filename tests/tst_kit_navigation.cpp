/*
 * Drives the screen navigator, the scroll container and its paging variant through their public
 * calls and synthetic mouse input, then checks positions, signals and screen lifetimes. Each test
 * builds its own widgets on the stack; the only state that outlives a test is a pair of static
 * counters, cleared before the next one. Checks placed straight after a call cover what must hold
 * synchronously, while waits on a signal spy or a retrying check let the event loop deliver queued
 * signals and deletions. Drag tests go through shared helpers that press, move in two steps and
 * release, and differ mainly in the pauses between those events.
 */
#include "kit/PagingScrollContainer.h"
#include "kit/Screen.h"
#include "kit/ScreenNavigator.h"
#include "kit/ScrollContainer.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// A screen that records what it saw when it initialised and whether it was laid out.
class ProbeScreen : public Screen
{
    Q_OBJECT
    Q_PROPERTY(QString data READ data WRITE setData)
public:
    // Static because the navigator creates the screens itself, so a test has no instance to ask
    // until one is shown, and a disposed one may already be gone. The counts cover all probes
    // since the last init().
    static inline int created = 0;
    static inline int disposed = 0;
    ProbeScreen() { ++created; }
    QString data() const { return m_data; }
    void setData(const QString &d) { m_data = d; }

    // Copy of the data property taken inside initialize(). Comparing it with the configured value
    // proves the property was set before initialisation, which reading data() later could not
    // show.
    QString dataAtInitialize;
    bool initialized = false;
    int resizes = 0;
    QPushButton *button = nullptr;
    // Looked up at click time, not when the button is connected, so a test can install it after
    // the screen has been shown. An empty function is skipped.
    std::function<void()> onClick;

    void dispose() override { ++disposed; }

protected:
    void initialize() override
    {
        initialized = true;
        dataAtInitialize = m_data;
        button = new QPushButton(QStringLiteral("go"), this);
        button->setGeometry(10, 10, 80, 30);
        // With this as the context object the connection ends together with the screen, so the
        // captured pointer is not used after destruction.
        connect(button, &QPushButton::clicked, this, [this]() {
            if (onClick)
                onClick();
        });
    }
    void resizeEvent(QResizeEvent *e) override
    {
        // Lets a test tell a screen that has received a resize event from one that was merely
        // created.
        ++resizes;
        Screen::resizeEvent(e);
    }

private:
    QString m_data;
};

namespace {

// Builds scroll content of a known minimum height, covered by one button so that presses land on a
// child widget and not on the container. The result has no parent; callers pass it to
// setContent(). The button is handed out only if a pointer is supplied.
QWidget *tallContent(int height, QPushButton **button = nullptr)
{
    auto *c = new QWidget();
    c->setMinimumHeight(height);
    auto *b = new QPushButton(QStringLiteral("row"), c);
    // The geometry is fixed by hand, without a layout, so the button keeps its 300 pixel width
    // whatever width the content is given.
    b->setGeometry(0, 0, 300, height);
    if (button)
        *button = b;
    return c;
}

// Mouse events as the window system sends them during a drag: every event goes to the pressed widget
// (the implicit grab), at the pointer's place relative to where that widget is now (it may scroll away).
void moveTo(QWidget *pressed, QPoint global, int delay)
{
    // The mapping is done anew for each event. If an earlier move scrolled the widget up by 60,
    // the same global point now lies 60 lower in its coordinates; a stale local point would
    // distort the drag distance.
    QTest::mouseMove(pressed, pressed->mapFromGlobal(global), delay);
}

// A slow drag: the pointer rests before the release, so there is no flick.
void slowDrag(QWidget *w, QPoint from, QPoint to)
{
    // Both end points are turned into global coordinates before the press, while the widget is
    // still at rest. Doing it later would include the scrolling that the drag itself causes.
    const QPoint g0 = w->mapToGlobal(from);
    const QPoint g1 = w->mapToGlobal(to);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    // Halfway first, so the drag arrives as more than one move: from y 150 to y 30 the pointer
    // stops at 90 on the way.
    moveTo(w, g0 + (g1 - g0) / 2, 200);
    moveTo(w, g1, 200);
    // The 300 ms pause before the release makes the pointer's latest speed effectively zero.
    QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(g1), 300);
}

// A fast drag released while still moving.
void flick(QWidget *w, QPoint from, QPoint to)
{
    const QPoint g0 = w->mapToGlobal(from);
    const QPoint g1 = w->mapToGlobal(to);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    // Same path as the slow drag, but with 5 ms steps, so the release follows the last move almost
    // at once and the speed is still high.
    moveTo(w, g0 + (g1 - g0) / 2, 5);
    moveTo(w, g1, 5);
    QTest::mouseRelease(w, Qt::LeftButton, {}, w->mapFromGlobal(g1), 5);
}

} // namespace

// Qt Test runs each private slot as a test, except init(), which it calls before every test and
// every data row, and the slots ending in _data, which supply the rows for the test of the same
// name.
class TestKitNavigation : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        ProbeScreen::created = 0;
        ProbeScreen::disposed = 0;
    }

    // Screen navigator

    void show_setsPropertiesBeforeInitializeAndBuildsFreshScreens()
    {
        QWidget root;
        root.resize(400, 300);
        ScreenNavigator nav(&root);
        nav.setTransitionDuration(0);
        nav.addScreen<ProbeScreen>(QStringLiteral("a"), {{QStringLiteral("data"), QStringLiteral("first")}});
        nav.addScreen<ProbeScreen>(QStringLiteral("b"));
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));

        auto *a1 = qobject_cast<ProbeScreen *>(nav.show(QStringLiteral("a")));
        QVERIFY(a1);
        QVERIFY(a1->initialized);
        QCOMPARE(a1->dataAtInitialize, QStringLiteral("first"));
        QCOMPARE(a1->screenNavigator(), &nav);
        QCOMPARE(a1->screenID(), QStringLiteral("a"));

        // Changed while the screen is active. The stored value must be readable at once, and the
        // next screen built for this id must start with it.
        nav.setProperties(QStringLiteral("a"), {{QStringLiteral("data"), QStringLiteral("second")}});
        QCOMPARE(nav.properties(QStringLiteral("a")).value(QStringLiteral("data")).toString(),
                 QStringLiteral("second"));
        // The guarded pointer turns null when the screen is destroyed, so the removal can be
        // observed without touching a dangling pointer.
        QPointer<ProbeScreen> gone = a1;
        nav.show(QStringLiteral("b"));
        auto *a2 = qobject_cast<ProbeScreen *>(nav.show(QStringLiteral("a")));
        QVERIFY(a2);
        QCOMPARE(a2->dataAtInitialize, QStringLiteral("second"));
        // Three constructions: a, b, then a again. Returning to an id builds a new screen and does
        // not revive the old one.
        QCOMPARE(ProbeScreen::created, 3);
        QTRY_VERIFY(gone.isNull());
    }

    void show_plainWidgetGetsDynamicProperties()
    {
        QWidget root;
        root.resize(200, 100);
        ScreenNavigator nav(&root);
        nav.setTransitionDuration(0);
        // QWidget declares no property called page, so the value can only arrive as a dynamic
        // property. The factory returns a widget without a parent, and the navigator must adopt
        // it.
        nav.addScreen(QStringLiteral("plain"), []() { return new QWidget(); }, {{QStringLiteral("page"), 7}});
        QWidget *w = nav.show(QStringLiteral("plain"));
        QVERIFY(w);
        QCOMPARE(w->property("page").toInt(), 7);
        QCOMPARE(w->parentWidget(), &nav);
    }

    void show_sameIdAgainKeepsActiveScreen_clearGivesNewOne()
    {
        QWidget root;
        ScreenNavigator nav(&root);
        nav.setTransitionDuration(0);
        nav.addScreen<ProbeScreen>(QStringLiteral("editor"));
        QWidget *first = nav.show(QStringLiteral("editor"));
        // Showing the active id again returns the same pointer and constructs nothing, so state
        // held in the screen survives a repeated call.
        QCOMPARE(nav.show(QStringLiteral("editor")), first);
        QCOMPARE(ProbeScreen::created, 1);
        nav.clear();
        QVERIFY(nav.activeScreenID().isEmpty());
        QVERIFY(!nav.activeScreen());
        QVERIFY(nav.show(QStringLiteral("editor")) != first);
        // After clear() the same id no longer counts as active, so the second show() has to
        // construct a second screen.
        QCOMPARE(ProbeScreen::created, 2);
    }

    void show_unknownIdIsIgnored()
    {
        ScreenNavigator nav;
        // Must be registered before the call that warns. It also makes the warning mandatory: Qt
        // Test fails the test if the message never appears.
        QTest::ignoreMessage(QtWarningMsg, "ScreenNavigator: no screen is registered under \"nope\"");
        QVERIFY(!nav.show(QStringLiteral("nope")));
        QVERIFY(!nav.has(QStringLiteral("nope")));
        QVERIFY(nav.activeScreenID().isEmpty());
    }

    void changed_firesAfterActiveIdIsUpdated()
    {
        ScreenNavigator nav;
        nav.setTransitionDuration(0);
        nav.addScreen<ProbeScreen>(QStringLiteral("a"));
        nav.addScreen<ProbeScreen>(QStringLiteral("b"));
        QStringList seen;
        // Reads the id during the signal. If the signal came before the update, the list would lag
        // one step behind and start with an empty id.
        connect(&nav, &ScreenNavigator::changed, this, [&]() { seen << nav.activeScreenID(); });
        nav.show(QStringLiteral("a"));
        nav.show(QStringLiteral("b"));
        nav.clear();
        // The last entry is empty because clear() also emits changed, with no screen active by
        // then.
        QCOMPARE(seen, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString()}));
    }

    // The zero row checks that an instant change reports completion in the same queued way as an
    // animated one.
    void transitionComplete_comesQueuedAfterInitializeAndLayout_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<ScreenNavigator::Transition>("transition");
        QTest::newRow("no duration") << 0.0 << ScreenNavigator::Transition::Fade;
        QTest::newRow("fade") << 0.05 << ScreenNavigator::Transition::Fade;
        QTest::newRow("slide") << 0.05 << ScreenNavigator::Transition::SlideLeft;
    }
    void transitionComplete_comesQueuedAfterInitializeAndLayout()
    {
        QFETCH(double, duration);
        QFETCH(ScreenNavigator::Transition, transition);
        QWidget root;
        root.resize(320, 240);
        ScreenNavigator nav(&root);
        nav.setTransitionDuration(duration);
        nav.setTransition(transition);
        nav.addScreen<ProbeScreen>(QStringLiteral("a"));
        nav.addScreen<ProbeScreen>(QStringLiteral("b"));
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        nav.show(QStringLiteral("a"));
        // Lets the first transition end before the spy exists, so that only the change to b is
        // counted below.
        QTRY_VERIFY(!nav.isTransitionActive());

        QPointer<QWidget> left = nav.activeScreen();
        bool laidOutAtSignal = false;
        // The state is sampled inside the signal. Checking after the wait could pass even if the
        // layout had happened too late.
        connect(&nav, &ScreenNavigator::transitionComplete, this, [&]() {
            auto *s = qobject_cast<ProbeScreen *>(nav.activeScreen());
            laidOutAtSignal = s && s->initialized && s->resizes > 0 && s->geometry() == nav.rect();
        });
        QSignalSpy done(&nav, &ScreenNavigator::transitionComplete);
        nav.show(QStringLiteral("b"));
        QCOMPARE(done.count(), 0); // never synchronous
        QVERIFY(done.wait(2000));
        QCOMPARE(done.count(), 1);
        QVERIFY(laidOutAtSignal);
        // The outgoing screen may be deleted after the signal, hence the retrying check. Only a
        // has been disposed by then; b is still on display.
        QTRY_VERIFY(left.isNull());
        QCOMPARE(ProbeScreen::disposed, 1);
    }

    void show_duringTransitionEndsItAndDisposesBoth()
    {
        QWidget root;
        root.resize(320, 240);
        ScreenNavigator nav(&root);
        // Long enough for the following calls, made without returning to the event loop, to arrive
        // while a transition is still running.
        nav.setTransitionDuration(0.2);
        for (const char *id : {"a", "b", "c"})
            nav.addScreen<ProbeScreen>(QString::fromLatin1(id));
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QPointer<QWidget> a = nav.show(QStringLiteral("a"));
        QPointer<QWidget> b = nav.show(QStringLiteral("b"));
        // Created after a and b were shown, yet it would still catch a completion left queued by
        // them. The count of one therefore shows that the interrupted transition does not report
        // its own.
        QSignalSpy done(&nav, &ScreenNavigator::transitionComplete);
        QWidget *c = nav.show(QStringLiteral("c"));
        QVERIFY(done.wait(2000));
        // Extra time for a surplus completion to turn up; the wait above returns at the first one.
        QTest::qWait(50);
        QCOMPARE(done.count(), 1);
        QCOMPARE(nav.activeScreen(), c);
        QTRY_VERIFY(a.isNull() && b.isNull());
        // A graphics effect left over from a transition would keep altering how the final screen
        // is drawn.
        QVERIFY(!c->graphicsEffect());
    }

    void clearFromScreensOwnClickHandler_isSafe()
    {
        QWidget root;
        root.resize(320, 240);
        ScreenNavigator nav(&root);
        nav.setTransitionDuration(0);
        nav.addScreen<ProbeScreen>(QStringLiteral("end"));
        nav.addScreen<ProbeScreen>(QStringLiteral("home"));
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        auto *end = qobject_cast<ProbeScreen *>(nav.show(QStringLiteral("end")));
        QPointer<ProbeScreen> guard = end;
        // Runs inside the clicked signal of a button owned by the screen being cleared. Deleting
        // that screen immediately would destroy the button and this very function while both are
        // in use, so deletion has to wait for the event loop.
        end->onClick = [&nav]() {
            nav.clear();
            nav.show(QStringLiteral("home"));
        };
        QTest::mouseClick(end->button, Qt::LeftButton);
        QCOMPARE(nav.activeScreenID(), QStringLiteral("home"));
        QTRY_VERIFY(guard.isNull());
        // One disposal, for the end screen, although both clear() and show() ran. The home screen
        // is still active.
        QCOMPARE(ProbeScreen::disposed, 1);
    }

    void navigator_fillsParentAndItsScreen()
    {
        QWidget root;
        root.resize(300, 200);
        ScreenNavigator nav(&root);
        nav.setTransitionDuration(0);
        nav.addScreen<ProbeScreen>(QStringLiteral("a"));
        // Shown before the window is, so the sizes must be right without a visible parent at the
        // time of the call.
        QWidget *s = nav.show(QStringLiteral("a"));
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QCOMPARE(nav.geometry(), root.rect());
        root.resize(500, 400);
        // Checked without an event loop pass: the navigator and its screen must follow the parent
        // within the resize itself.
        QCOMPARE(nav.size(), QSize(500, 400));
        QCOMPARE(s->size(), QSize(500, 400));
    }

    // Scroll container

    void scrollTo_clampsToContentAndPaddings_data()
    {
        QTest::addColumn<qreal>("target");
        QTest::addColumn<qreal>("expected");
        // Content 1000 high, paddings 20 + 30, viewport 200: the range ends at 850.
        QTest::newRow("inside") << 300.0 << 300.0;
        QTest::newRow("beyond end") << 5000.0 << 850.0;
        QTest::newRow("before start") << -40.0 << 0.0;
    }
    void scrollTo_clampsToContentAndPaddings()
    {
        QFETCH(qreal, target);
        QFETCH(qreal, expected);
        ScrollContainer sc;
        sc.setContent(tallContent(1000));
        // The first and third values are the vertical paddings: the first offsets the content at
        // position 0, and both extend the range, 20 + 1000 + 30 - 200 = 850.
        sc.setPaddings(20, 0, 30, 0);
        sc.resize(300, 200);
        QCOMPARE(sc.maxVerticalScrollPosition(), 850.0);
        sc.scrollTo(target, 0);
        QCOMPARE(sc.verticalScrollPosition(), expected);
        // The content moves opposite to the position and starts at the top padding: position 300
        // puts it at -280, 850 at -830 and 0 at 20.
        QCOMPARE(sc.content()->y(), qRound(20 - expected));
    }

    void scrollTo_jumpAndAnimationEachCompleteOnce()
    {
        ScrollContainer sc;
        sc.setContent(tallContent(1000));
        sc.resize(300, 200);
        QSignalSpy scrolled(&sc, &ScrollContainer::scrolled);
        QSignalSpy completed(&sc, &ScrollContainer::scrollCompleted);
        sc.scrollTo(100, 0);
        QCOMPARE(sc.verticalScrollPosition(), 100.0);
        // A jump sets the position at once but announces completion later, and the container
        // counts as scrolling until then. Callers can thus connect after the call and still
        // receive the signal.
        QCOMPARE(completed.count(), 0);
        QVERIFY(sc.isScrolling());
        QVERIFY(completed.wait(1000));

        scrolled.clear();
        completed.clear();
        sc.scrollTo(400, 0.05);
        QVERIFY(sc.isScrolling());
        QVERIFY(completed.wait(2000));
        QCOMPARE(sc.verticalScrollPosition(), 400.0);
        // Only a lower bound, because the number of animation steps depends on timing.
        QVERIFY(scrolled.count() >= 1);
        QVERIFY(!sc.isScrolling());
        // Leaves room for a second completion to arrive before the exact count is checked.
        QTest::qWait(20);
        QCOMPARE(completed.count(), 1);
    }

    void scrollTo_supersededAnimationDoesNotComplete()
    {
        ScrollContainer sc;
        sc.setContent(tallContent(1000));
        sc.resize(300, 200);
        QSignalSpy completed(&sc, &ScrollContainer::scrollCompleted);
        sc.scrollTo(600, 0.5);
        sc.scrollTo(50, 0);
        QVERIFY(completed.wait(1000));
        // Outlasts the 0.5 second animation that the jump replaced. Had it kept running, it would
        // have added a completion or moved the position away from 50.
        QTest::qWait(600);
        QCOMPARE(completed.count(), 1);
        QCOMPARE(sc.verticalScrollPosition(), 50.0);
    }

    void content_growingExtendsTheRange()
    {
        ScrollContainer sc;
        // The layout goes onto the content widget that the container already has, with no
        // setContent() call.
        auto *layout = new QVBoxLayout(sc.content());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        sc.resize(200, 100);
        sc.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sc));
        for (int i = 0; i < 5; ++i) {
            auto *row = new QWidget();
            row->setFixedHeight(50);
            layout->addWidget(row);
        }
        // Five rows of 50 give 250, and less the viewport of 100 that leaves a range of 150. The
        // check retries because layouts are recalculated through the event loop.
        QTRY_COMPARE(sc.content()->height(), 250);
        QCOMPARE(sc.maxVerticalScrollPosition(), 150.0);
        QCOMPARE(sc.content()->width(), 200);
    }

    void drag_onButtonScrollsWithoutClicking()
    {
        ScrollContainer sc;
        QPushButton *button = nullptr;
        sc.setContent(tallContent(1000, &button));
        sc.resize(300, 200);
        sc.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sc));
        QSignalSpy clicked(button, &QPushButton::clicked);
        QSignalSpy completed(&sc, &ScrollContainer::scrollCompleted);
        slowDrag(button, {100, 150}, {100, 30});
        // From 150 to 30 is 120, the full pointer distance, so no pixels are lost to the threshold
        // at which a press becomes a drag.
        QCOMPARE(sc.verticalScrollPosition(), 120.0);
        QCOMPARE(clicked.count(), 0);
        // The button took the press, so it must also be released from its pressed look when the
        // drag takes over.
        QVERIFY(!button->isDown());
        QVERIFY(completed.wait(1000));

        // A tap still reaches the button.
        QTest::mouseClick(button, Qt::LeftButton, {}, {100, 150});
        // The click point is in button coordinates: with 120 scrolled away, y 150 appears at 30 in
        // the viewport. The earlier drag must leave nothing behind that swallows this click.
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(sc.verticalScrollPosition(), 120.0);
    }

    void drag_ignoredWhenScrollingIsOff_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("enabled");
        // Each row turns off dragging through one switch only, leaving the other in its permissive
        // state.
        QTest::newRow("vertical scroll locked") << true << true;
        QTest::newRow("scrolling disabled") << false << false;
    }
    void drag_ignoredWhenScrollingIsOff()
    {
        QFETCH(bool, locked);
        QFETCH(bool, enabled);
        ScrollContainer sc;
        QPushButton *button = nullptr;
        sc.setContent(tallContent(1000, &button));
        sc.resize(300, 200);
        sc.setVerticalScrollLocked(locked);
        sc.setScrollEnabled(enabled);
        sc.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sc));
        slowDrag(button, {100, 150}, {100, 30});
        QCOMPARE(sc.verticalScrollPosition(), 0.0);
        sc.scrollTo(70, 0);
        QCOMPARE(sc.verticalScrollPosition(), 70.0); // programmatic scrolling still works
    }

    void flick_throwsBeyondTheDraggedDistance()
    {
        ScrollContainer sc;
        QPushButton *button = nullptr;
        sc.setContent(tallContent(3000, &button));
        sc.resize(300, 200);
        // Without a throw animation the final position is reached by the time the release returns,
        // so it can be checked directly.
        sc.setThrowDuration(0);
        sc.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sc));
        QSignalSpy completed(&sc, &ScrollContainer::scrollCompleted);
        flick(button, {100, 150}, {100, 90});
        // The pointer travels 150 - 90 = 60; anything beyond that comes from the throw.
        QVERIFY(sc.verticalScrollPosition() > 60.0);
        QVERIFY(completed.wait(1000));
        QCOMPARE(completed.count(), 1);
    }

    void strip_scrollsHorizontallyOnly()
    {
        ScrollContainer sc;
        sc.setOrientation(Qt::Horizontal);
        auto *content = new QWidget();
        content->setMinimumWidth(900);
        sc.setContent(content);
        sc.resize(300, 64);
        sc.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sc));
        // Content 900 less viewport 300. The content's height follows the viewport, which leaves
        // no vertical range.
        QCOMPARE(sc.maxHorizontalScrollPosition(), 600.0);
        QCOMPARE(sc.content()->height(), 64);
        slowDrag(&sc, {250, 30}, {100, 30});
        QCOMPARE(sc.horizontalScrollPosition(), 150.0);
        // A purely vertical drag of 50 pixels, which must not move a horizontal strip.
        slowDrag(&sc, {150, 10}, {150, 60});
        QCOMPARE(sc.verticalScrollPosition(), 0.0);
        // With horizontal orientation the single target value applies to the horizontal position
        // and is clamped to 600.
        sc.scrollTo(9999, 0);
        QCOMPARE(sc.horizontalScrollPosition(), 600.0);
    }

    // Paging scroll container

    void scrollToPage_positionsFromIndexAndWidthWithoutLayoutPass()
    {
        PagingScrollContainer pc;
        for (int i = 0; i < 5; ++i)
            pc.addPage(new QWidget());
        pc.resize(300, 200); // never shown: no layout pass has run
        pc.scrollToPage(3, 0);
        // Page index times width, 3 * 300. The range ends where the last page starts, 4 * 300 =
        // 1200, and index 17 is clamped to that page.
        QCOMPARE(pc.horizontalScrollPosition(), 900.0);
        QCOMPARE(pc.pageIndex(), 3);
        QCOMPARE(pc.page(3)->geometry(), QRect(900, 0, 300, 200));
        QCOMPARE(pc.maxHorizontalScrollPosition(), 1200.0);
        pc.scrollToPage(17, 0);
        QCOMPARE(pc.pageIndex(), 4);
    }

    void scrollToPage_beforeFirstResizeIsTakenUpByIt()
    {
        QWidget root;
        root.resize(400, 300);
        auto *pc = new PagingScrollContainer(&root);
        // With zero width every page would start at 0, so page 2 has no usable position yet. The
        // index has to be remembered and turned into 2 * 250 = 500 by the first real resize.
        pc->setGeometry(0, 0, 0, 0);
        for (int i = 0; i < 4; ++i)
            pc->addPage(new QWidget());
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        pc->scrollToPage(2, 0);
        QCOMPARE(pc->pageIndex(), 2);
        pc->setGeometry(0, 0, 250, 100);
        QCOMPARE(pc->horizontalScrollPosition(), 500.0);
        QCOMPARE(pc->pageIndex(), 2);
    }

    void scrollToPage_jumpToCurrentPositionStillCompletes()
    {
        PagingScrollContainer pc;
        for (int i = 0; i < 3; ++i)
            pc.addPage(new QWidget());
        pc.resize(300, 200);
        QSignalSpy scrolled(&pc, &ScrollContainer::scrolled);
        QSignalSpy completed(&pc, &ScrollContainer::scrollCompleted);
        pc.scrollToPage(0, 0);
        QVERIFY(completed.wait(1000));
        QCOMPARE(completed.count(), 1);
        // Page 0 already sits at position 0, so nothing scrolls, but code waiting for the
        // completion must still get it.
        QCOMPARE(scrolled.count(), 0);
    }

    void pageIndex_isTargetDuringAnimatedScroll()
    {
        PagingScrollContainer pc;
        for (int i = 0; i < 6; ++i)
            pc.addPage(new QWidget());
        pc.resize(300, 200);
        QList<int> indexAtScrolled;
        bool completedAfterLastScroll = false;
        connect(&pc, &ScrollContainer::scrolled, this, [&]() {
            // Recorded at every step to show that the index is the target throughout, not the page
            // currently passing by.
            indexAtScrolled << pc.pageIndex();
            // Reset on each scroll step, so the flag ends up true only if no step follows the
            // completion.
            completedAfterLastScroll = false;
        });
        connect(&pc, &ScrollContainer::scrollCompleted, this, [&]() { completedAfterLastScroll = true; });
        QSignalSpy completed(&pc, &ScrollContainer::scrollCompleted);
        pc.scrollToPage(4, 0.1);
        QCOMPARE(pc.pageIndex(), 4);
        QVERIFY(pc.isScrolling());
        QVERIFY(completed.wait(2000));
        QVERIFY(!indexAtScrolled.isEmpty());
        for (int i : std::as_const(indexAtScrolled))
            QCOMPARE(i, 4);
        QVERIFY(completedAfterLastScroll);
        QCOMPARE(pc.horizontalScrollPosition(), 1200.0);
    }

    void drag_snapsToPageOnRelease_data()
    {
        QTest::addColumn<int>("startPage");
        QTest::addColumn<int>("dx");
        QTest::addColumn<bool>("fast");
        QTest::addColumn<int>("expected");
        // Pages are 300 wide, so a slow drag needs more than 150 to change page: 100 stays, 200
        // goes on. A flick needs less, 40 being enough. From page 2 at 600, dragging back 170
        // gives 430, which is nearer to 300 than to 600. The last two rows check that neither end
        // can be passed.
        QTest::newRow("short slow drag stays") << 0 << -100 << false << 0;
        QTest::newRow("long slow drag goes on") << 0 << -200 << false << 1;
        QTest::newRow("short flick goes on") << 0 << -40 << true << 1;
        QTest::newRow("flick back") << 2 << 40 << true << 1;
        QTest::newRow("slow drag back past half") << 2 << 170 << false << 1;
        QTest::newRow("flick beyond last page") << 3 << -60 << true << 3;
        QTest::newRow("drag before first page") << 0 << 120 << false << 0;
    }
    void drag_snapsToPageOnRelease()
    {
        QFETCH(int, startPage);
        QFETCH(int, dx);
        QFETCH(bool, fast);
        QFETCH(int, expected);
        PagingScrollContainer pc;
        // Snapping without animation puts the final position in place as soon as the release is
        // handled.
        pc.setSnapDuration(0);
        for (int i = 0; i < 4; ++i)
            pc.addPage(new QWidget());
        pc.resize(300, 200);
        pc.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pc));
        pc.scrollToPage(startPage, 0);
        // Lets the queued completion of the jump above be delivered before the spy is attached;
        // otherwise it would be counted as the drag's.
        QTest::qWait(1);
        QSignalSpy completed(&pc, &ScrollContainer::scrollCompleted);
        QWidget *page = pc.page(startPage);
        // Starts on the side that leaves room for the movement: 250 - 200 = 50 and 50 + 170 = 220
        // both stay within the 300 pixel page.
        const QPoint from(dx < 0 ? 250 : 50, 100);
        if (fast)
            flick(page, from, from + QPoint(dx, 0));
        else
            slowDrag(page, from, from + QPoint(dx, 0));
        QCOMPARE(pc.pageIndex(), expected);
        QCOMPARE(pc.horizontalScrollPosition(), expected * 300.0);
        QVERIFY(completed.wait(1000));
        QTest::qWait(10);
        QCOMPARE(completed.count(), 1);
    }

    void drag_directionLockSendsVerticalDragsToThePage()
    {
        PagingScrollContainer pc;
        pc.setSnapDuration(0);
        QList<ScrollContainer *> pages;
        for (int i = 0; i < 3; ++i) {
            // Each page is itself a vertical scroll container, so one press on a row concerns two
            // nested containers and the drag direction decides which of them scrolls.
            auto *page = new ScrollContainer();
            page->setContent(tallContent(1000));
            pc.addPage(page);
            pages << page;
        }
        pc.resize(300, 200);
        pc.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pc));
        QWidget *row = pages[0]->content()->findChild<QPushButton *>();
        QVERIFY(row);

        // Mostly vertical, with some sideways drift: the page scrolls, the pages do not move.
        slowDrag(row, {150, 160}, {120, 60});
        // The vertical travel is 160 - 60 = 100; the 30 pixels sideways are dropped entirely and
        // not passed to the outer container.
        QCOMPARE(pages[0]->verticalScrollPosition(), 100.0);
        QCOMPARE(pc.horizontalScrollPosition(), 0.0);

        // Mostly horizontal: the container pages, the page keeps its vertical position.
        slowDrag(row, {250, 100}, {50, 130});
        // 200 pixels sideways is past half a page, so the container moves on, while the 30 pixels
        // downwards must not reach the page.
        QCOMPARE(pc.pageIndex(), 1);
        QCOMPARE(pages[0]->verticalScrollPosition(), 100.0);
    }

    void drag_ignoredWhileScrollingIsSwitchedOff()
    {
        PagingScrollContainer pc;
        pc.setSnapDuration(0);
        for (int i = 0; i < 3; ++i)
            pc.addPage(new QWidget());
        pc.resize(300, 200);
        pc.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pc));
        pc.setScrollEnabled(false);
        // 230 pixels would be enough to change page. The same drag succeeds below once scrolling
        // is on again, which shows that the switch alone stopped it.
        slowDrag(pc.page(0), {250, 100}, {20, 100});
        QCOMPARE(pc.horizontalScrollPosition(), 0.0);
        pc.setScrollEnabled(true);
        slowDrag(pc.page(0), {250, 100}, {20, 100});
        QCOMPARE(pc.pageIndex(), 1);
    }

    void resize_keepsThePageShown()
    {
        PagingScrollContainer pc;
        for (int i = 0; i < 4; ++i)
            pc.addPage(new QWidget());
        pc.resize(300, 200);
        pc.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pc));
        pc.scrollToPage(2, 0);
        QSignalSpy completed(&pc, &ScrollContainer::scrollCompleted);
        // The jump is fully finished before the resize, so the new position comes from the resize
        // and not from a pending scroll.
        QVERIFY(completed.wait(1000));
        pc.resize(500, 300);
        QCOMPARE(pc.pageIndex(), 2);
        // The position is recalculated from the index, 2 * 500. Keeping the old 600 would leave
        // the view between pages 1 and 2.
        QCOMPARE(pc.horizontalScrollPosition(), 1000.0);
        QCOMPARE(pc.page(2)->geometry(), QRect(1000, 0, 500, 300));
    }

    void removedOrDeletedPage_leavesTheContainer()
    {
        PagingScrollContainer pc;
        for (int i = 0; i < 3; ++i)
            pc.addPage(new QWidget());
        pc.resize(300, 200);
        pc.scrollToPage(2, 0);
        // Deleted behind the container's back, without removePage(). The container must notice,
        // and as the current page was the last one, the index falls to 1 and the position to 1 *
        // 300.
        delete pc.page(2);
        QCOMPARE(pc.pageCount(), 2);
        QCOMPARE(pc.pageIndex(), 1);
        QCOMPARE(pc.horizontalScrollPosition(), 300.0);
        QWidget *first = pc.page(0);
        pc.removePage(first);
        QCOMPARE(pc.pageCount(), 1);
        // Removal hands the page back without a parent, so the caller owns it and has to delete
        // it.
        QVERIFY(!first->parentWidget());
        delete first;
    }
};

// Supplies main() and the application object. The moc output is included after it because classes
// with Q_OBJECT defined in a source file must be complete before their generated code is compiled.
QTEST_MAIN(TestKitNavigation)
#include "tst_kit_navigation.moc"
