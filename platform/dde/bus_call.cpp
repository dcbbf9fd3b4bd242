#include "platform/dde/bus_call.h"

#include <QDBusError>
#include <chrono>

namespace platform {

QDBusMessage CallOnBus(QDBusConnection bus, const QDBusMessage& call, int timeout, std::wstring& failure) {
  failure.clear();
  if (!bus.isConnected()) {
    failure = L"no connection to the session bus";
    return QDBusMessage::createError(QDBusError::Disconnected, QString());
  }
  const auto start = std::chrono::steady_clock::now();
  QDBusMessage answer = bus.call(call, QDBus::Block, timeout);
  if (answer.type() == QDBusMessage::ReplyMessage) return answer;
  const QString name = answer.errorName();
  // The bus says "no reply" both when the time ran out and when the partner
  // left with the call unanswered; only the clock tells them apart (the
  // time-out may end a millisecond early).
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  if (name == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
      (name == QLatin1String("org.freedesktop.DBus.Error.NoReply") && waited.count() * 100 >= int64_t{timeout} * 95))
    failure = L"the partner did not answer within " + std::to_wstring(timeout) + L" ms";
  else if (name == QLatin1String("org.freedesktop.DBus.Error.NoReply"))
    failure = L"the partner left without answering";
  else if (name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
    failure = L"the partner is no longer on the bus";
  else
    failure = L"the partner answered with an error: " + name.toStdWString() + L": " +
              answer.errorMessage().toStdWString();
  return answer;
}

std::wstring WrongAnswer(const QDBusMessage& answer, const char* wanted) {
  return L"the partner answered with the wrong type: '" + answer.signature().toStdWString() + L"' for '" +
         QString::fromLatin1(wanted).toStdWString() + L"'";
}

}  // namespace platform
