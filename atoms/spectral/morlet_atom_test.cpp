#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "spu/atom_test_harness.h"
#include "spu/atom_values.h"

namespace {

// A frame of 301 samples: a 440 Hz tone at 8 kHz, small enough that every
// coefficient's magnitude stays below 1 (no phase is masked by default).
std::vector<double> Frame() {
  std::vector<double> x(301);
  for (size_t i = 0; i < x.size(); ++i) x[i] = 0.01 * std::cos(2 * std::numbers::pi * 440 * i / 8000.0 + 0.3);
  return x;
}

class MorletAtomTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { RegisterSpectralAtoms(); }

  struct SParams {
    double fb = 20, lb = 30, f0 = 5, acut = 3, typ = 0, o = 2, fmt = 0, sp = 1000;
  };
  // A prepared harness with the frame fed at X and SP.
  static void Set(CAtomHarness& h, const SParams& p, const std::vector<double>& x) {
    h.Feed(L"X").SetVectorFrom(static_cast<int>(x.size()), x.data());
    h.Feed(L"SP").SetScalar(p.sp);
    h.SetConstant(L"SR", 8000.0);
    h.SetConstant(L"DF", 22.0);
    h.SetConstant(L"FB", p.fb);
    h.SetConstant(L"LB", p.lb);
    h.SetConstant(L"F0", p.f0);
    h.SetConstant(L"ACUT", p.acut);
    h.SetConstant(L"TYP", p.typ);
    h.SetConstant(L"O", p.o);
    h.SetConstant(L"FMT", p.fmt);
  }
  // WR and WI after one cycle.
  static std::pair<std::vector<double>, std::vector<double>> Run(const SParams& p) {
    CAtomHarness h(L"MORLET");
    Set(h, p, Frame());
    EXPECT_TRUE(h.Prepare()) << testing::PrintToString(h.Error());
    EXPECT_EQ(h.Run(1), 1);
    const std::span<const double> wr = ElementsOf(h.Output(L"WR"));
    const std::span<const double> wi = ElementsOf(h.Output(L"WI"));
    return {{wr.begin(), wr.end()}, {wi.begin(), wi.end()}};
  }
};

// Every format from the raw coefficient; 10 gives what 1 gives, values
// outside 1 .. 10 the raw coefficient; the absolute phase turns with the
// time of the analysed sample, (SP + n / 2) / SR.
TEST_F(MorletAtomTest, FormatTable) {
  const auto [re, im] = Run({});
  ASSERT_EQ(re.size(), 11u);
  const double time = (1000 + 150) / 8000.0;
  for (int fmt = -1; fmt <= 11; ++fmt) {
    SParams p;
    p.fmt = fmt;
    const auto [wr, wi] = Run(p);
    for (size_t k = 0; k < re.size(); ++k) {
      const double power = re[k] * re[k] + im[k] * im[k];
      const double phase = std::atan2(im[k], re[k]);
      const double theta = 2 * std::numbers::pi * (20 + k) * 22.0 * time;
      const double absolute = std::remainder(phase + theta, 2 * std::numbers::pi);
      const double level = 10 * std::log10(power);
      const std::pair<double, double> want[] = {
          {re[k], im[k]}, {power, phase},    {re[k], 0},       {im[k], 0},     {power, 0},
          {phase, 0},     {power, absolute}, {level, phase},   {level, absolute}, {absolute, 0},
          {power, phase}};
      const std::pair<double, double> w = fmt >= 0 && fmt <= 10 ? want[fmt] : want[0];
      EXPECT_NEAR(wr[k], w.first, 1e-9 * std::max(1.0, std::fabs(w.first))) << "FMT " << fmt << " channel " << k;
      EXPECT_NEAR(wi[k], w.second, 1e-9 * std::max(1.0, std::fabs(w.second))) << "FMT " << fmt << " channel " << k;
    }
  }
  // The channel nearest the tone (440 Hz = 20 x 22) carries the most power.
  SParams p;
  p.fmt = 4;
  const auto [power, unused] = Run(p);
  EXPECT_EQ(std::max_element(power.begin(), power.end()) - power.begin(), 0);
}

TEST_F(MorletAtomTest, MaskedPhases) {
  CAtomHarness h(L"MORLET");
  SParams p;
  p.fmt = 1;
  Set(h, p, Frame());
  h.SetConstant(L"MAMX", 1e-9);
  h.SetConstant(L"MPV", -7.0);
  ASSERT_TRUE(h.Prepare());
  ASSERT_EQ(h.Run(1), 1);
  for (double phase : ElementsOf(h.Output(L"WI"))) EXPECT_EQ(phase, -7.0);
  // Settings that are no numbers take 0, 1 and 0, each logged.
  CAtomHarness other(L"MORLET");
  Set(other, p, Frame());
  other.SetConstant(L"MAMI", std::wstring(L"low"));
  other.Feed(L"MAMX").SetVector(2, 0.0);
  other.SetConstant(L"MPV", std::wstring(L"none"));
  ASSERT_TRUE(other.Prepare());
  EXPECT_EQ(other.LogLines(), (std::vector<std::wstring>{L"atom MORLET, MAMI is no scalar: low read as 0",
                                                         L"atom MORLET, MAMX is no scalar: a vector of 2 read as 1",
                                                         L"atom MORLET, MPV is no scalar: none read as 0"}));
}

