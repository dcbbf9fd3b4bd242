/*
 * Runs SPBCOEFS through CAtomHarness on a grid of 0 to 10 and compares the band values with sums
 * worked out by hand. A parameterised test feeds each entry of kCases, as numbers for regular
 * bands or as vectors for explicit ones, prepares the atom and runs it on a spectrum of ones. A
 * second test checks that preparation fails with the exact error text for unusable bands or grids.
 */
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"

namespace {

struct SBandCase {
  const wchar_t* m_pszShape;
  std::vector<double> m_f1, m_f2;  // one value: regular bands
  // Fed as N for regular bands; the explicit cases leave it 0 and N unset.
  double m_n;
  bool m_bNormalise;
  std::vector<double> m_want;
};

void PrintTo(const SBandCase& c, std::ostream* os) { *os << testing::PrintToString(std::wstring(c.m_pszShape)); }

// The spectrum is 1 at every point of the grid 0 to 10 Hz in 1 Hz steps:
// a band's value is its weight sum (its mean with R).
const SBandCase kCases[] = {
    // Rectangles share their edge point 5.
    {L"Rectangle", {0}, {10}, 2, false, {6, 6}},
    {L"Rectangle", {0}, {10}, 2, true, {1, 1}},
    // One triangle 0 .. 10 peaking at 5: weights 0 .2 .. 1 .. .2 0.
    {L"Triangle", {0}, {10}, 1, false, {5}},
    {L"Triangle", {0}, {10}, 1, true, {1}},
    // A rising half to 5, a full triangle, a falling half from 5.
    {L"XTriangle", {0}, {10}, 3, false, {3, 5, 3}},
    // Edges outside the grid are clamped to it.
    {L"Rectangle", {-5}, {50}, 1, false, {11}},
    {L"Rectangle", {0, 4}, {2, 20}, 0, false, {3, 7}},
    {L"XTriangle", {0, 0, 5}, {5, 10, 10}, 0, false, {3, 5, 3}},
};

class SpectralBandShapes : public AnalysisAtoms, public testing::WithParamInterface<SBandCase> {};

TEST_P(SpectralBandShapes, SumTheWeightsOfEachBand) {
  const SBandCase& c = GetParam();
  std::vector<double> grid;
  for (int i = 0; i <= 10; ++i) grid.push_back(i);
  CAtomHarness h(L"SPBCOEFS");
  // Preparation sees zeros and the cycles see ones, so a result taken from the prepared spectrum
  // would show as 0.
  FeedVector(h, L"X", std::vector<double>(11, 0.0));
  h.Feed(L"F").SetVectorFrom(11, grid.data());
  if (c.m_f1.size() == 1) {
    h.SetConstant(L"F1", c.m_f1[0]);
    h.SetConstant(L"F2", c.m_f2[0]);
    h.SetConstant(L"N", c.m_n);
  } else {
    FeedVector(h, L"F1", c.m_f1);
    FeedVector(h, L"F2", c.m_f2);
  }
  h.SetConstant(L"W", std::wstring(c.m_pszShape));
  h.SetConstant(L"R", c.m_bNormalise ? 1.0 : 0.0);
  ASSERT_TRUE(h.Prepare());
  ASSERT_TRUE(h.RunSteady(3, [&](int) { FeedVector(h, L"X", std::vector<double>(11, 1.0)); }));
  const std::vector<double> y = ValuesOf(h.Output(L"Y"));
  ASSERT_EQ(y.size(), c.m_want.size());
  for (size_t b = 0; b < y.size(); ++b) EXPECT_NEAR(y[b], c.m_want[b], 1e-12) << b;
}

INSTANTIATE_TEST_SUITE_P(AnalysisAtoms, SpectralBandShapes, testing::ValuesIn(kCases));

TEST_F(AnalysisAtoms, SpectralBandRefusesBandsWithoutPoints) {
  std::vector<double> grid;
  for (int i = 0; i <= 10; ++i) grid.push_back(i);
  // Six rectangles over 0 .. 10 are 1.67 wide, and the first holds the points 0 and 1, short of
  // the 3 needed. Two bands are below the minimum for XTriangle, so that case fails before a band
  // is built.
  const std::pair<std::pair<const wchar_t*, double>, const wchar_t*> cases[] = {
      {{L"Rectangle", 6}, L"atom SPBCOEFS, a band holds too few grid points"},
      {{L"XTriangle", 2}, L"atom SPBCOEFS, N is too small for the band shape"},
  };
  for (const auto& [shape, pszWant] : cases) {
    CAtomHarness h(L"SPBCOEFS");
    FeedVector(h, L"X", std::vector<double>(11, 0.0));
    FeedVector(h, L"F", grid);
    h.SetConstant(L"F1", 0.0);
    h.SetConstant(L"F2", 10.0);
    h.SetConstant(L"N", shape.second);
    h.SetConstant(L"W", std::wstring(shape.first));
    EXPECT_FALSE(h.Prepare());
    EXPECT_EQ(h.Error(), pszWant);
  }
  CAtomHarness unsorted(L"SPBCOEFS");
  // X has F's length, so the length check passes and the step from 2 to 1 is what fails.
  FeedVector(unsorted, L"X", {1, 1, 1});
  FeedVector(unsorted, L"F", {0, 2, 1});
  unsorted.SetConstant(L"F1", 0.0);
  unsorted.SetConstant(L"F2", 2.0);
  unsorted.SetConstant(L"N", 1.0);
  EXPECT_FALSE(unsorted.Prepare());
  EXPECT_EQ(unsorted.Error(), L"atom SPBCOEFS, F is not strictly ascending");
}

}  // namespace
