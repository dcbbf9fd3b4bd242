/*
 * Checks the MFCC atom against ReferenceMfcc, which computes the same chain in doubles with a
 * plain DFT and explicit sums. SetUpMfcc turns an SMfccSettings and a frame into harness inputs,
 * Speech supplies a repeatable frame, and MaxDifference reduces two results to one number. The
 * remaining tests cover what Prepare refuses, what fails only once a cycle runs, and how
 * unreadable settings are replaced.
 */
#include <cfloat>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"

namespace {

using MfccAtom = AnalysisAtoms;

// The defaults are a valid set, with FMax exactly at half the rate, the highest value accepted.
// One test fills the fields by position, so their order matters.
struct SMfccSettings {
  double m_rate = 16000.0;
  double m_preemphasis = 0.97;
  double m_fMin = 100.0;
  double m_fMax = 8000.0;
  int m_nFilters = 24;
  int m_nCoefficients = 13;
};

// The whole chain in doubles, by the formulas: pre-emphasis, Hamming,
// a plain DFT of nFft points, the mel triangles, floor, ln, DCT-II sums.
std::vector<double> ReferenceMfcc(std::vector<double> x, int nFft, const SMfccSettings& s) {
  const double pi = std::numbers::pi;
  const size_t n = x.size();
  // Runs from the end so that x[i - 1] is still the raw sample, and x[0] stays as it is. With a
  // factor of 0.97 the samples 1, 1, 1 become 1, 0.03, 0.03.
  for (size_t i = n; i-- > 1;) x[i] -= s.m_preemphasis * x[i - 1];
  // Divides by n - 1, so the frame needs at least two samples.
  for (size_t i = 0; i < n; ++i) x[i] *= 0.54 - 0.46 * std::cos(2.0 * pi * static_cast<double>(i) / static_cast<double>(n - 1));
  std::vector<double> magnitude(static_cast<size_t>(nFft / 2 + 1));
  for (size_t k = 0; k < magnitude.size(); ++k) {
    std::complex<double> bin;
    // Only the n samples are summed; the zeros that pad the frame to nFft points would add
    // nothing.
    for (size_t i = 0; i < n; ++i) bin += x[i] * std::polar(1.0, -2.0 * pi * static_cast<double>(i * k) / nFft);
    magnitude[k] = std::abs(bin);
  }
  // 1127 and 700 are the atom's defaults for Fac1 and Fac2, which SetUpMfcc leaves unset.
  auto mel = [](double f) { return 1127.0 * std::log(1.0 + f / 700.0); };
  const size_t nFilters = static_cast<size_t>(s.m_nFilters);
  // Filter k rises from edge k - 1 to edge k and falls to edge k + 1, hence two more edges than
  // filters.
  std::vector<double> edges(nFilters + 2);
  std::vector<int> bins(nFilters + 2);
  for (size_t i = 0; i < edges.size(); ++i) {
    edges[i] = mel(s.m_fMin) + static_cast<double>(i) * (mel(s.m_fMax) - mel(s.m_fMin)) / static_cast<double>(nFilters + 1);
    // The cast truncates. With 512 points at 16000 Hz the edge at 100 Hz lies at 3.2 and becomes
    // bin 3, so the first filter starts at bin 4.
    bins[i] = static_cast<int>(nFft / s.m_rate * 700.0 * (std::exp(edges[i] / 1127.0) - 1.0));
  }
  std::vector<double> logs(nFilters);
  for (size_t k = 1; k <= nFilters; ++k) {
    double e = 0.0;
    // The lower bin is excluded and the upper one included. The centre bin belongs to the rising
    // side, and a filter whose edges share one bin sums nothing and ends at the floor.
    for (int j = bins[k - 1] + 1; j <= bins[k + 1]; ++j) {
      const double m = mel(j * s.m_rate / nFft);
      e += magnitude[static_cast<size_t>(j)] *
           (j <= bins[k] ? (m - edges[k - 1]) / (edges[k] - edges[k - 1]) : (edges[k + 1] - m) / (edges[k + 1] - edges[k]));
    }
    logs[k - 1] = std::log(std::max(e, double{FLT_MIN}));
  }
  std::vector<double> y(nFilters, 0.0);
  // Entries beyond the requested coefficients keep their 0, as the atom leaves them in Y.
  for (size_t q = 0; q < static_cast<size_t>(s.m_nCoefficients); ++q) {
    for (size_t i = 0; i < nFilters; ++i)
      y[q] += logs[i] * std::cos(pi * static_cast<double>(q * (2 * i + 1)) / (2.0 * static_cast<double>(nFilters)));
    // The orthonormal scale: with 24 filters sqrt(1/24), about 0.204, for q = 0 and sqrt(2/24),
    // about 0.289, for the others.
    y[q] *= std::sqrt((q == 0 ? 1.0 : 2.0) / static_cast<double>(nFilters));
  }
  return y;
}

// Three tones at a rate of 16000 Hz plus a small irregular term that is the same on each call. A
// shorter frame is the beginning of a longer one.
std::vector<double> Speech(size_t n) {
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / 16000.0;
    x[i] = 0.6 * std::sin(2 * std::numbers::pi * 220 * t) + 0.3 * std::sin(2 * std::numbers::pi * 1330 * t + 0.4) +
           0.1 * std::sin(2 * std::numbers::pi * 3710 * t) + 0.05 * std::cos(0.37 * static_cast<double>(i * i % 101));
  }
  return x;
}

