#pragma once

// A blocking method call on the session bus that says why it failed, in
// words a macro's EMSG can carry: the partner did not answer in time, left
// the bus first, or answered with an error of its own.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <functional>
#include <string>

namespace platform {

// The answer to `call` within `timeout` ms; on failure (an error answer)
// `failure` says why.
QDBusMessage CallOnBus(QDBusConnection bus, const QDBusMessage& call, int timeout, std::wstring& failure);

// Asks the bus once, without waiting, who owns the unique name `name` now,
// and calls `gone` in `context`'s thread when the answer is nobody (or
// another connection). Asked right after a watch of the name is added on
// the same connection, it catches a partner that left before the watch was
// in force: the bus answers after it has taken the watch.
void IfGoneFromBus(QDBusConnection bus, const QString& name, QObject* context, std::function<void()> gone);

// Why an answer of the wrong type cannot be used: what came, what was wanted.
std::wstring WrongAnswer(const QDBusMessage& answer, const char* wanted);

}  // namespace platform
