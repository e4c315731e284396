#include "kit/Kit.h"
#include "kit/KitWidget.h"
#include "kit/Tween.h"

#include <QPointer>
#include <QTest>
#include <QVariantAnimation>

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
};

void TestKitTween::delayedCall_neverFiresAfterOwnerIsGone()
{
    bool fired = false;
    auto *owner = new QObject;
    Tween::delayedCall(owner, 0.01, [&fired] { fired = true; });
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
    Tween::tween(
        &owner, 0.0, 1.0, 0.05, [&values](const QVariant &v) { values << v.toDouble(); },
        [&done, &values] { done = !values.isEmpty(); });
    QTRY_VERIFY(done);
    QCOMPARE(values.last(), 1.0);
    for (int i = 1; i < values.size(); ++i)
        QVERIFY(values.at(i) >= values.at(i - 1));
}

void TestKitTween::tween_ownerDestroyedStopsWithoutDone()
{
    bool done = false;
    int steps = 0;
    auto *owner = new QObject;
    QPointer<QVariantAnimation> anim = Tween::tween(
        owner, 0.0, 1.0, 10, [&steps](const QVariant &) { ++steps; }, [&done] { done = true; });
    QVERIFY(anim);
    QTest::qWait(20);
    delete owner;
    QVERIFY(anim.isNull());
    const int before = steps;
    QTest::qWait(30);
    QCOMPARE(steps, before);
    QVERIFY(!done);

    // The same for a zero-duration tween whose owner goes before the queued delivery.
    auto *owner2 = new QObject;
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

QTEST_MAIN(TestKitTween)
#include "tst_kit_tween.moc"