// X must be fed before Prepare, which fixes the frame length from it. A test may set one of these
// inputs again afterwards to spoil it.
void SetUpMfcc(CAtomHarness& h, const std::vector<double>& x, const SMfccSettings& s) {
  FeedVector(h, L"X", x);
  h.SetConstant(L"SR", s.m_rate);
  h.SetConstant(L"Preemphasis", s.m_preemphasis);
  h.SetConstant(L"FMin", s.m_fMin);
  h.SetConstant(L"FMax", s.m_fMax);
  h.SetConstant(L"NMelFilters", s.m_nFilters);
  h.SetConstant(L"NMFCC", s.m_nCoefficients);
}

double MaxDifference(const std::vector<double>& got, const std::vector<double>& want) {
  // A wrong size or a NaN counts as an infinite difference. std::max would otherwise drop the NaN,
  // since comparing with it is false, and the test would pass.
  if (got.size() != want.size()) return INFINITY;
  double worst = 0.0;
  for (size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::isnan(got[i]) ? INFINITY : std::fabs(got[i] - want[i]));
  return worst;
}

struct SLengthCase {
  size_t m_nFrame;
  int m_nFft;
};
// GoogleTest finds this function through the namespace of its argument, so it has to stay beside
// SLengthCase.
void PrintTo(const SLengthCase& c, std::ostream* os) { *os << "N" << c.m_nFrame << "_L" << c.m_nFft; }

class MfccLength : public AnalysisAtoms, public testing::WithParamInterface<SLengthCase> {};

// The FFT length is the smallest power of two not below N: the atom agrees
// with the double reference at that length and not at the other.
TEST_P(MfccLength, MatchesTheDoubleReferenceAtItsFftLength) {
  const SLengthCase c = GetParam();
  const SMfccSettings s;
  const std::vector<double> x = Speech(c.m_nFrame);
  CAtomHarness h(L"MFCC");
  SetUpMfcc(h, x, s);
  ASSERT_TRUE(h.Prepare()) << h.Error();
  ASSERT_TRUE(h.RunSteady(3));
  const std::vector<double> y = ValuesOf(h.Output(L"Y"));
  // The atom rounds its filter weights to single precision and the reference does not, which the
  // tolerance has to cover.
  EXPECT_LE(MaxDifference(y, ReferenceMfcc(x, c.m_nFft, s)), 1e-4);
  // Shows that the tolerance above can tell the two FFT lengths apart.
  EXPECT_GT(MaxDifference(y, ReferenceMfcc(x, c.m_nFft == 512 ? 1024 : 512, s)), 1e-2);
  // Y has one value per filter, not per coefficient, so entries 13 to 23 must be 0.
  ASSERT_EQ(y.size(), 24u);
  for (size_t q = 13; q < 24; ++q) EXPECT_EQ(y[q], 0.0) << q;
}

