/*
 * Tests the IF atom with Then 1 and Else -1, so the sign of Y tells whether the relation held.
 * Operator is fed as a value, which lets a test change it between cycles.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "atoms/spectral/level_atoms_test_support.h"

namespace {

std::unique_ptr<CAtomHarness> If(double a, double code, double b) {
  auto h = std::make_unique<CAtomHarness>(L"IF");
  FeedValue(*h, L"A", Sc(a));
  FeedValue(*h, L"Operator", Sc(code));
  FeedValue(*h, L"B", Sc(b));
  h->SetConstant(L"Then", 1.0);
  h->SetConstant(L"Else", -1.0);
  return h;
}

TEST_F(LevelAtoms, IfChoosesByTheRelation) {
  // NaN makes all comparisons false; only code 5, the negation of equality, holds.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct SCase {
    double m_a, m_b;
    std::vector<double> m_byCode;  // Y for the codes 0 to 5
  } const cases[] = {
      {2, 2, {-1, -1, 1, 1, 1, -1}},
      {3, 2, {1, -1, 1, -1, -1, 1}},
      {1, 2, {-1, 1, -1, 1, -1, 1}},
      {nan, 2, {-1, -1, -1, -1, -1, 1}},
  };
  for (const SCase& c : cases) {
    std::vector<double> got;
    for (int code = 0; code < 6; ++code) {
      auto h = If(c.m_a, code, c.m_b);
      ASSERT_TRUE(h->Prepare());
      ASSERT_EQ(h->Run(1), 1);
      got.push_back(h->Output(L"Y").GetScalar());
    }
    EXPECT_EQ(got, c.m_byCode) << c.m_a << " " << c.m_b;
  }
}

TEST_F(LevelAtoms, IfTruncatesTheOperator) {
  // 4.7 compares as 4; a code that leaves 0 to 5 later leaves Y as it was.
  auto h = If(2, 4.7, 2);
  ASSERT_TRUE(h->Prepare());
  // Codes 6 and -3 keep the 1 from 4.7; code 1 then gives -1, and -0.5 truncates to 0, where 2 > 2
  // fails too.
  const std::vector<double> codes = {4.7, 6, -3, 1, -0.5};
  EXPECT_EQ(ScalarsByCycle(*h, L"Y", 5, [&](int k) { FeedValue(*h, L"Operator", Sc(codes[static_cast<size_t>(k)])); }),
            (std::vector<double>{1, 1, 1, -1, -1}));
  EXPECT_TRUE(h->RunSteady(3));

  // Preparation checks the range before truncation, so -0.5 and 5.5 are refused here although a
  // later cycle would accept them as 0 and 5.
  for (const double code : {6.0, -0.5, 5.5}) {
    auto bad = If(2, code, 2);
    EXPECT_FALSE(bad->Prepare()) << code;
    EXPECT_EQ(bad->Error(), L"atom IF, Operator out of range 0 to 5");
  }
  CAtomHarness missing(L"IF");
  missing.SetConstant(L"Operator", 1.0);
  missing.SetConstant(L"B", 1.0);
  EXPECT_FALSE(missing.Prepare());
  EXPECT_EQ(missing.Error(), L"atom IF, A missing");
}

}  // namespace
