/*
 * Drives tweens, alpha fades, delayed calls and followed timers on the real event loop and checks
 * when their callbacks arrive. A case starts work through Tween, lets the loop turn with
 * QTest::qWait, idle or a QTRY macro, then compares flags, collected values or the widget's alpha.
 * The first cases cover ownership, queued delivery and replacement with the clock running; the
 * pausedClock cases stop and resume the clock through Kit::setPaused. That paused state is shared
 * and outlives a case, so those cases hold a ClockGuard.
 */
#include "kit/Kit.h"
#include "kit/KitClock.h"
#include "kit/KitWidget.h"
#include "kit/Tween.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>

namespace {
// Resumes the kit's clock however a test ends, so one failure does not freeze the cases after it.
struct ClockGuard
{
    // Declared ahead of the widget or owner in the cases that use it, so it is destroyed after
    // them: the clock resumes once the objects owning the pending work are gone.
    ~ClockGuard() { Kit::setPaused(false); }
};

// Waits on the event loop for `ms`, the clock staying as it is.
void idle(int ms)
{
    // Measures real time, so the wait also ends while the kit's clock is paused. Events run in 5
    // ms slices, and the total can overshoot `ms` a little.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QTest::qWait(5);
}
} // namespace

class TestKitTween : public QObject
{
    Q_OBJECT

private slots:
    void delayedCall_neverFiresAfterOwnerIsGone();
    void delayedCall_firesForLivingOwner();
    void tween_zeroDurationDeliversLastValueThenDoneQueued();
    void tween_stepsThenDoneWithRealDuration();
    void tween_ownerDestroyedStopsWithoutDone();
    void fade_newFadeReplacesRunningOne();
    void stopFade_cancelsZeroDurationFadeBeforeItLands();

    void pausedClock_holdsEachKindAndResumesWhereItStood_data();
    void pausedClock_holdsEachKindAndResumesWhereItStood();
    void pausedClock_delayedCallFiresWithTheTimeItHadLeft();
    void pausedClock_ownerDestroyedWhilePausedNeverFires();
    void pausedClock_stoppedFadeStaysStoppedAfterResume();
    void pausedClock_followedTimerGetsItsIntervalBack_data();
    void pausedClock_followedTimerGetsItsIntervalBack();
    void pausedClock_onlyChangesAreSignalled();
};

void TestKitTween::delayedCall_neverFiresAfterOwnerIsGone()
{
    bool fired = false;
    auto *owner = new QObject;
    Tween::delayedCall(owner, 0.01, [&fired] { fired = true; });
    // The timed and the zero-delay call are both pending when the owner goes, since the event loop
    // has not run yet. The 50 ms wait below outlasts the 10 ms delay.
    Tween::delayedCall(owner, 0, [&fired] { fired = true; });
    delete owner;
    QTest::qWait(50);
    QVERIFY(!fired);
}

void TestKitTween::delayedCall_firesForLivingOwner()
{
    QObject owner;
    int fired = 0;
    Tween::delayedCall(&owner, 0, [&fired] { ++fired; });
    QCOMPARE(fired, 0); // never from inside the call
    QTRY_COMPARE(fired, 1);
    Tween::delayedCall(&owner, 0.02, [&fired] { ++fired; });
    QTRY_COMPARE(fired, 2);
}

void TestKitTween::tween_zeroDurationDeliversLastValueThenDoneQueued()
{
    QObject owner;
    QStringList order;
    QPointer<QVariantAnimation> anim = Tween::tween(
        &owner, 0.0, 10.0, 0,
        [&order](const QVariant &v) { order << QStringLiteral("step %1").arg(v.toDouble()); },
        [&order] { order << QStringLiteral("done"); });
    // Even a zero duration delivers nothing from inside the call. The comparison below takes the
    // whole list, so a "step 0" ahead of "step 10" would fail it too.
    QVERIFY(order.isEmpty());
    QTRY_COMPARE(order, (QStringList{QStringLiteral("step 10"), QStringLiteral("done")}));
    // The animation object cleans itself up.
    QTRY_VERIFY(anim.isNull());
}

