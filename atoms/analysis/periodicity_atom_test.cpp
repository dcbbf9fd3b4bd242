/*
 * Runs the Periodicity atom on synthetic frames and checks the rating it leaves in Y, its refusals
 * in Prepare and its failures while stepping. Configure feeds a frame and the settings into a
 * harness, and RunFrames builds on it to take one frame from setup to a rating. The rating tests
 * compare such results; the last test drives the harness itself because it needs the error texts.
 */
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"

namespace {

using PeriodicityAtom = AnalysisAtoms;

// A 100 Hz tone at 16 kHz: 160 samples a period, 20 decimated samples.
std::vector<double> Tone(size_t n, double amplitude = 0.5) {
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = amplitude * std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / 160.0);
  return x;
}

void Configure(CAtomHarness& h, const std::vector<double>& x, double minPitch, double maxPitch, double bits = 32767,
           double rate = 16000) {
  FeedVector(h, L"X", x);
  h.SetConstant(L"MinPitch", minPitch);
  h.SetConstant(L"MaxPitch", maxPitch);
  h.SetConstant(L"SR", rate);
  h.SetConstant(L"Bits", bits);
}

// Prepare must succeed here, so a pitch range that the frame cannot serve shows up as a rating of
// 0 and not as an error.
double RunFrames(const std::vector<double>& x, double minPitch, double maxPitch, double bits = 32767) {
  CAtomHarness h(L"Periodicity");
  Configure(h, x, minPitch, maxPitch, bits);
  EXPECT_TRUE(h.Prepare()) << h.Error();
  EXPECT_TRUE(h.RunSteady(6));
  return h.Output(L"Y").GetScalar();
}

TEST_F(PeriodicityAtom, RatesAPeriodicFrameNearOneWhereTheLagsAllow) {
  // 640 samples at 16 kHz: D = 8, 80 decimated samples. 75 .. 300 Hz
  // searches lags 6 .. 26; 60 .. 400 Hz would start at lag 5 and is refused.
  EXPECT_GT(RunFrames(Tone(640), 75, 300), 0.95);
  // 2000 / 400 gives lag 5, and 16 * 5 = 80 is just the decimated length: equality is refused too.
  EXPECT_EQ(RunFrames(Tone(640), 60, 400), 0.0);
  // 100 .. 300 Hz: lags 6 .. 20, still holding the period of 20.
  EXPECT_GT(RunFrames(Tone(640), 100, 300), 0.95);
  // 80 decimated samples exceed 16 shortest lags of 4 (500 Hz): refused.
  EXPECT_EQ(RunFrames(Tone(640), 75, 500), 0.0);
}

TEST_F(PeriodicityAtom, SilenceAndNoScaleGiveZero) {
  EXPECT_EQ(RunFrames(std::vector<double>(640, 0.0), 75, 300), 0.0);
  EXPECT_EQ(RunFrames(Tone(640), 75, 300, 0), 0.0);
}

TEST_F(PeriodicityAtom, NoiseRatesLowerThanATone) {
  std::vector<double> noise(640);
  uint32_t seed = 12345;
  for (double& v : noise) {
    // Unsigned arithmetic wraps modulo 2^32, so the fixed seed gives the same noise on each run.
    // The upper 24 bits divided by 2^24 lie from 0 to below 1; less 0.5 they span the range of the
    // default tone.
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<double>(seed >> 8) / (1 << 24) - 0.5;
  }
  EXPECT_LT(RunFrames(noise, 75, 300), 0.7);
}

// The one keyword not in capitals is registered as it stands and found in any case.
TEST_F(PeriodicityAtom, KeywordIsFoundInAnyCase) {
  for (const wchar_t* pszKeyword : {L"Periodicity", L"PERIODICITY", L"periodicity"}) {
    const AtomBase* pPrototype = LookupAtomPrototype(pszKeyword);
    ASSERT_NE(pPrototype, nullptr);
    EXPECT_EQ(std::wstring(pPrototype->GetKeyword()), L"Periodicity");
  }
}

TEST_F(PeriodicityAtom, RefusalsAndBadFrames) {
  struct SCase {
    double m_minPitch, m_maxPitch, m_rate;
    const wchar_t* m_pszError;
  };
  const SCase cases[] = {{0, 300, 16000, L"atom Periodicity, MinPitch and MaxPitch must be above 0"},
                         {75, -1, 16000, L"atom Periodicity, MinPitch and MaxPitch must be above 0"},
                         {75, 300, 1999, L"atom Periodicity, SR must be at least 2000"}};
  for (const SCase& c : cases) {
    CAtomHarness h(L"Periodicity");
    Configure(h, Tone(640), c.m_minPitch, c.m_maxPitch, 32767, c.m_rate);
    EXPECT_FALSE(h.Prepare());
    EXPECT_EQ(h.Error(), c.m_pszError);
  }

  CAtomHarness shorter(L"Periodicity");
  Configure(shorter, Tone(640), 75, 300);
  ASSERT_TRUE(shorter.Prepare());
  // Run returns the number of completed steps: 700 samples pass in step 0, while the 600 of the
  // next step fall short of the 640 that Prepare saw and end the run.
  EXPECT_EQ(shorter.Run(3, [&](int n) { FeedVector(shorter, L"X", Tone(n == 0 ? 700 : 600)); }), 1);
  EXPECT_EQ(shorter.Error(), L"atom Periodicity, X has changed its length");

  CAtomHarness nan(L"Periodicity");
  Configure(nan, std::vector<double>(640, NAN), 75, 300);
  // Prepare accepts the NaN frame; the failure comes from the step, which therefore does not count
  // as completed.
  ASSERT_TRUE(nan.Prepare());
  EXPECT_EQ(nan.Run(1), 0);
  EXPECT_EQ(nan.Error(), L"atom Periodicity, ipp function call failed");
}

}  // namespace
