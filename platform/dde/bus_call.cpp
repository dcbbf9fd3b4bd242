#include "platform/dde/bus_call.h"

#include <QDBusError>
#include <QDBusPendingCallWatcher>

namespace platform {

namespace {

// Whether the bus name still has an owner; asked of the bus itself, which
// is safe from any thread.
bool IsOnBus(QDBusConnection bus, const QString& service) {
  QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                    QStringLiteral("/org/freedesktop/DBus"),
                                                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
  ask << service;
  const QDBusMessage answer = bus.call(ask);
  return answer.type() == QDBusMessage::ReplyMessage && answer.arguments().value(0).toBool();
}

}  // namespace

void IfGoneFromBus(QDBusConnection bus, const QString& name, QObject* context, std::function<void()> gone) {
  QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                    QStringLiteral("/org/freedesktop/DBus"),
                                                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
  ask << name;
  // A child of the context, so that no answer arrives after the context is gone.
  auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(ask), context);
  QObject::connect(pending, &QDBusPendingCallWatcher::finished, context,
                   [name, gone = std::move(gone)](QDBusPendingCallWatcher* call) {
                     call->deleteLater();
                     const QDBusMessage answer = call->reply();
                     const bool left = answer.type() == QDBusMessage::ReplyMessage
                                           ? answer.arguments().value(0).toString() != name
                                           : answer.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
                     if (left) gone();
                   });
}

QDBusMessage CallOnBus(QDBusConnection bus, const QDBusMessage& call, int timeout, std::wstring& failure) {
  failure.clear();
  if (!bus.isConnected()) {
    failure = L"no connection to the session bus";
    return QDBusMessage::createError(QDBusError::Disconnected, QString());
  }
  QDBusMessage answer = bus.call(call, QDBus::Block, timeout);
  if (answer.type() == QDBusMessage::ReplyMessage) return answer;
  const QString name = answer.errorName();
  // The bus says "no reply" both when the time ran out and when the partner
  // left with the call unanswered; whether it is still on the bus tells
  // them apart (the bus has dropped a leaving partner's names by the time it
  // answers for it).
  const bool noReply = name == QLatin1String("org.freedesktop.DBus.Error.NoReply");
  if (name == QLatin1String("org.freedesktop.DBus.Error.Timeout") ||
      (noReply && IsOnBus(bus, call.service())))
    failure = L"the partner did not answer within " + std::to_wstring(timeout) + L" ms";
  else if (noReply)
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
