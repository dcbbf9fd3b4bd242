#include "platform/automation/automation_object.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <atomic>
#include <functional>
#include <map>
#include <thread>

namespace platform {
namespace {

// A small automation object: SetSymbol and GetSymbol over a map of values,
// and Scale(s name, d factor) that multiplies a stored number.
class Calculator : public QDBusVirtualObject {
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

void InWorker(const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {});
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  worker.join();
}

class Automation : public testing::Test {
 protected:
  void SetUp() override {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) GTEST_SKIP() << "no session bus";
    ASSERT_TRUE(bus.registerVirtualObject("/org/zeq/TestCalc", &m_calculator));
    ASSERT_TRUE(bus.registerService("org.zeq.TestCalc"));
  }
  void TearDown() override {
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterObject("/org/zeq/TestCalc");
    bus.unregisterService("org.zeq.TestCalc");
  }
  Calculator m_calculator;
};

TEST_F(Automation, ValuesCrossInEveryForm) {
  InWorker([] {
    AutomationObject object;
    std::wstring error;
    ASSERT_TRUE(object.Create(L"org.zeq.TestCalc", error));
    AutomationValue text{AutomationValue::kText, L"abc", 0, {}, 0, 0};
    AutomationValue number{AutomationValue::kNumber, {}, 3.5, {}, 0, 0};
    AutomationValue vector{AutomationValue::kVector, {}, 0, {1, 2, 3}, 0, 0};
    AutomationValue matrix{AutomationValue::kMatrix, {}, 0, {1, 2, 3, 4, 5, 6}, 2, 3};
    for (const auto& [name, value] : {std::pair{L"t", text}, {L"n", number}, {L"v", vector}, {L"m", matrix}})
      EXPECT_TRUE(object.SetSymbol(name, value));
    EXPECT_EQ(object.GetSymbol(L"t").text, L"abc");
    EXPECT_EQ(object.GetSymbol(L"n").number, 3.5);
    EXPECT_EQ(object.GetSymbol(L"v").values, (std::vector<double>{1, 2, 3}));
    const AutomationValue m = object.GetSymbol(L"m");
    EXPECT_EQ(m.kind, AutomationValue::kMatrix);
    EXPECT_EQ(m.rows, 2);
    EXPECT_EQ(m.columns, 3);
    EXPECT_EQ(m.values, matrix.values);
    EXPECT_EQ(object.GetSymbol(L"missing").kind, AutomationValue::kNone);
  });
}

TEST_F(Automation, MethodsTakeTextArgumentsInTheirDeclaredTypes) {
  InWorker([] {
    AutomationObject object;
    std::wstring error;
    ASSERT_TRUE(object.Create(L"org.zeq.TestCalc/org/zeq/TestCalc", error));
    ASSERT_TRUE(object.SetSymbol(L"n", {AutomationValue::kNumber, {}, 2, {}, 0, 0}));
    EXPECT_TRUE(object.InvokeWithStrings(L"Scale", {L"n", L"4"}));
    EXPECT_EQ(object.GetSymbol(L"n").number, 8);
    EXPECT_FALSE(object.InvokeWithStrings(L"Scale", {L"n", L"four"}));
    EXPECT_FALSE(object.InvokeWithStrings(L"Scale", {L"n"}));
    EXPECT_FALSE(object.InvokeWithStrings(L"Unknown", {}));
  });
}

TEST_F(Automation, MissingObjectsAreRefused) {
  InWorker([] {
    AutomationObject object;
    std::wstring error;
    EXPECT_FALSE(object.Create(L"org.zeq.Nobody", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(object.SetSymbol(L"x", {AutomationValue::kNumber, {}, 1, {}, 0, 0}));
    EXPECT_EQ(object.GetSymbol(L"x").kind, AutomationValue::kNone);
  });
}

}  // namespace
}  // namespace platform
