#pragma once

// A blocking method call on the session bus that says why it failed, in
// words a macro's EMSG can carry: the partner did not answer in time, left
// the bus first, or answered with an error of its own.

#include <QDBusConnection>
#include <QDBusMessage>
#include <string>

namespace platform {

// The answer to `call` within `timeout` ms; on failure (an error answer)
// `failure` says why.
QDBusMessage CallOnBus(QDBusConnection bus, const QDBusMessage& call, int timeout, std::wstring& failure);

// Why an answer of the wrong type cannot be used: what came, what was wanted.
std::wstring WrongAnswer(const QDBusMessage& answer, const char* wanted);

}  // namespace platform