void TestKitTween::tween_stepsThenDoneWithRealDuration()
{
    QObject owner;
    QList<double> values;
    bool done = false;
    // `done` turns true only if at least one value arrived first, so an end without steps makes
    // the wait below time out.
    Tween::tween(
        &owner, 0.0, 1.0, 0.05, [&values](const QVariant &v) { values << v.toDouble(); },
        [&done, &values] { done = !values.isEmpty(); });
    QTRY_VERIFY(done);
    // The end value must be hit exactly. Neighbouring values may be equal but must not fall.
    QCOMPARE(values.last(), 1.0);
    for (int i = 1; i < values.size(); ++i)
        QVERIFY(values.at(i) >= values.at(i - 1));
}

void TestKitTween::tween_ownerDestroyedStopsWithoutDone()
{
    bool done = false;
    int steps = 0;
    auto *owner = new QObject;
    // Ten seconds is far longer than the case runs, so the tween cannot end by itself and `done`
    // could only come from the deletion.
    QPointer<QVariantAnimation> anim = Tween::tween(
        owner, 0.0, 1.0, 10, [&steps](const QVariant &) { ++steps; }, [&done] { done = true; });
    QVERIFY(anim);
    QTest::qWait(20);
    delete owner;
    // Checked before the event loop runs again: the animation must go together with its owner, not
    // by a deferred delete.
    QVERIFY(anim.isNull());
    const int before = steps;
    QTest::qWait(30);
    QCOMPARE(steps, before);
    QVERIFY(!done);

    // The same for a zero-duration tween whose owner goes before the queued delivery.
    auto *owner2 = new QObject;
    // Reuses `steps` and `done`, so `before` still holds as the baseline: one late step or end
    // from this tween shows in the checks below.
    Tween::tween(
        owner2, 0.0, 1.0, 0, [&steps](const QVariant &) { ++steps; }, [&done] { done = true; });
    delete owner2;
    QTest::qWait(20);
    QCOMPARE(steps, before);
    QVERIFY(!done);
}

void TestKitTween::fade_newFadeReplacesRunningOne()
{
    KitWidget w;
    bool firstDone = false, secondDone = false;
    Tween::fade(&w, 0.0, 10, [&firstDone] { firstDone = true; });
    QTest::qWait(20);
    Tween::fade(&w, 1.0, 0, [&secondDone] { secondDone = true; });
    QTRY_VERIFY(secondDone);
    QCOMPARE(Kit::alpha(&w), 1.0);
    // Gives a first fade that was still running time to pull the alpha below 1.0 again or to
    // report its end.
    QTest::qWait(30);
    QVERIFY(!firstDone);
    QCOMPARE(Kit::alpha(&w), 1.0);
}

void TestKitTween::stopFade_cancelsZeroDurationFadeBeforeItLands()
{
    KitWidget w;
    Kit::setAlpha(&w, 1.0);
    bool done = false;
    QPointer<QVariantAnimation> anim = Tween::fade(&w, 0.0, 0, [&done] { done = true; });
    // Called before the event loop has turned, so the fade's delivery is still queued. Had it
    // landed, the alpha would be 0.0 instead of 1.0.
    Tween::stopFade(&w);
    QTRY_VERIFY(anim.isNull());
    QCoreApplication::processEvents();
    QCOMPARE(Kit::alpha(&w), 1.0);
    QVERIFY(!done);

    // A zero-duration fade replaced by another: only the later one lands.
    bool firstDone = false, secondDone = false;
    Tween::fade(&w, 0.0, 0, [&firstDone] { firstDone = true; });
    Tween::fade(&w, 0.5, 0, [&secondDone] { secondDone = true; });
    QTRY_VERIFY(secondDone);
    QCoreApplication::processEvents();
    QVERIFY(!firstDone);
    QCOMPARE(Kit::alpha(&w), 0.5);
}

