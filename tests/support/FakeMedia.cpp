/*
 * Answers media requests through a zero timer with a copy of the prepared outcome, so changing
 * `next` afterwards does not affect a request already made.
 */
#include "support/FakeMedia.h"

#include <QTimer>

namespace {
void answerLater(QObject *context, const MediaOutcome &outcome,
                 const std::function<void(const MediaOutcome &)> &done)
{
    // The guarded pointer drops the answer if the requester is deleted first.
    const QPointer<QObject> ctx(context);
    QTimer::singleShot(0, [ctx, outcome, done] {
        if (ctx && done)
            done(outcome);
    });
}
} // namespace

void FakeCamera::capture(QObject *context, Done done)
{
    if (!available)
        return;
    ++requests;
    answerLater(context, next, done);
}

void FakePhotoLibrary::browse(QObject *context, Done done)
{
    ++requests;
    answerLater(context, next, done);
}

void FakeFilePicker::open(const QString &title, QObject *context, Done done)
{
    titles.append(title);
    answerLater(context, next, done);
}
