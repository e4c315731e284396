/*
 * Queues a timer and a faked network reply, runs the call, and notes the order in which the three
 * are done. Whatever the call did not dispatch itself is dispatched by the wait afterwards, so it
 * lands behind "returned".
 */
#include "support/EventOrder.h"

#include "platform/Http.h"
#include "platform/HttpRequest.h"
#include "support/FakeNetwork.h"

#include <QTest>
#include <QTimer>
#include <memory>

QStringList EventOrder::around(const std::function<void()> &call)
{
    auto order = std::make_shared<QStringList>();
    // Receiver for the timer and both connections: they end with it when the function returns.
    QObject context;
    FakeNetwork net;
    net.handler = [](const FakeRequest &) { return FakeResponse::ok(QByteArrayLiteral("<ok/>")); };
    Http::getInstance().setManager(&net);

    QTimer::singleShot(0, &context, [order] { order->append(QStringLiteral("timer")); });
    HttpRequest *request = HttpRequest::get(QStringLiteral("http://127.0.0.1:9/ping"));
    QObject::connect(request, &HttpRequest::succeeded, &context,
                     [order](const QByteArray &) { order->append(QStringLiteral("reply")); });
    // A failure counts as a reply too, as only its moment matters.
    QObject::connect(request, &HttpRequest::failed, &context,
                     [order](const QString &) { order->append(QStringLiteral("reply")); });
    request->start();

    call();
    order->append(QStringLiteral("returned"));

    // Marked when either never ran, so the result cannot pass for an orderly one.
    if (!QTest::qWaitFor(
            [order] {
                return order->contains(QStringLiteral("timer")) && order->contains(QStringLiteral("reply"));
            },
            10000))
        order->append(QStringLiteral("still queued"));
    // Must come before net goes out of scope, or Http would keep a dangling manager.
    Http::getInstance().setManager(nullptr);
    return *order;
}