// What a case starts: a tween, a fade or a delayed call, each with a real or a zero duration, started
// before the clock pauses or while it stands. None of them may move while the clock stands; each ends after
// the clock resumes, tweens going on from the value where they stood.
void TestKitTween::pausedClock_holdsEachKindAndResumesWhereItStood_data()
{
    // The columns must match the order of the streamed values in each row and the names and types
    // in the QFETCH lines of the test.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("startWhilePaused");
    QTest::newRow("tween-runningWhenPaused") << QStringLiteral("tween") << 0.3 << false;
    QTest::newRow("tween-startedWhilePaused") << QStringLiteral("tween") << 0.3 << true;
    QTest::newRow("tween-zeroDurationStartedWhilePaused") << QStringLiteral("tween") << 0.0 << true;
    QTest::newRow("tween-zeroDurationQueuedWhenPaused") << QStringLiteral("tween") << 0.0 << false;
    QTest::newRow("fade-runningWhenPaused") << QStringLiteral("fade") << 0.3 << false;
    QTest::newRow("fade-startedWhilePaused") << QStringLiteral("fade") << 0.3 << true;
    QTest::newRow("fade-zeroDurationStartedWhilePaused") << QStringLiteral("fade") << 0.0 << true;
    QTest::newRow("delayedCall-runningWhenPaused") << QStringLiteral("delayedCall") << 0.3 << false;
    QTest::newRow("delayedCall-startedWhilePaused") << QStringLiteral("delayedCall") << 0.3 << true;
    QTest::newRow("delayedCall-zeroDelayStartedWhilePaused") << QStringLiteral("delayedCall") << 0.0 << true;
    QTest::newRow("delayedCall-zeroDelayQueuedWhenPaused") << QStringLiteral("delayedCall") << 0.0 << false;
}

void TestKitTween::pausedClock_holdsEachKindAndResumesWhereItStood()
{
    QFETCH(QString, kind);
    QFETCH(double, seconds);
    QFETCH(bool, startWhilePaused);
    ClockGuard guard;
    KitWidget w;
    Kit::setAlpha(&w, 1.0);
    QList<double> values;
    bool done = false;

    // Starts the row's kind of work with `w` as its owner. Linear easing makes a tween's value
    // follow the elapsed share of its duration, so the window checked before pausing means between
    // 5 and 95 percent.
    auto begin = [&] {
        if (kind == QLatin1String("tween"))
            Tween::tween(
                &w, 0.0, 1.0, seconds, [&values](const QVariant &v) { values << v.toDouble(); },
                [&done] { done = true; }, QEasingCurve::Linear);
        else if (kind == QLatin1String("fade"))
            Tween::fade(&w, 0.0, seconds, [&done] { done = true; });
        else
            Tween::delayedCall(&w, seconds, [&done] { done = true; });
    };
    // Gives the observable position: the alpha for a fade, otherwise the last step value. With no
    // steps the index is -1, out of range, and the fallback -1 is returned; for a delayed call
    // that is the result throughout.
    auto current = [&] {
        return kind == QLatin1String("fade") ? Kit::alpha(&w) : values.value(values.size() - 1, -1);
    };

    if (startWhilePaused) {
        Kit::setPaused(true);
        begin();
    } else {
        begin();
        // Pauses timed tweens and fades in mid-run, so the resume has a position to go on from.
        // Delayed calls pass at once. Zero-duration rows skip the wait, because turning the loop
        // here would deliver the work that must still be queued at the pause.
        if (seconds > 0)
            QTRY_VERIFY(kind == QLatin1String("delayedCall") || (current() > 0.05 && current() < 0.95));
        Kit::setPaused(true);
    }
    QVERIFY(Kit::isPaused());
    // Both are taken after the work was started and the clock paused. A tween without a step yet
    // stands at -1, which any value from 0 to 1 passes in the check after the resume.
    const double stood = current();
    const qsizetype stepsBefore = values.size();

    // Longer than the whole duration: a clock that does not hold lets everything end here.
    idle(int(seconds * 1000) + 150);
    QVERIFY2(!done, "ended while the clock stood");
    QCOMPARE(current(), stood);
    if (kind == QLatin1String("tween") && startWhilePaused)
        QVERIFY(values.size() <= qMax<qsizetype>(stepsBefore, 1)); // at most the start value
    else
        QCOMPARE(values.size(), stepsBefore);

    Kit::setPaused(false);
    QTRY_VERIFY(done);
    if (kind == QLatin1String("tween")) {
        QCOMPARE(values.last(), 1.0);
        // Going on from where it stood, not from the start.
        for (qsizetype i = stepsBefore; i < values.size(); ++i)
            QVERIFY2(values.at(i) >= stood,
                     qPrintable(QStringLiteral("%1 < %2").arg(values.at(i)).arg(stood)));
    } else if (kind == QLatin1String("fade")) {
        QCOMPARE(Kit::alpha(&w), 0.0);
    }
}

