#pragma once

// A small automation object for tests, served on the session bus at
// "/org/zeq/TestCalc" with the interface "org.zeq.TestCalc": SetSymbol and
// GetSymbol over a map of values, Scale(s name, d factor) that multiplies
// a stored number, and Mixed(s, i, b, u) that stores the four values it
// received as the text "mixed" ("a b|3|true|1"). Its introspection lists a
// signal and a property after the methods, as dbus-python lists them. Its bus name holds the process id, so that
// tests running side by side on one bus do not meet.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <map>
#include <string>
#include <unistd.h>

namespace platform {

class TestCalculator : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override {
    return R"(<interface name="org.zeq.TestCalc">
      <method name="SetSymbol"><arg direction="in" type="s"/><arg direction="in" type="v"/></method>
      <method name="GetSymbol"><arg direction="in" type="s"/><arg direction="out" type="v"/></method>
      <method name="Scale"><arg direction="in" type="s"/><arg direction="in" type="d"/></method>
      <method name="Mixed"><arg direction="in" type="s"/><arg direction="in" type="i"/><arg direction="in" type="b"/><arg direction="in" type="u"/></method>
      <signal name="Changed"><arg type="s"/><arg type="d"/></signal>
      <property name="Count" type="i" access="read"/>
    </interface>)";
  }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    const QList<QVariant> args = message.arguments();
    const QString name = args.value(0).toString();
    if (message.member() == "Introspect") {
      connection.send(message.createReply("<node>" + introspect(QString()) + "</node>"));
    } else if (message.member() == "SetSymbol" && args.size() == 2) {
      symbols[name] = args[1].value<QDBusVariant>().variant();
      connection.send(message.createReply());
    } else if (message.member() == "GetSymbol" && symbols.count(name)) {
      connection.send(message.createReply(QVariant::fromValue(QDBusVariant(symbols[name]))));
    } else if (message.member() == "Scale" && args.size() == 2 && symbols.count(name)) {
      symbols[name] = symbols[name].toDouble() * args[1].toDouble();
      connection.send(message.createReply());
    } else if (message.member() == "Mixed" && args.size() == 4) {
      symbols["mixed"] = QStringList{args[0].toString(), args[1].toString(), args[2].toBool() ? "true" : "false",
                                     args[3].toString()}
                             .join('|');
      connection.send(message.createReply());
    } else {
      connection.send(message.createErrorReply(QDBusError::InvalidArgs, "no"));
    }
    return true;
  }
  std::map<QString, QVariant> symbols;
};

// Serves a TestCalculator while it lives; Registered() is false without a bus.
class ServedTestCalculator {
 public:
  ServedTestCalculator() : m_name("org.zeq.TestCalc.p" + std::to_string(getpid())) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_bRegistered = bus.isConnected() && bus.registerVirtualObject("/org/zeq/TestCalc", &calculator) &&
                    bus.registerService(QString::fromStdString(m_name));
  }
  ~ServedTestCalculator() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject("/org/zeq/TestCalc");
    bus.unregisterService(QString::fromStdString(m_name));
  }
  bool Registered() const { return m_bRegistered; }
  // The object's programmatic identifier: bus name and path.
  std::wstring Identifier() const {
    return std::wstring(m_name.begin(), m_name.end()) + L"/org/zeq/TestCalc";
  }
  TestCalculator calculator;

 private:
  std::string m_name;
  bool m_bRegistered = false;
};

}  // namespace platform
