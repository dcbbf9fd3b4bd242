#pragma once

// A small automation object for tests, served on the session bus at
// "/org/zeq/TestCalc" with the interface "org.zeq.TestCalc": SetSymbol and
// GetSymbol over a map of values, and Scale(s name, d factor) that
// multiplies a stored number.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <map>

namespace platform {

class TestCalculator : public QDBusVirtualObject {
 public:
  QString introspect(const QString&) const override {
    return R"(<interface name="org.zeq.TestCalc">
      <method name="SetSymbol"><arg direction="in" type="s"/><arg direction="in" type="v"/></method>
      <method name="GetSymbol"><arg direction="in" type="s"/><arg direction="out" type="v"/></method>
      <method name="Scale"><arg direction="in" type="s"/><arg direction="in" type="d"/></method>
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
  ServedTestCalculator() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_bRegistered = bus.isConnected() && bus.registerVirtualObject("/org/zeq/TestCalc", &calculator) &&
                    bus.registerService("org.zeq.TestCalc");
  }
  ~ServedTestCalculator() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject("/org/zeq/TestCalc");
    bus.unregisterService("org.zeq.TestCalc");
  }
  bool Registered() const { return m_bRegistered; }
  TestCalculator calculator;

 private:
  bool m_bRegistered = false;
};

}  // namespace platform