// 400 is padded to 512, 512 fits exactly, and 513 is the first length that needs 1024 points.
INSTANTIATE_TEST_SUITE_P(Frames, MfccLength, testing::Values(SLengthCase{400, 512}, SLengthCase{512, 512}, SLengthCase{513, 1024}));

TEST_F(MfccAtom, SilenceIsFiniteAndTheFirstCoefficientIsTheFloor) {
  CAtomHarness h(L"MFCC");
  SetUpMfcc(h, std::vector<double>(400, 0.0), SMfccSettings{});
  ASSERT_TRUE(h.Prepare());
  ASSERT_TRUE(h.RunSteady(2));
  const std::vector<double> y = ValuesOf(h.Output(L"Y"));
  for (double v : y) EXPECT_TRUE(std::isfinite(v));
  // All 24 logarithms equal ln(FLT_MIN), about -87.34. The DCT of a constant c has only its first
  // term, 24 c sqrt(1/24) = sqrt(24) c, here about -427.9.
  EXPECT_NEAR(y[0], std::sqrt(24.0) * std::log(double{FLT_MIN}), 1e-9);
  EXPECT_NEAR(y[1], 0.0, 1e-9);
}

// The first set writes as many coefficients as there are filters, leaving no zero tail. In the
// second the DCT of a single value is that value. The frame of 256 samples fills its FFT without
// padding.
TEST_F(MfccAtom, EdgeFiltersAndNoPreemphasis) {
  // FMax at half the rate; no pre-emphasis; one filter, one coefficient.
  for (const SMfccSettings s : {SMfccSettings{16000, 0.0, 100, 8000, 24, 24}, SMfccSettings{8000, 0.5, 300, 4000, 1, 1}}) {
    // The samples stay the same for the 8000 Hz set; only their agreement with the reference
    // matters.
    const std::vector<double> x = Speech(256);
    CAtomHarness h(L"MFCC");
    SetUpMfcc(h, x, s);
    ASSERT_TRUE(h.Prepare()) << h.Error();
    ASSERT_TRUE(h.RunSteady(2));
    EXPECT_LE(MaxDifference(ValuesOf(h.Output(L"Y")), ReferenceMfcc(x, 256, s)), 1e-4);
  }
}

TEST_F(MfccAtom, CyclesThatCannotBeComputedFail) {
  struct SCase {
    size_t m_nFrame;
    int m_nCoefficients;
    double m_sample;
  };
  // Frames of 1 or 2 samples have no Hamming window; no coefficient to
  // write.
  for (const SCase c : {SCase{1, 13, 0.5}, SCase{2, 13, 0.5}, SCase{400, 0, 0.5}}) {
    SMfccSettings s;
    s.m_nCoefficients = c.m_nCoefficients;
    CAtomHarness h(L"MFCC");
    SetUpMfcc(h, std::vector<double>(c.m_nFrame, c.m_sample), s);
    // Preparation accepts these settings. Compute fails on the first cycle before it reads a
    // sample, so the sample value plays no part.
    ASSERT_TRUE(h.Prepare()) << c.m_nFrame;
    EXPECT_EQ(h.Run(2), 0);
    EXPECT_EQ(h.Error(), L"atom MFCC, ipp function call failed");
  }
}

// A NaN sample reaches the logarithm and ends the run; the text says which
// sample of which frame of the run (an earlier run counts for nothing).
TEST_F(MfccAtom, ANanSampleEndsTheRunNamingItsFrame) {
  CAtomHarness h(L"MFCC");
  SetUpMfcc(h, Speech(400), SMfccSettings{});
  ASSERT_TRUE(h.Prepare());
  // Five good frames first: if the count were not reset on the next start, the error below would
  // name frame 17.
  ASSERT_EQ(h.Run(5), 5);
  h.Stop();
  std::vector<double> holed = Speech(400);
  holed[302] = NAN;
  // Cycles 0 to 11 succeed, so Run returns 12. Pre-emphasis and the FFT spread the NaN, but the
  // atom searches the raw frame and so finds index 302.
  EXPECT_EQ(h.Run(101, [&](int n) { FeedVector(h, L"X", n == 12 ? holed : Speech(400)); }), 12);
  EXPECT_EQ(h.Error(), L"atom MFCC, ipp function call failed: sample nan at frame 12, X[302] (counted from 0)");
}

