#pragma once

#include <QStringList>
#include <functional>

// Whether a call runs events of the event thread before it returns. A 0 ms timer and a network reply
// (through a FakeNetwork put in Http's place for the call) are queued first; then `call` runs. The result
// lists "timer", "reply" and "returned" in the order they happened; a call that dispatches no event gives
// "returned" first. The application's own network manager is in place again afterwards.
namespace EventOrder {
QStringList around(const std::function<void()> &call);
} // namespace EventOrder
