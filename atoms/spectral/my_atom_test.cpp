/*
 * Runs MYATOM in the test harness: a table multiplies one vector by each kind of factor, and a
 * second test separates refusals by when they come. A factor vector of the wrong length or a
 * VECTOR that grows fails in a cycle, a scalar VECTOR already at preparation.
 */
#include <functional>
#include <string>
#include <vector>

#include "atoms/spectral/level_atoms_test_support.h"

namespace {

TEST_F(LevelAtoms, MyAtomScalesByAnyData) {
  struct SCase {
    const char* m_pszName;
    std::function<void(CAtomHarness&)> m_any;
    std::vector<double> m_result;
  } const cases[] = {
      {"on", [](CAtomHarness& h) { h.SetConstant(L"ANYDATA", std::wstring(L"on")); }, {1, -2, 3}},
      {"off", [](CAtomHarness& h) { h.SetConstant(L"ANYDATA", std::wstring(L"off")); }, {0, -0.0, 0}},
      {"2.5", [](CAtomHarness& h) { h.SetConstant(L"ANYDATA", 2.5); }, {2.5, -5, 7.5}},
      {"nothing", [](CAtomHarness&) {}, {1, -2, 3}},
      {"a vector", [](CAtomHarness& h) { FeedValue(h, L"ANYDATA", Vec({2, 0, -1})); }, {2, -0.0, -3}},
  };
  for (const SCase& c : cases) {
    CAtomHarness h(L"MYATOM");
    FeedValue(h, L"VECTOR", Vec({1, -2, 3}));
    c.m_any(h);
    ASSERT_TRUE(h.Prepare()) << c.m_pszName;
    ASSERT_TRUE(h.RunSteady(3)) << c.m_pszName;
    // Doubles compare by value here, so 0.0 and -0.0 are equal and the sign of a zero product is
    // not checked.
    EXPECT_EQ(ValuesOf(h.Output(L"RESULT")), c.m_result) << c.m_pszName;
  }
}

TEST_F(LevelAtoms, MyAtomRefusesVectorsOfAnotherLength) {
  CAtomHarness h(L"MYATOM");
  FeedValue(h, L"VECTOR", Vec({1, 2, 3}));
  FeedValue(h, L"ANYDATA", Vec({1, 2, 3, 4}));
  ASSERT_TRUE(h.Prepare());
  // Preparation looks at VECTOR alone, so the four factors are refused in the first cycle, before
  // RESULT is written.
  EXPECT_EQ(h.Run(1), 0);
  EXPECT_EQ(h.Error(), L"atom MYATOM, inputs are vectors of different length");
  EXPECT_EQ(ValuesOf(h.Output(L"RESULT")), (std::vector<double>{0, 0, 0}));

  // The work array is sized by VECTOR at preparation.
  CAtomHarness grown(L"MYATOM");
  FeedValue(grown, L"VECTOR", Vec({1, 2, 3}));
  ASSERT_TRUE(grown.Prepare());
  // Cycle 0 completes with three values, cycle 1 stops at four: the count is 1.
  EXPECT_EQ(grown.Run(2, [&](int n) { FeedValue(grown, L"VECTOR", n ? Vec({1, 2, 3, 4}) : Vec({1, 2, 3})); }), 1);
  EXPECT_EQ(grown.Error(), L"atom MYATOM, VECTOR has changed its length");

  CAtomHarness scalar(L"MYATOM");
  scalar.SetConstant(L"VECTOR", 1.0);
  EXPECT_FALSE(scalar.Prepare());
  EXPECT_EQ(scalar.Error(), L"atom MYATOM, VECTOR is no vector");
}

}  // namespace
