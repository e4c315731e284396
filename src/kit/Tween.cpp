#include "kit/Tween.h"

#include "kit/Kit.h"
#include "kit/KitClock.h"

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

namespace {
// Set on a tween that was stopped. A zero-duration tween never runs, so stop() alone cannot keep its
// queued delivery from landing.
constexpr char CANCELLED[] = "kitTweenCancelled";

// A single-shot timer on the kit's clock, a child of `owner` (so it dies with it), deleted after it fired.
void clockedCall(QObject *owner, int ms, std::function<void()> fn)
{
    auto *timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, fn = std::move(fn)]() {
        // Off its owner first: `fn` may destroy the owner, and with it a child timer still in its signal.
        timer->setParent(nullptr);
        timer->deleteLater();
        if (fn)
            fn();
    });
    timer->start(ms);
    KitClock::getInstance().follow(timer);
}
} // namespace

namespace Tween {

void delayedCall(QObject *owner, double seconds, std::function<void()> fn)
{
    clockedCall(owner, qMax(0, int(seconds * 1000.0)), std::move(fn));
}

QVariantAnimation *tween(QObject *owner, const QVariant &from, const QVariant &to, double seconds,
                         std::function<void(const QVariant &)> step, std::function<void()> done,
                         QEasingCurve easing)
{
    auto *anim = new QVariantAnimation(owner);
    anim->setStartValue(from);
    anim->setEndValue(to);
    anim->setEasingCurve(easing);
    if (seconds <= 0) {
        clockedCall(anim, 0, [anim, to, step, done]() {
            if (anim->property(CANCELLED).toBool())
                return;
            if (step)
                step(to);
            if (done)
                done();
            anim->deleteLater();
        });
        return anim;
    }
    anim->setDuration(int(seconds * 1000.0));
    if (step)
        QObject::connect(anim, &QVariantAnimation::valueChanged, anim, [step](const QVariant &v) { step(v); });
    QObject::connect(anim, &QVariantAnimation::finished, anim, [anim, done]() {
        if (done)
            done();
        anim->deleteLater();
    });
    anim->start();
    KitClock::getInstance().follow(anim);
    return anim;
}

void stopFade(QWidget *w)
{
    const QVariant v = w->property("kitFade");
    if (auto *old = qobject_cast<QVariantAnimation *>(v.value<QObject *>())) {
        old->setProperty(CANCELLED, true);
        old->stop();
        old->deleteLater();
    }
    w->setProperty("kitFade", QVariant());
}

QVariantAnimation *fade(QWidget *w, qreal to, double seconds, std::function<void()> done)
{
    stopFade(w);
    QPointer<QWidget> guard(w);
    QVariantAnimation *anim = tween(
        w, Kit::alpha(w), to, seconds,
        [guard](const QVariant &v) {
            if (guard)
                Kit::setAlpha(guard, v.toReal());
        },
        [guard, done]() {
            if (guard)
                guard->setProperty("kitFade", QVariant());
            if (done)
                done();
        },
        QEasingCurve::Linear);
    w->setProperty("kitFade", QVariant::fromValue<QObject *>(anim));
    return anim;
}

} // namespace Tween
