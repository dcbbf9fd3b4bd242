/*
 * Runs the arithmetic atoms through a harness and compares Y with worked results, chiefly from one
 * table with a row per keyword and operand shape. Each row feeds its operands, prepares the atom,
 * which fixes the shapes and the route, and then runs three cycles. The remaining tests cover what
 * the table can't show: a result ready at preparation, inputs that change between cycles, and
 * operand shapes that must be refused.
 */
#include <limits>

#include "atoms/elementary/elementary_atoms_test_support.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using ArithmeticAtoms = ElementaryAtoms;

// An empty m_b means that B is never fed. The expected type of Y isn't stored, as it follows from
// m_a.
struct SCase {
  const wchar_t* m_pszKeyword;
  SOperandValue m_a;
  SOperandValue m_b;  // unused by one-operand atoms
  std::vector<double> m_y;
};

// The POW rows with a negative scalar base show the exponent being truncated first: 1/3 becomes 0
// and gives 1, 2.7 becomes 2 and gives 64, NaN becomes 0 and gives 1, and 1e10 saturates to the
// odd 2147483647, hence -Inf.
TEST_F(ArithmeticAtoms, ComputeEveryRowPerCycle) {
  // LOG raises vector elements to this value, so a 0 in a vector gives log10(m), while a scalar 0
  // gives the fixed -307.
  const double m = std::numeric_limits<double>::min();
  const SCase cases[] = {
      {L"ABS", Sc(-2.5), {}, {2.5}},
      {L"ABS", Vec({-1, 0, 3}), {}, {1, 0, 3}},
      {L"TRUNC", Vec({2.7, -2.7, 1e12, -1e12, kNaN}), {}, {2, -2, 2147483647.0, -2147483648.0, 0}},
      {L"ROUND", Vec({2.5, -2.5, -2.7, -0.4, -0.6, 0.5, 3e9, kNaN}), {}, {3, -2, -3, 0, -1, 1, 2147483647.0, 0}},
      {L"ROUND", Sc(-0.6), {}, {-1}},
      {L"ADD", Vec({1, 2}), Sc(10), {11, 12}},
      {L"SUB", Sc(5), Sc(3), {2}},
      {L"SUB", Vec({5, 5}), Sc(3), {2, 2}},
      {L"SUB", Vec({5, 6}), Vec({3, 1}), {2, 5}},
      {L"MUL", Vec({1, 2}), Vec({3, 4}), {3, 8}},
      {L"DIV", Sc(1), Sc(0), {0}},
      {L"DIV", Vec({1, -1, 0, 4}), Vec({0, 0, 0, 2}), {kInf, -kInf, 0, 2}},
      {L"DIV", Vec({1, 2}), Sc(0), {0, 0}},
      {L"DIV", Vec({1, 2}), Sc(4), {0.25, 0.5}},
      {L"MOD", Sc(-7), Sc(3), {-1}},
      {L"MOD", Sc(7), Sc(0), {0}},
      {L"MOD", Vec({7, -7, 5}), Vec({3, 3, 0}), {1, -1, 0}},
      {L"POW", Sc(-8), Sc(1.0 / 3.0), {1}},
      {L"POW", Sc(-8), Sc(2.7), {64}},
      {L"POW", Sc(0), Sc(-1), {0}},
      {L"POW", Sc(-2), Sc(1e10), {-kInf}},
      {L"POW", Sc(-2), Sc(kNaN), {1}},
      {L"POW", Vec({2, 3}), Sc(2), {4, 9}},
      {L"POW", Vec({2, 4}), Vec({3, 0.5}), {8, 2}},
      {L"LOG", Sc(100), Sc(10), {2}},
      {L"LOG", Sc(0), Sc(10), {-307}},
      {L"LOG", Sc(5), Sc(-2), {0}},
      {L"LOG", Sc(kNaN), Sc(10), {0}},
      {L"LOG", Vec({100, 0}), Sc(10), {2, std::log10(m)}},
      {L"LOG", Vec({8, 1}), Sc(2), {3, 0}},
      {L"LOG", Vec({8, 100}), Vec({2, 10}), {3, 2}},
  };
  for (const SCase& c : cases) {
    CAtomHarness h(c.m_pszKeyword);
    ASSERT_TRUE(h.IsValid()) << c.m_pszKeyword;
    FeedValue(h, L"A", c.m_a);
    if (!c.m_b.m_values.empty()) FeedValue(h, L"B", c.m_b);
    ASSERT_TRUE(h.Prepare()) << c.m_pszKeyword;
    ASSERT_TRUE(h.RunSteady(3)) << c.m_pszKeyword;
    const std::vector<double> y = ValuesOf(h.Output(L"Y"));
    EXPECT_TRUE(SameValues(y, c.m_y)) << testing::PrintToString(c.m_pszKeyword) << " gave "
                                      << testing::PrintToString(y);
    // Checking A alone is enough, because a vector B is accepted only with a vector A.
    EXPECT_EQ(h.Output(L"Y").GetType(), c.m_a.m_bVector ? CShellData::TypeVector : CShellData::TypeScalar);
  }
}

// No cycle is run: Setup itself computes 6 * 7 for two scalars and hands it to ShapeScalar.
TEST_F(ArithmeticAtoms, ConstantScalarsGiveTheResultAtPreparation) {
  CAtomHarness h(L"MUL");
  h.SetConstant(L"A", 6.0);
  h.SetConstant(L"B", 7.0);
  ASSERT_TRUE(h.Prepare());
  EXPECT_EQ(h.Output(L"Y").GetScalar(), 42.0);
}

// The last cycle has n = 2, so A is {2, 20} and Y must be {3, 21}; a result kept from preparation
// would be {1, 1}.
TEST_F(ArithmeticAtoms, FollowTheInputFromCycleToCycle) {
  CAtomHarness h(L"ADD");
  FeedValue(h, L"A", Vec({0, 0}));
  h.SetConstant(L"B", 1.0);
  ASSERT_TRUE(h.Prepare());
  std::vector<double> seen;
  h.Run(3, [&](int n) {
    const double v[] = {double(n), double(10 * n)};
    h.Feed(L"A").SetVectorFrom(2, v);
  });
  EXPECT_EQ(ValuesOf(h.Output(L"Y")), (std::vector<double>{3, 21}));
}

// A scalar A can't take a vector B, even though ADD is commutative, and two vectors must agree in
// length.
TEST_F(ArithmeticAtoms, OperandShapesThatMatchNoRowFailPreparation) {
  const std::pair<SOperandValue, SOperandValue> cases[] = {
      {Sc(1), Vec({1, 2})},
      {Vec({1, 2}), Vec({1, 2, 3})},
  };
  for (const auto& [a, b] : cases) {
    CAtomHarness h(L"ADD");
    FeedValue(h, L"A", a);
    FeedValue(h, L"B", b);
    EXPECT_FALSE(h.Prepare());
  }
  CAtomHarness text(L"ABS");
  text.SetConstant(L"A", std::wstring(L"x"));
  EXPECT_FALSE(text.Prepare());
}

}  // namespace
