/*
 * Checks AutomationObject against a small calculator that the fixture serves on the session bus.
 * Each test creates its own object, sends values or method calls, and mostly judges the result by
 * reading symbols back, so both directions of the conversion are exercised. The calculator sits on
 * the default session connection while the object uses its named one, so the messages really cross
 * the bus.
 */
#include "platform/automation/automation_object.h"
#include "platform/automation/automation_test_support.h"

#include <gtest/gtest.h>

#include <QDBusConnection>

#include "platform/ui/event_loop_test_support.h"

namespace platform {
namespace {

class Automation : public testing::Test {
 protected:
  // m_served is constructed before SetUp runs and has already tried to register. Without a bus the
  // test is skipped; with a bus, a failed registration is an error.
  void SetUp() override {
    if (!QDBusConnection::sessionBus().isConnected()) GTEST_SKIP() << "no session bus";
    ASSERT_TRUE(m_served.Registered());
  }
  ServedTestCalculator m_served;
};

TEST_F(Automation, ValuesCrossInEveryForm) {
  RunInServedThread([this] {
    AutomationObject object;
    std::wstring error;
    ASSERT_TRUE(object.Create(m_served.Identifier(), error));
    AutomationValue text{AutomationValue::kText, L"abc", 0, {}, 0, 0};
    AutomationValue number{AutomationValue::kNumber, {}, 3.5, {}, 0, 0};
    AutomationValue vector{AutomationValue::kVector, {}, 0, {1, 2, 3}, 0, 0};
    // Two rows of three: unequal sides and distinct numbers would expose swapped dimensions or a
    // wrong row order.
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
    // The calculator answers an unknown symbol with an error, which GetSymbol turns into kNone.
    EXPECT_EQ(object.GetSymbol(L"missing").kind, AutomationValue::kNone);
  });
}

TEST_F(Automation, MethodsTakeTextArgumentsInTheirDeclaredTypes) {
  RunInServedThread([this] {
    AutomationObject object;
    std::wstring error;
    ASSERT_TRUE(object.Create(m_served.Identifier(), error));
    ASSERT_TRUE(object.SetSymbol(L"n", {AutomationValue::kNumber, {}, 2, {}, 0, 0}));
    // "n" stays a string and "4" becomes a double, so the stored 2 turns into 8.
    EXPECT_TRUE(object.InvokeWithStrings(L"Scale", {L"n", L"4"}));
    EXPECT_EQ(object.GetSymbol(L"n").number, 8);
    // Three refusals made before any message is sent: a text that is no number, one argument where
    // two are declared, and a method missing from the introspection.
    EXPECT_FALSE(object.InvokeWithStrings(L"Scale", {L"n", L"four"}));
    EXPECT_FALSE(object.InvokeWithStrings(L"Scale", {L"n"}));
    EXPECT_FALSE(object.InvokeWithStrings(L"Unknown", {}));
  });
}

// A text becomes an integer or a truth value only where it is one; any
// other is refused with its type named, and nothing is sent.
TEST_F(Automation, IntegerAndTruthArgumentsTakeOnlyTheirOwnTexts) {
  struct Case {
    const wchar_t* integer;
    const wchar_t* truth;
    const wchar_t* received;  // "" when refused
    const wchar_t* failure;
  };
  const Case cases[] = {
      {L"3", L"1", L"a b|3|true|1", L""},
      {L"-3", L"TRUE", L"a b|-3|true|1", L""},
      {L"3", L"True", L"a b|3|true|1", L""},
      {L"3", L"0", L"a b|3|false|1", L""},
      {L"3", L"false", L"a b|3|false|1", L""},
      {L"3", L"FALSE", L"a b|3|false|1", L""},
      {L"3.5", L"1", L"", L"'3.5' is no value of type 'i'"},
      {L"3", L"yes", L"", L"'yes' is no value of type 'b'"},
      {L"3", L"maybe", L"", L"'maybe' is no value of type 'b'"},
      {L"3", L"2", L"", L"'2' is no value of type 'b'"},
      {L"3", L"", L"", L"'' is no value of type 'b'"},
  };
  RunInServedThread([&] {
    AutomationObject object;
    std::wstring error;
    ASSERT_TRUE(object.Create(m_served.Identifier(), error));
    for (const Case& c : cases) {
      SCOPED_TRACE(std::wstring(c.integer) + L" " + c.truth);
      // Overwrites what the row before left, so that the text read back below can only come from
      // this row's call.
      ASSERT_TRUE(object.SetSymbol(L"mixed", {AutomationValue::kText, L"", 0, {}, 0, 0}));
      // Success is expected exactly for the rows that name a received text.
      EXPECT_EQ(object.InvokeWithStrings(L"Mixed", {L"a b", c.integer, c.truth, L"1"}), *c.received != 0);
      if (*c.failure) {
        EXPECT_EQ(object.GetFailure(), c.failure);
      }
      EXPECT_EQ(object.GetSymbol(L"mixed").text, c.received);
    }
  });
}

TEST_F(Automation, MissingObjectsAreRefused) {
  RunInServedThread([] {
    AutomationObject object;
    std::wstring error;
    EXPECT_FALSE(object.Create(L"org.zeq.Nobody", error));
    EXPECT_FALSE(error.empty());
    // The failed Create left no interface name, so this call and the next are refused locally
    // without reaching the bus.
    EXPECT_FALSE(object.SetSymbol(L"x", {AutomationValue::kNumber, {}, 1, {}, 0, 0}));
    EXPECT_EQ(object.GetSymbol(L"x").kind, AutomationValue::kNone);
  });
}

}  // namespace
}  // namespace platform
