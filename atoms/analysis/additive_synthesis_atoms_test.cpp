/*
 * Runs ADDSYN and SHEPARD through a test harness and compares their blocks with sums of sines
 * computed here apart from the atoms. A test sets the inputs, calls Prepare, where bad inputs must
 * be refused, and then runs cycles and reads Y. Phases carry over between cycles, so expected
 * values depend on how many samples the harness has already rendered.
 */
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"

namespace {

constexpr double kRate = 8000.0;
// At 8000 Hz the limit SR/2 would be 4000, and preparation would refuse that default.
constexpr double kWideRate = 16000.0;  // SHEPARD's default range reaches 4400 Hz
constexpr double kTwoPi = 2.0 * std::numbers::pi;

class AdditiveSynthesis : public AnalysisAtoms {};

// Frequency in Hz, amplitude and start phase in radians.
struct SPartial {
  double f, a, p;
};

// Samples 1 .. n of a sum of sines, each phase advanced before the first.
std::vector<double> Sines(const std::vector<SPartial>& partials, int n, int first = 1) {
  std::vector<double> y(static_cast<size_t>(n));
  // The phase is computed directly from the sample number, so no rounding builds up in the
  // expected values.
  for (int j = 0; j < n; ++j)
    for (const SPartial& p : partials) y[static_cast<size_t>(j)] += p.a * std::sin(p.p + kTwoPi * p.f * (j + first) / kRate);
  return y;
}

// Each call runs one further cycle, so two calls in a row return adjoining blocks.
std::vector<double> Block(CAtomHarness& h) {
  EXPECT_EQ(h.Run(1), 1) << testing::PrintToString(h.Error());
  return ValuesOf(h.Output(L"Y"));
}

CAtomHarness AddSyn(int nBlock) {
  CAtomHarness h(L"ADDSYN");
  h.SetConstant(L"SR", kRate);
  h.SetConstant(L"L", static_cast<double>(nBlock));
  return h;
}

TEST_F(AdditiveSynthesis, AddSynSeries) {
  struct SCase {
    const char* pszName;
    double df, da;
    std::vector<SPartial> partials;
  };
  // NAN leaves the input unset, so the atom's default of 1 applies. In the stretched case the
  // third partial lies at 300 * 1.01^2 = 306.03 Hz.
  const SCase cases[] = {
      {"harmonic", NAN, NAN, {{100, 1, 0}, {200, 1, 0}, {300, 1, 0}}},
      {"stretched", 1.01, NAN, {{100, 1, 0}, {200 * 1.01, 1, 0}, {300 * 1.01 * 1.01, 1, 0}}},
      {"falling", NAN, 0.5, {{100, 1, 0}, {200, 0.5, 0}, {300, 0.25, 0}}},
  };
  for (const SCase& c : cases) {
    CAtomHarness h = AddSyn(16);
    h.SetConstant(L"F", 100.0);
    h.SetConstant(L"A", 1.0);
    h.SetConstant(L"N", 3.0);
    if (!std::isnan(c.df)) h.SetConstant(L"DF", c.df);
    if (!std::isnan(c.da)) h.SetConstant(L"DA", c.da);
    ASSERT_TRUE(h.Prepare()) << c.pszName;
    EXPECT_LT(MaxDifference(Block(h), Sines(c.partials, 16)), 1e-12) << c.pszName;
    // The next block goes on where this one ended.
    EXPECT_LT(MaxDifference(Block(h), Sines(c.partials, 16, 17)), 1e-12) << c.pszName;
  }
}

TEST_F(AdditiveSynthesis, AddSynStartPhases) {
  const double q = std::numbers::pi / 2;
  struct SCase {
    const wchar_t* pszP;
    double p0, p1;
  };
  // Words may be shortened and in either case; "s" fits both Sin and SinCos and must give Sin.
  // Start phases alternate, so the third partial takes p0 again.
  for (const SCase& c : {SCase{L"c", q, q}, SCase{L"s", 0, 0}, SCase{L"SinCos", 0, q}, SCase{L"cossin", q, 0}}) {
    CAtomHarness h = AddSyn(8);
    h.SetConstant(L"F", 100.0);
    h.SetConstant(L"A", 1.0);
    h.SetConstant(L"N", 3.0);
    h.SetConstant(L"P", std::wstring(c.pszP));
    ASSERT_TRUE(h.Prepare());
    EXPECT_LT(MaxDifference(Block(h), Sines({{100, 1, c.p0}, {200, 1, c.p1}, {300, 1, c.p0}}, 8)), 1e-12) << c.pszP;
  }
  CAtomHarness x = AddSyn(8);
  x.SetConstant(L"F", 100.0);
  x.SetConstant(L"A", 1.0);
  x.SetConstant(L"P", std::wstring(L"x"));
  EXPECT_FALSE(x.Prepare());
  EXPECT_EQ(x.Error(), L"atom ADDSYN, P is none of Sin/Cos/SinCos/CosSin: x");
}

TEST_F(AdditiveSynthesis, AddSynVectorsAndNegativeAmplitude) {
  CAtomHarness shortA = AddSyn(8);
  FeedVector(shortA, L"F", {100, 200, 300, 400});
  FeedVector(shortA, L"A", {1, 1, 1});
  EXPECT_FALSE(shortA.Prepare());
  EXPECT_EQ(shortA.Error(), L"atom ADDSYN, A is shorter than F");

  CAtomHarness h = AddSyn(8);
  FeedVector(h, L"F", {100, 250, 300, 450});
  // F fixes the count at four partials; the surplus amplitude 9 must not be heard.
  FeedVector(h, L"A", {1, 0.5, 0.25, 2, 9});
  ASSERT_TRUE(h.Prepare());
  ASSERT_TRUE(h.RunSteady(3));
  // Two blocks of 8 samples came before the third, so it starts at sample 17.
  EXPECT_LT(MaxDifference(ValuesOf(h.Output(L"Y")), Sines({{100, 1, 0}, {250, 0.5, 0}, {300, 0.25, 0}, {450, 2, 0}}, 8, 17)),
            1e-9);
  // A vector F that changes its length fails the cycle instead of overrunning.
  FeedVector(h, L"F", {100, 200});
  EXPECT_EQ(h.Run(1), 0);
  EXPECT_EQ(h.Error(), L"atom ADDSYN, F has changed its length");

  CAtomHarness negative = AddSyn(8);
  negative.SetConstant(L"F", 100.0);
  negative.SetConstant(L"A", -1.0);
  negative.SetConstant(L"N", 2.0);
  negative.SetConstant(L"DA", 0.5);
  ASSERT_TRUE(negative.Prepare());
  EXPECT_LT(MaxDifference(Block(negative), Sines({{100, -1, 0}, {200, -0.5, 0}}, 8)), 1e-12);
}

TEST_F(AdditiveSynthesis, OneSampleBlocksAreNumbers) {
  CAtomHarness h = AddSyn(1);
  h.SetConstant(L"F", 100.0);
  h.SetConstant(L"A", 1.0);
  ASSERT_TRUE(h.Prepare());
  // N defaults to one partial; the second cycle's only sample has advanced its phase twice, hence
  // the factor 2 below.
  ASSERT_EQ(h.Run(2), 2);
  EXPECT_EQ(h.Output(L"Y").GetType(), CShellData::TypeScalar);
  EXPECT_NEAR(h.Output(L"Y").GetScalar(), std::sin(kTwoPi * 100 * 2 / kRate), 1e-12);
}

// The defaults: four octaves from 440 Hz rising one octave a second.
TEST_F(AdditiveSynthesis, ShepardDefaultsRenderFourComponents) {
  CAtomHarness h(L"SHEPARD");
  h.SetConstant(L"SR", kWideRate);
  h.SetConstant(L"L", 4.0);
  ASSERT_TRUE(h.Prepare());
  const std::vector<double> y = Block(h);
  // Component i at 440 2^(i + t) with amplitude (1 - cos(2 pi x)) / 2 on the
  // log scale from 441 to 3521.
  std::vector<double> phases(4), want(4);
  // The frequency glides from sample to sample, so phases have to be summed step by step. Time
  // starts at 0, yet the phase advances before the first sine.
  for (int j = 0; j < 4; ++j) {
    const double t = j / kWideRate;
    for (int i = 0; i < 4; ++i) {
      const double f = 440.0 * std::pow(2.0, i + t);
      const double x = std::log((f + 1) / 441.0) / std::log(3521.0 / 441.0);
      phases[static_cast<size_t>(i)] += kTwoPi * f / kWideRate;
      // The top component starts exactly at 3520 Hz, where the envelope is 0, and is silent above
      // it.
      want[static_cast<size_t>(j)] += (f > 3520.0 ? 0.0 : (1 - std::cos(kTwoPi * x)) / 2) * std::sin(phases[static_cast<size_t>(i)]);
    }
  }
  EXPECT_LT(MaxDifference(y, want), 1e-9);
}

TEST_F(AdditiveSynthesis, ShepardJoinsAcrossAWrap) {
  for (double f2 : {4400.0, 100.0}) {  // rising and falling
    CAtomHarness h(L"SHEPARD");
    h.SetConstant(L"SR", kWideRate);
    h.SetConstant(L"L", 1600.0);
    h.SetConstant(L"F1", 440.0);
    h.SetConstant(L"F2", f2);
    h.SetConstant(L"T", 0.5);
    ASSERT_TRUE(h.Prepare());
    std::vector<double> y;
    // Six blocks of 1600 samples make 9600, enough to pass the wrap at sample 0.5 * 16000 = 8000.
    ASSERT_TRUE(h.RunSteady(6, [&](int n) {
      if (n > 0) for (double v : ValuesOf(h.Output(L"Y"))) y.push_back(v);
    }));
    for (double v : ValuesOf(h.Output(L"Y"))) y.push_back(v);
    // The steps around the wrap at 0.5 s are no larger than any before it.
    auto step = [&](size_t j) { return std::fabs(y[j + 1] - y[j]); };
    double before = 0.0, around = 0.0;
    for (size_t j = 0; j < 7950; ++j) before = std::max(before, step(j));
    for (size_t j = 7950; j < 8050; ++j) around = std::max(around, step(j));
    EXPECT_LE(around, before) << f2;
    // Silence would pass the comparison above as 0 <= 0.
    EXPECT_GT(before, 0.0);
  }
}

TEST_F(AdditiveSynthesis, ShepardRefusals) {
  struct SCase {
    double f1, f2, q;
  };
  // In turn: one step of Q reaches F2, leaving a single component; the ends are equal; F2 exceeds
  // SR/2 = 8000; Q is not above 1.
  for (const SCase& c : {SCase{880, 440, 2}, SCase{440, 440, 2}, SCase{440, 9000, 2}, SCase{440, 880, 1}}) {
    CAtomHarness h(L"SHEPARD");
    h.SetConstant(L"SR", kWideRate);
    h.SetConstant(L"F1", c.f1);
    h.SetConstant(L"F2", c.f2);
    h.SetConstant(L"Q", c.q);
    EXPECT_FALSE(h.Prepare()) << c.f1 << " " << c.f2 << " " << c.q;
  }
}

}  // namespace
