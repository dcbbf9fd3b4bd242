/*
 * Checks the PEAKS atom from outside through a harness: vectors and constants go in, Prepare must
 * accept or refuse them, and after two steady cycles the outputs are compared. A table of curves
 * covers ordering, neighbourhood width, refinement, threshold, count and range. Separate tests
 * cover an explicit axis with a threshold curve, and the exact error texts, including those for a
 * length that changes after Prepare.
 */
#include <string>

#include "atoms/spectral/spectral_atoms_test_support.h"

namespace {

using PeaksAtom = SpectralAtoms;

struct SPeaksCase {
  const wchar_t* m_pszName;
  std::vector<double> m_y;
  std::vector<std::pair<const wchar_t*, double>> m_numbers;  // constants
  const wchar_t* m_pszSort;
  std::vector<double> m_x, m_yOut, m_ix;  // the first places of the outputs
  double m_m;
};

// Must stay in the namespace of SPeaksCase, since googletest finds it by argument-dependent
// lookup; failures then show the case's name.
void PrintTo(const SPeaksCase& c, std::ostream* os) { *os << testing::PrintToString(c.m_pszName); }

class PeaksCases : public SpectralAtoms, public testing::WithParamInterface<SPeaksCase> {};

TEST_P(PeaksCases, FindsOrdersAndRefines) {
  const SPeaksCase& c = GetParam();
  CAtomHarness h(L"PEAKS");
  FeedVector(h, L"Y", c.m_y);
  for (const auto& [name, value] : c.m_numbers) h.SetConstant(name, value);
  // A null sort word leaves SORT unset, which the case "by x" uses to pin the default order.
  if (c.m_pszSort) h.SetConstant(L"SORT", std::wstring(c.m_pszSort));
  ASSERT_TRUE(h.Prepare());
  ASSERT_TRUE(h.RunSteady(2));
  const auto head = [](const std::vector<double>& v, size_t n) { return std::vector<double>(v.begin(), v.begin() + n); };
  const std::vector<double> x = ValuesOf(h.Output(L"X"));
  // Fatal, because the loop below indexes x by the expected count.
  ASSERT_GE(x.size(), c.m_x.size());
  const std::vector<double> y = ValuesOf(h.Output(L"Y"));
  for (size_t i = 0; i < c.m_x.size(); ++i) {
    EXPECT_NEAR(x[i], c.m_x[i], 1e-12) << i;
    EXPECT_NEAR(y[i], c.m_yOut[i], 1e-12) << i;
  }
  EXPECT_EQ(head(ValuesOf(h.Output(L"IX")), c.m_ix.size()), c.m_ix);
  EXPECT_EQ(h.Output(L"M").GetScalar(), c.m_m);
}

// Refinement fits a parabola through three samples: for 0, 1, 0.5 the offset is (0 - 0.5) / (2 (0
// - 2 + 0.5)) = 1/6 and the height 1 + 0.5/6/4 = 1 + 1/48; a spacing of 2 doubles the position but
// not IX. Cases with I = 0 expect plain samples. In "W 2 rejects a rise" even the highest sample,
// 3, fails, as the values to its left go 1, then 2.
INSTANTIATE_TEST_SUITE_P(
    Curves, PeaksCases,
    testing::Values(
        SPeaksCase{L"by x", {0, 1, 0, 2, 0}, {{L"I", 0}}, nullptr, {1, 3, 0}, {1, 2, 0}, {1, 3, 0}, 2},
        SPeaksCase{L"by y", {0, 1, 0, 2, 0}, {{L"I", 0}}, L"Y", {3, 1}, {2, 1}, {3, 1}, 2},
        SPeaksCase{L"plateau", {0, 1, 1, 0}, {{L"I", 0}}, nullptr, {0, 0}, {0, 0}, {0, 0}, 0},
        SPeaksCase{L"W 2 rejects a rise", {0, 1, 2, 1, 3, 0, 0}, {{L"W", 2}, {L"I", 0}}, nullptr, {0}, {0}, {0}, 0},
        SPeaksCase{L"W 2 keeps a fall", {0, 1, 2, 1, 0, 0, 0}, {{L"W", 2}, {L"I", 0}}, nullptr, {2}, {2}, {2}, 1},
        SPeaksCase{L"parabola", {0, 1, 0.5}, {}, nullptr, {1 + 1.0 / 6}, {1 + 1.0 / 48}, {1}, 1},
        SPeaksCase{L"parabola on a spacing", {0, 1, 0.5}, {{L"X", 2}}, nullptr, {2 + 2.0 / 6}, {1 + 1.0 / 48}, {1}, 1},
        SPeaksCase{L"threshold", {0, 0.4, 0, 0.6, 0}, {{L"TH", 0.5}, {L"I", 0}}, nullptr, {3, 0}, {0.6, 0}, {3, 0}, 1},
        SPeaksCase{L"M 1 by x", {0, 1, 0, 2, 0}, {{L"M", 1}, {L"I", 0}}, L"X", {1}, {1}, {1}, 1},
        SPeaksCase{L"M 1 by y", {0, 1, 0, 2, 0}, {{L"M", 1}, {L"I", 0}}, L"Y", {3}, {2}, {3}, 1},
        SPeaksCase{L"x range", {0, 1, 0, 2, 0, 3, 0}, {{L"XMIN", 2}, {L"XMAX", 4}, {L"I", 0}}, nullptr, {3, 0}, {2, 0}, {3, 0}, 1}));

TEST_F(PeaksAtom, TakesAnAxisAndAThresholdCurve) {
  CAtomHarness h(L"PEAKS");
  FeedVector(h, L"Y", {0, 1, 0, 2, 0, 3, 0});
  FeedVector(h, L"X", {10, 11, 12, 13, 14, 15, 16});
  // The threshold applies sample by sample: the peak of 1 at x = 11 falls below its 1.5 and drops
  // out.
  FeedVector(h, L"TH", {0, 1.5, 0, 1.5, 0, 1.5, 0});
  h.SetConstant(L"I", 0.0);
  ASSERT_TRUE(h.Prepare());
  ASSERT_TRUE(h.RunSteady(2));
  EXPECT_EQ(ValuesOf(h.Output(L"X")), (std::vector<double>{13, 15, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(h.Output(L"M").GetScalar(), 2.0);
}

TEST_F(PeaksAtom, RefusesBadInputAndChangedLengths) {
  struct SCase {
    const wchar_t* m_pszInput;
    double m_value;
    const wchar_t* m_pszError;
  } const cases[] = {
      {L"W", 4, L"atom PEAKS, W out of range 1 to 3"},
      {L"I", 2, L"atom PEAKS, I out of range 0 to W"},
      {L"M", 0, L"atom PEAKS, M out of range 1 to 16777216"},
      {L"X", 0, L"atom PEAKS, X is no spacing above 0"},
      {L"M", 1e9, L"atom PEAKS, M out of range 1 to 16777216"},
  };
  // Seven values leave room for at most three neighbours on both sides, hence W's upper limit of
  // 3.
  for (const SCase& c : cases) {
    CAtomHarness h(L"PEAKS");
    FeedVector(h, L"Y", std::vector<double>(7));
    h.SetConstant(c.m_pszInput, c.m_value);
    EXPECT_FALSE(h.Prepare());
    EXPECT_EQ(h.Error(), c.m_pszError);
  }
  CAtomHarness shortY(L"PEAKS");
  FeedVector(shortY, L"Y", {1, 2});
  EXPECT_FALSE(shortY.Prepare());
  EXPECT_EQ(shortY.Error(), L"atom PEAKS, Y has fewer than 3 values");
  CAtomHarness axis(L"PEAKS");
  FeedVector(axis, L"Y", std::vector<double>(7));
  FeedVector(axis, L"X", std::vector<double>(6));
  EXPECT_FALSE(axis.Prepare());
  EXPECT_EQ(axis.Error(), L"atom PEAKS, X is no vector of Y's length");

  // Three values satisfy the minimum for Y, so the error can only come from the difference to the
  // length seen by Prepare.
  for (const wchar_t* pszInput : {L"Y", L"X", L"TH"}) {
    CAtomHarness h(L"PEAKS");
    for (const wchar_t* pszFed : {L"Y", L"X", L"TH"}) FeedVector(h, pszFed, {0, 1, 2, 3, 4, 5, 6});
    ASSERT_TRUE(h.Prepare());
    EXPECT_EQ(h.Run(2, [&](int n) {
      if (n == 1) FeedVector(h, pszInput, {0, 1, 0});
    }),
              1);
    EXPECT_EQ(h.Error(), std::wstring(L"atom PEAKS, ") + pszInput + L" has changed its length");
  }
}

}  // namespace