void TestKitTween::pausedClock_delayedCallFiresWithTheTimeItHadLeft()
{
    ClockGuard guard;
    QObject owner;
    bool fired = false;
    Tween::delayedCall(&owner, 0.8, [&fired] { fired = true; });
    // Uses up about 550 of the 800 ms. The 900 ms pause is longer than the whole delay, so a call
    // that ignored the pause would have fired by its end.
    idle(550);
    QVERIFY(!fired);
    Kit::setPaused(true);
    idle(900);
    QVERIFY(!fired);
    Kit::setPaused(false);
    QVERIFY(!fired); // never from inside the resume
    // About 0.25 s were left; a call that started its delay over would need 0.8 s.
    QElapsedTimer sinceResume;
    sinceResume.start();
    QTRY_VERIFY_WITH_TIMEOUT(fired, 2000);
    QVERIFY2(sinceResume.elapsed() < 650, qPrintable(QString::number(sinceResume.elapsed())));
}

void TestKitTween::pausedClock_ownerDestroyedWhilePausedNeverFires()
{
    ClockGuard guard;
    bool fired = false;
    bool done = false;
    auto *owner = new QObject;
    Tween::delayedCall(owner, 0.05, [&fired] { fired = true; });
    Tween::tween(owner, 0.0, 1.0, 0.05, {}, [&done] { done = true; });
    // This tween is still queued when the clock pauses, and the two above have 50 ms to run. The
    // empty step callbacks leave only the ends to watch, and 150 ms after the resume covers them
    // all.
    Tween::tween(owner, 0.0, 1.0, 0, {}, [&done] { done = true; });
    Kit::setPaused(true);
    delete owner;
    Kit::setPaused(false);
    idle(150);
    QVERIFY(!fired);
    QVERIFY(!done);
}

void TestKitTween::pausedClock_stoppedFadeStaysStoppedAfterResume()
{
    ClockGuard guard;
    KitWidget w;
    Kit::setAlpha(&w, 1.0);
    bool done = false;
    Tween::fade(&w, 0.0, 0.3, [&done] { done = true; });
    // Waits until the fade has visibly moved, so that a running fade is stopped and not one still
    // at its start value.
    QTRY_VERIFY(Kit::alpha(&w) < 1.0);
    Kit::setPaused(true);
    Tween::stopFade(&w);
    // Read after the stop, as the value to be kept. The 400 ms after the resume exceed the full
    // 300 ms, so a fade that came back to life would show.
    const qreal stood = Kit::alpha(&w);
    Kit::setPaused(false);
    idle(400);
    QVERIFY(!done);
    QCOMPARE(Kit::alpha(&w), stood);
}

void TestKitTween::pausedClock_followedTimerGetsItsIntervalBack_data()
{
    QTest::addColumn<bool>("singleShot");
    QTest::newRow("singleShot") << true;
    QTest::newRow("repeating") << false;
}

void TestKitTween::pausedClock_followedTimerGetsItsIntervalBack()
{
    QFETCH(bool, singleShot);
    ClockGuard guard;
    QTimer timer;
    timer.setSingleShot(singleShot);
    timer.setInterval(300);
    int shots = 0;
    connect(&timer, &QTimer::timeout, this, [&shots] { ++shots; });
    timer.start();
    // The timer is already running when it is handed over. After 150 ms about 150 of its 300 ms
    // are left, and the 400 ms pause would be long enough for a shot if the timer went on.
    KitClock::getInstance().follow(&timer);
    idle(150);
    Kit::setPaused(true);
    QVERIFY(!timer.isActive());
    idle(400);
    QCOMPARE(shots, 0);
    Kit::setPaused(false);
    QVERIFY(timer.isActive());
    QTRY_COMPARE(shots, 1);
    // The shorter shot after the pause does not become the timer's interval.
    QCOMPARE(timer.interval(), 300);
    // After its shot a single-shot timer is stopped, while a repeating one must still be running.
    QCOMPARE(timer.isActive(), !singleShot);
}

void TestKitTween::pausedClock_onlyChangesAreSignalled()
{
    ClockGuard guard;
    QList<bool> seen;
    connect(&KitClock::getInstance(), &KitClock::pausedChanged, this, [&seen](bool p) { seen << p; });
    Kit::setPaused(true);
    Kit::setPaused(true);
    Kit::setPaused(false);
    Kit::setPaused(false);
    QCOMPARE(seen, (QList<bool>{true, false}));
    // The lambda refers to the local `seen`, but the receiver is the test object, which outlives
    // this function. Left connected, a later signal would write to a destroyed list.
    KitClock::getInstance().disconnect(this);
}

// Creates the application object that timers and queued calls need. The moc output is included
// after the class because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestKitTween)
#include "tst_kit_tween.moc"
