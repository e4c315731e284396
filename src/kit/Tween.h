#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

class QVariantAnimation;
class QWidget;

namespace Tween {
// Calls `fn` after `seconds` on the event thread; never fires once `owner` is destroyed.
void delayedCall(QObject *owner, double seconds, std::function<void()> fn);

// A tween from `from` to `to` over `seconds`, owned by `owner` (stopped and deleted with it). `step` gets
// every value; `done` runs when the tween ends (not when it is stopped or its owner dies). With a duration of
// 0 the last value and `done` are delivered queued, so callers see the same order as with a real duration.
QVariantAnimation *tween(QObject *owner, const QVariant &from, const QVariant &to, double seconds,
                         std::function<void(const QVariant &)> step, std::function<void()> done = {},
                         QEasingCurve easing = QEasingCurve::OutCubic);

// Fades a kit widget's alpha. A fade started on a widget replaces the fade still running on it.
QVariantAnimation *fade(QWidget *w, qreal to, double seconds, std::function<void()> done = {});
// Stops the fade running on the widget, if any.
void stopFade(QWidget *w);
} // namespace Tween
