/*
 * Checks the spectra AWEIGHTS puts out, their extremes and its refusals. Most wanted values come
 * from the same FrequencyWeighting and HearingThreshold functions the atom calls, so the tests
 * mainly pin down how gains are converted to the scale and applied. Weigh covers frequencies given
 * one by one; the later tests build their own harness for a sampling rate, for extremes kept
 * across cycles and for bad input.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "atoms/spectral/spectral_atoms_test_support.h"
#include "dsp/scales/frequency_scales.h"
#include "dsp/weighting/frequency_weighting.h"

namespace {

using WeightingAtom = SpectralAtoms;

// One row of the weighting table. The tolerance is in the units of the scale, so in dB for a
// logarithmic row, and the names may be shortened, such as "Log".
struct SWeighting {
  const wchar_t* m_pszScale;
  const wchar_t* m_pszWeighting;
  std::vector<double> m_frequencies;
  std::vector<double> m_spectrum;
  std::vector<double> m_want;
  double m_tolerance;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing row is reported by its
// scale and weighting instead of its raw bytes.
void PrintTo(const SWeighting& c, std::ostream* os) {
  *os << testing::PrintToString(std::wstring(c.m_pszScale)) << " "
      << testing::PrintToString(std::wstring(c.m_pszWeighting));
}

// Runs three cycles on unchanged input and returns the last Y. The checks are EXPECT because
// GoogleTest's ASSERT macros need a function returning void.
std::vector<double> Weigh(const std::vector<double>& frequencies, const std::vector<double>& spectrum,
                          const wchar_t* pszScale, const wchar_t* pszWeighting) {
  CAtomHarness h(L"AWEIGHTS");
  FeedVector(h, L"F", frequencies);
  FeedVector(h, L"A", spectrum);
  h.SetConstant(L"TYP", std::wstring(pszScale));
  h.SetConstant(L"W", std::wstring(pszWeighting));
  EXPECT_TRUE(h.Prepare()) << h.Error();
  EXPECT_TRUE(h.RunSteady(3));
  return ValuesOf(h.Output(L"Y"));
}

TEST_F(WeightingAtom, WeighsInTheSpectrumsScale) {
  // The second argument picks the curve, 0 for A and 1 for C. The result is an amplitude gain, so
  // its level takes the factor 20, and the Power row gets the squared gain back as 10^(a100 / 10).
  const double a100 = 20 * std::log10(FrequencyWeighting(100, 0));
  const double c50 = FrequencyWeighting(50, 1);
  // At 1000 Hz the loudness level should equal the level in dB, here within 0.5 dB. A power of 1e4
  // and an amplitude of 100 are both 40 dB; 0.5 dB more is a factor of 1.122 or 1.059, hence
  // tolerances of 1.2e3 and 6. With None even a negative power is copied unchanged.
  const SWeighting cases[] = {
      {L"Logarithmic", L"A", {0, 100, 1000}, {0, 0, 0}, {-120, -19.14, 0}, 0.01},
      // The gain at 1000 Hz is 1 within 1e-6.
      {L"Logarithmic", L"A", {0, 100, 1000}, {60, 60, 60}, {-60, 60 + a100, 60}, 1e-5},
      {L"Linear", L"A", {0, 1000}, {1, 2}, {0, 2}, 1e-5},
      {L"Power", L"A", {0, 100}, {1, 2}, {0, 2 * std::pow(10, a100 / 10)}, 1e-12},
      {L"Linear", L"C", {50, 1000}, {2, 2}, {2 * c50, 2}, 1e-5},
      {L"L", L"C", {50}, {2}, {2 * c50}, 1e-12},
      {L"Log", L"HTH", {100, 4000}, {50, 50}, {50 - HearingThreshold(100, false), 50 - HearingThreshold(4000, false)},
       1e-12},
      {L"Linear", L"HTH", {100}, {3}, {3 / HearingThreshold(100, true)}, 1e-12},
      {L"Logarithmic", L"Phon", {1000}, {40}, {40}, 0.5},
      {L"Power", L"Phon", {1000}, {1e4}, {1e4}, 1.2e3},
      {L"Linear", L"Phon", {1000}, {100}, {100}, 6},
      {L"Power", L"None", {1, 2}, {-3, 7}, {-3, 7}, 0},
  };
  for (const SWeighting& c : cases)
    EXPECT_LE(MaxDifference(Weigh(c.m_frequencies, c.m_spectrum, c.m_pszScale, c.m_pszWeighting), c.m_want),
              c.m_tolerance)
        << testing::PrintToString(c);
}

TEST_F(WeightingAtom, ASamplingRateSpreadsTheValuesUpToHalfOfIt) {
  CAtomHarness h(L"AWEIGHTS");
  h.SetConstant(L"F", 48000.0);
  FeedVector(h, L"A", std::vector<double>(513, 0.0));
  h.SetConstant(L"TYP", std::wstring(L"Logarithmic"));
  h.SetConstant(L"W", std::wstring(L"A"));
  ASSERT_TRUE(h.Prepare());
  ASSERT_TRUE(h.RunSteady(2));
  const std::vector<double> y = ValuesOf(h.Output(L"Y"));
  ASSERT_EQ(y.size(), 513u);
  // The step is 24000 / 512 = 46.875 Hz, which a double holds exactly, so adding it up brings no
  // drift and value 512 lies at 24000 Hz. The spectrum is 0 dB throughout, so Y is the weight
  // itself.
  for (size_t k : {1, 2, 21, 100, 512})
    EXPECT_NEAR(y[k], 20 * std::log10(FrequencyWeighting(46.875 * static_cast<double>(k), 0)), 1e-9) << k;
  EXPECT_EQ(y[0], -120.0);
}

// W stays at None, so Y equals A. The zeros fed before Prepare must not enter the running
// extremes: the first cycle sets them to 3 and 5, and later cycles can only widen them, to -1 and
// 9.
TEST_F(WeightingAtom, ExtremesPerCycleOrSinceTheFirst) {
  for (bool bRunning : {false, true}) {
    CAtomHarness h(L"AWEIGHTS");
    FeedVector(h, L"F", {1, 2});
    FeedVector(h, L"A", {0, 0});
    h.SetConstant(L"MIMI", bRunning ? 1.0 : 0.0);
    ASSERT_TRUE(h.Prepare());
    const std::vector<std::vector<double>> spectra{{3, 5}, {4, 9}, {-1, 2}, {4, 4}};
    std::vector<double> mins, maxes;
    for (const std::vector<double>& a : spectra) {
      // One cycle per call on the same harness, so the running extremes carry over from spectrum
      // to spectrum.
      ASSERT_EQ(h.Run(1, [&](int) { FeedVector(h, L"A", a); }), 1);
      mins.push_back(h.Output(L"YMIN").GetScalar());
      maxes.push_back(h.Output(L"YMAX").GetScalar());
    }
    EXPECT_EQ(mins, bRunning ? std::vector<double>({3, 3, -1, -1}) : std::vector<double>({3, 4, -1, 4}));
    EXPECT_EQ(maxes, bRunning ? std::vector<double>({5, 9, 9, 9}) : std::vector<double>({5, 9, 2, 4}));
  }
}

TEST_F(WeightingAtom, RefusalsAndALengthThatChanges) {
  struct SBad {
    std::vector<double> m_frequencies;  // one value: a sampling rate
    std::vector<double> m_spectrum;
    const wchar_t* m_pszReason;
  };
  // A single value with a sampling rate divided it by zero.
  const SBad bad[] = {
      {{8000}, {1}, L"atom AWEIGHTS, A has fewer than 2 values for a sampling rate F"},
      {{0}, {1, 2}, L"atom AWEIGHTS, F is no sampling rate above 0"},
      {{-8000}, {1, 2}, L"atom AWEIGHTS, F is no sampling rate above 0"},
      {{1, 2, 3}, {1, 2}, L"atom AWEIGHTS, F differs from A in length"},
  };
  for (const SBad& b : bad) {
    CAtomHarness h(L"AWEIGHTS");
    // A lone frequency is set as a number, which makes F a sampling rate; a vector would be
    // matched with A value by value.
    if (b.m_frequencies.size() == 1) h.SetConstant(L"F", b.m_frequencies[0]);
    else FeedVector(h, L"F", b.m_frequencies);
    FeedVector(h, L"A", b.m_spectrum);
    EXPECT_FALSE(h.Prepare());
    EXPECT_EQ(h.Error(), b.m_pszReason);
  }
  CAtomHarness text(L"AWEIGHTS");
  text.SetConstant(L"F", std::wstring(L"fast"));
  FeedVector(text, L"A", {1, 2});
  EXPECT_FALSE(text.Prepare());
  EXPECT_EQ(text.Error(), L"atom AWEIGHTS, F is no number or vector");
  CAtomHarness word(L"AWEIGHTS");
  word.SetConstant(L"F", 8000.0);
  FeedVector(word, L"A", {1, 2});
  word.SetConstant(L"W", std::wstring(L"B"));
  EXPECT_FALSE(word.Prepare());
  EXPECT_EQ(word.Error(), L"atom AWEIGHTS, W is none of None/A/C/HTH/Phon: B");

  CAtomHarness h(L"AWEIGHTS");
  h.SetConstant(L"F", 8000.0);
  FeedVector(h, L"A", {1, 2, 3});
  ASSERT_TRUE(h.Prepare());
  // The cycles get 3 and then 5 values; a longer spectrum is refused like a shorter one, because
  // the gains and Y were sized at Prepare.
  EXPECT_EQ(h.Run(2, [&](int n) { FeedVector(h, L"A", std::vector<double>(3 + 2 * n, 1.0)); }), 1);
  EXPECT_EQ(h.Error(), L"atom AWEIGHTS, A has changed its length");
}

}  // namespace
