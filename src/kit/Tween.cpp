#include "kit/Tween.h"

#include "kit/Kit.h"

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

namespace {
// Set on a tween that was stopped. A zero-duration tween never runs, so stop() alone cannot keep its
// queued delivery from landing.
constexpr char CANCELLED[] = "kitTweenCancelled";
} // namespace

namespace Tween {

void delayedCall(QObject *owner, double seconds, std::function<void()> fn)
{
    // QTimer::singleShot with a context object drops the call when the context is destroyed.
    QTimer::singleShot(qMax(0, int(seconds * 1000.0)), owner, std::move(fn));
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
        QTimer::singleShot(0, anim, [anim, to, step, done]() {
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