// Type 4 is type 3 of order 2 with its constants rounded.
TEST_F(MorletAtomTest, MexicanHatIsTheSecondDerivative) {
  SParams p;
  p.typ = 3;
  p.f0 = 2;
  const auto [second, zero] = Run(p);
  p.typ = 4;
  p.f0 = 0;
  const auto [hat, zeroToo] = Run(p);
  for (size_t k = 0; k < hat.size(); ++k) {
    EXPECT_NEAR(second[k], hat[k], 1e-8 * std::fabs(hat[k])) << k;
    EXPECT_EQ(zero[k], 0.0);
    EXPECT_EQ(zeroToo[k], 0.0);
  }
}

TEST_F(MorletAtomTest, PreparationOutputsAndSteadyCycles) {
  CAtomHarness h(L"MORLET");
  Set(h, {}, Frame());
  ASSERT_TRUE(h.Prepare());
  const std::span<const double> fr = ElementsOf(h.Output(L"FR"));
  const std::span<const double> bw = ElementsOf(h.Output(L"BW"));
  const std::span<const double> tw = ElementsOf(h.Output(L"TW"));
  ASSERT_EQ(fr.size(), 11u);
  EXPECT_EQ(fr[0], 440.0);
  EXPECT_EQ(fr[10], 660.0);
  EXPECT_DOUBLE_EQ(bw[0], 5 * 440.0);
  EXPECT_DOUBLE_EQ(tw[0], 440.0 / (2 * std::numbers::pi) / 5);
  const std::vector<double> frame = Frame();
  EXPECT_TRUE(h.RunSteady(20, [&](int n) {
    h.Feed(L"X").SetVectorFrom(static_cast<int>(frame.size()), frame.data());
    h.Feed(L"SP").SetScalar(160.0 * n);
  }));
}

// Settings whose time spread or kernel is not a positive finite length are
// refused with their reason, as are shapes and ranges the ports do not take.
TEST_F(MorletAtomTest, RefusedSettings) {
  struct SCase {
    const char* name;
    SParams params;
    std::wstring mami, mamx;
    std::wstring error;
  };
  auto with = [](auto change) {
    SParams p;
    change(p);
    return p;
  };
  const SCase cases[] = {
      {"FB 0", with([](SParams& p) { p.fb = 0; }), L"", L"", L"a channel frequency FB x DF to LB x DF is not above 0"},
      {"FB negative", with([](SParams& p) { p.fb = -3; }), L"", L"",
       L"a channel frequency FB x DF to LB x DF is not above 0"},
      {"F0 0", with([](SParams& p) { p.f0 = 0; }), L"", L"", L"F0 is not above 0"},
      {"F0 negative type 6", with([](SParams& p) { p.f0 = -1, p.typ = 6; }), L"", L"", L"F0 is not above 0"},
      {"order below 0.5", with([](SParams& p) { p.f0 = 0.4, p.typ = 3; }), L"", L"",
       L"F0, the order of TYP 3, out of range 0.5 to 1000"},
      {"exponent 0", with([](SParams& p) { p.o = 0, p.typ = 1; }), L"", L"",
       L"O, the exponent of TYP 1, is not above 0"},
      {"type 7", with([](SParams& p) { p.typ = 7; }), L"", L"", L"TYP out of range 0 to 6"},
      {"type -1", with([](SParams& p) { p.typ = -1; }), L"", L"", L"TYP out of range 0 to 6"},
      {"type 2.5", with([](SParams& p) { p.typ = 2.5; }), L"", L"", L"TYP is no whole number"},
      {"FB 20.5", with([](SParams& p) { p.fb = 20.5; }), L"", L"", L"FB is no whole number"},
      {"FB above LB", with([](SParams& p) { p.fb = 31; }), L"", L"", L"FB exceeds LB"},
      {"ACUT negative", with([](SParams& p) { p.acut = -1; }), L"", L"", L"ACUT out of range 0 to inf"},
      // 5 / 22 Hz x 100000 spreads x 8000 Hz: 180 million taps a side.
      {"kernel too long", with([](SParams& p) { p.fb = 1, p.acut = 1e5; }), L"", L"",
       L"the kernel of the lowest channel is longer than 2^24 samples"},
      // 16 million taps a side for the lowest of 10000 channels, 320 million
      // in all: more than one block may hold.
      {"no memory", with([](SParams& p) { p.fb = 1, p.lb = 10000, p.acut = 9000; }), L"", L"",
       L"no memory for the wavelet kernels"},
      {"MAMI negative", SParams{}, L"-1", L"", L"MAMI out of range 0 to inf"},
      {"MAMX above 1", SParams{}, L"", L"1.5", L"MAMX at most 1"},
      {"MAMX below MAMI", SParams{}, L"0.5", L"0.2", L"MAMX below MAMI"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    CAtomHarness h(L"MORLET");
    Set(h, c.params, Frame());
    if (!c.mami.empty()) h.SetConstant(L"MAMI", std::stod(c.mami));
    if (!c.mamx.empty()) h.SetConstant(L"MAMX", std::stod(c.mamx));
    EXPECT_FALSE(h.Prepare());
    EXPECT_EQ(h.Error(), L"atom MORLET, " + c.error);
  }
  CAtomHarness h(L"MORLET");
  SParams p;
  Set(h, p, Frame());
  h.Feed(L"X").SetScalar(1.0);
  EXPECT_FALSE(h.Prepare());
  EXPECT_EQ(h.Error(), L"atom MORLET, X is no vector");
}

}  // namespace