TEST_F(MfccAtom, RefusesWhatCannotBeSetUp) {
  struct SCase {
    const wchar_t* m_pszInput;
    double m_value;
    const wchar_t* m_pszError;
  };
  // Each case replaces one input of the valid set, some just past the limit: 25 coefficients for
  // 24 filters, or 8000.5 Hz against 8000.
  const SCase cases[] = {
      {L"NMFCC", 25, L"atom MFCC, NMFCC is above NMelFilters"},
      {L"NMelFilters", 0, L"atom MFCC, NMelFilters out of range 1 to 65536"},
      {L"FMin", 0, L"atom MFCC, FMin is no number above 0"},
      {L"FMax", 8000.5, L"atom MFCC, FMax is above SR/2"},
      {L"FMax", 50, L"atom MFCC, FMax is below FMin"},
      {L"SR", 0, L"atom MFCC, SR is no number above 0"},
      {L"Fac2", 0, L"atom MFCC, Fac1 and Fac2 make no mel scale"},
      {L"Fac2", -100, L"atom MFCC, Fac1 and Fac2 make no mel scale"},
  };
  for (const SCase& c : cases) {
    CAtomHarness h(L"MFCC");
    SetUpMfcc(h, Speech(400), SMfccSettings{});
    h.SetConstant(c.m_pszInput, c.m_value);
    EXPECT_FALSE(h.Prepare());
    EXPECT_EQ(h.Error(), c.m_pszError);
  }
}

// A setting that cannot be read as a number counts as its default, logged;
// SR, FMin and FMax are refused then.
TEST_F(MfccAtom, ReadsUnreadableSettingsAsTheirDefaults) {
  SMfccSettings settings;
  // An unreadable Preemphasis is read as 1, not as the 0.97 of these settings, so the numeric atom
  // needs 1 as well.
  settings.m_preemphasis = 1.0;
  CAtomHarness numbers(L"MFCC");
  SetUpMfcc(numbers, Speech(400), settings);
  ASSERT_TRUE(numbers.Prepare());
  ASSERT_EQ(numbers.Run(1), 1);
  CAtomHarness texts(L"MFCC");
  SetUpMfcc(texts, Speech(400), settings);
  for (const wchar_t* pszInput : {L"Preemphasis", L"Fac1", L"Fac2", L"Weight"})
    texts.SetConstant(pszInput, std::wstring(L"usual"));
  ASSERT_TRUE(texts.Prepare());
  ASSERT_EQ(texts.Run(1), 1);
  // Exact equality is right here, since both atoms compute with the same numbers.
  EXPECT_EQ(ValuesOf(texts.Output(L"Y")), ValuesOf(numbers.Output(L"Y")));
  EXPECT_EQ(texts.LogLines(), (std::vector<std::wstring>{L"atom MFCC, Preemphasis is no number: usual read as 1",
                                                         L"atom MFCC, Fac1 is no number: usual read as 1127",
                                                         L"atom MFCC, Fac2 is no number: usual read as 700",
                                                         L"atom MFCC, Weight is no number: usual read as 1"}));
  for (const wchar_t* pszInput : {L"SR", L"FMin", L"FMax"}) {
    CAtomHarness refused(L"MFCC");
    SetUpMfcc(refused, Speech(400), settings);
    refused.SetConstant(pszInput, std::wstring(L"usual"));
    EXPECT_FALSE(refused.Prepare());
    EXPECT_EQ(refused.Error(), L"atom MFCC, " + std::wstring(pszInput) + L" is no number above 0");
  }
}

TEST_F(MfccAtom, AShorterFrameFailsALongerOneIsReadToN) {
  CAtomHarness h(L"MFCC");
  SetUpMfcc(h, Speech(400), SMfccSettings{});
  ASSERT_TRUE(h.Prepare());
  std::vector<double> longer = Speech(400);
  longer.resize(450, 7.0);
  // The longer frame passes, its 50 extra samples unread; the frame of 399 then fails, so one
  // cycle is counted.
  EXPECT_EQ(h.Run(3, [&](int n) { FeedVector(h, L"X", n == 0 ? longer : Speech(399)); }), 1);
  EXPECT_EQ(h.Error(), L"atom MFCC, X has changed its length");
}

}  // namespace
