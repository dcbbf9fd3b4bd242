#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "atoms/spectral/frame_atoms_test_support.h"

namespace {

struct SParams {
  int m_nL = 32, m_nD = 8, m_nI = 8;
  const wchar_t* m_pszFormat = L"Complex";
  const wchar_t* m_pszMode = L"normal";
  const wchar_t* m_pszPhase = L"frequencies";
};

void SetParams(CAtomHarness& h, const SParams& p) {
  h.SetConstant(L"L", p.m_nL);
  h.SetConstant(L"D", p.m_nD);
  h.SetConstant(L"I", p.m_nI);
  h.SetConstant(L"FMT", std::wstring(p.m_pszFormat));
  h.SetConstant(L"WTYPE", std::wstring(p.m_pszMode));
  h.SetConstant(L"PTYPE", std::wstring(p.m_pszPhase));
}

// PVANA over one item feeding PVSYN into another, as a circuit would.
class CVocoderPair : public CAnalysisSynthesisPair {
 public:
  CVocoderPair(CShellWave& in, CShellWave& out, const SParams& p) : CAnalysisSynthesisPair(L"PVANA", L"PVSYN") {
    SetParams(m_ana, p);
    SetParams(m_syn, p);
    UseWave(m_ana, L"SIG", in, L"in");
    UseWave(m_syn, L"SIGOUT", out, L"out");
  }
};

std::vector<float> Tone(int nSamples, double omega, double amplitude = 0.5) {
  std::vector<float> x(static_cast<size_t>(nSamples));
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(amplitude * std::cos(omega * static_cast<double>(i) + 0.3));
  return x;
}

// The windows as the pair defines them: Hann over L points; "normal" and
// "dual" scaled to a sum of 2; "dual" and "tight" divided by the sums of
// squares of points a hop apart (tight: their roots); the synthesis window
// in "normal" divided by the sum of squares at 0, hop, 2 hop, ...
std::vector<double> Window(int nL, int nHop, const std::wstring& mode, bool bSynthesis) {
  std::vector<double> w(static_cast<size_t>(nL));
  for (int n = 0; n < nL; ++n) w[static_cast<size_t>(n)] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / (nL - 1));
  if (mode != L"tight") {
    double sum = 0;
    for (double x : w) sum += x;
    for (double& x : w) x *= 2 / sum;
  }
  std::vector<double> s(static_cast<size_t>(nHop), 0.0);
  for (int n = 0; n < nL; ++n) s[static_cast<size_t>(n % nHop)] += w[static_cast<size_t>(n)] * w[static_cast<size_t>(n)];
  for (int n = 0; n < nL; ++n) {
    const double r = s[static_cast<size_t>(n % nHop)];
    if (mode == L"dual") w[static_cast<size_t>(n)] /= r;
    if (mode == L"tight") w[static_cast<size_t>(n)] /= std::sqrt(r);
    if (mode == L"normal" && bSynthesis) w[static_cast<size_t>(n)] /= s[0];
  }
  return w;
}

using PhaseVocoderAtoms = SpectralAtoms;

TEST_F(PhaseVocoderAtoms, APairWithIEqualToDGivesTheSignalTimesTheWindowSums) {
  // Every sample lies under L/D frames; it comes back times the sum over
  // them of the analysis window times the synthesis window.
  constexpr int kSamples = 100;
  const std::vector<float> x = Tone(kSamples, 0.7);
  struct SCase {
    const wchar_t* m_pszFormat;
    const wchar_t* m_pszMode;
    const wchar_t* m_pszPhase;
  } const cases[] = {
      {L"Complex", L"normal", L"frequencies"},      {L"Complex", L"dual", L"frequencies"},
      {L"Complex", L"tight", L"frequencies"},       {L"Amplitude", L"normal", L"frequencies"},
      {L"Amplitude", L"dual", L"differences"},      {L"Power", L"tight", L"frequencies"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.m_pszFormat) + L" " + c.m_pszMode + L" " + c.m_pszPhase));
    SParams p{32, 8, 8, c.m_pszFormat, c.m_pszMode, c.m_pszPhase};
    const std::vector<double> wa = Window(p.m_nL, p.m_nD, c.m_pszMode, false);
    const std::vector<double> ws = Window(p.m_nL, p.m_nI, c.m_pszMode, true);
    auto in = MakeWave(1, 8000, x);
    auto out = MakeWave(1, 8000, std::vector<float>(kSamples, 7.0f));
    CVocoderPair pair(*in, *out, p);
    ASSERT_TRUE(pair.Prepare());
    // Writes begin with the fourth frame and fill the item with the 13th.
    ASSERT_TRUE(pair.RunSteady(3 + 13));
    EXPECT_TRUE(pair.Synthesis().IsDone());
    const std::vector<float>& y = SamplesOf(*out);
    for (int n = 0; n < kSamples; ++n) {
      double gain = 0;
      for (int m = n % p.m_nD; m < p.m_nL; m += p.m_nD) gain += wa[static_cast<size_t>(m)] * ws[static_cast<size_t>(m)];
      ASSERT_NEAR(y[static_cast<size_t>(n)], x[static_cast<size_t>(n)] * gain, 1e-5) << "sample " << n;
    }
  }
}

TEST_F(PhaseVocoderAtoms, MagnitudesAndPhasesGiveTheSignalBackAfterADigitalSilence) {
  // 1 kHz, 0.2 s of zeros, 1 kHz again: the bins of the frames within the
  // silence are silent, and the phases must run on across them. A normal
  // analysis window with a dual synthesis window overlap-adds to 1.
  constexpr double kRate = 16000;
  constexpr int kL = 512, kD = 128, kSine = 1600, kGap = 3200, kSamples = 2 * kSine + kGap;
  std::vector<float> x = Tone(kSamples, 2 * std::numbers::pi * 1000 / kRate);
  std::fill(x.begin() + kSine, x.begin() + kSine + kGap, 0.0f);
  const std::pair<const wchar_t*, const wchar_t*> forms[] = {{L"Amplitude", L"frequencies"},
                                                             {L"Power", L"differences"}};
  for (const auto& [pszFormat, pszPhase] : forms) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(pszFormat)));
    auto in = MakeWave(1, kRate, x);
    auto out = MakeWave(1, kRate, std::vector<float>(kSamples, 7.0f));
    CVocoderPair pair(*in, *out, {kL, kD, kD, pszFormat, L"normal", pszPhase});
    pair.Synthesis().SetConstant(L"WTYPE", std::wstring(L"dual"));
    ASSERT_TRUE(pair.Prepare());
    ASSERT_TRUE(pair.RunSteady(kL / kD - 1 + kSamples / kD));
    const std::vector<float>& y = SamplesOf(*out);
    double error = 0;
    for (size_t n = 0; n < x.size(); ++n) error = std::max(error, std::fabs(static_cast<double>(y[n]) - x[n]));
    EXPECT_LT(error, 1e-5);
  }
}

TEST_F(PhaseVocoderAtoms, FrequenciesReadTheToneAndDifferencesAreReducedIntoMinusPiToPi) {
  // 1010 Hz at 16 kHz lies 10 Hz above the centre of bin 32 of 512 points;
  // a tone 4/D radians per sample off bin 40 turns its phase there by 4 or
  // -4 radians a frame, reported as 4 - 2 pi and 2 pi - 4.
  constexpr double kRate = 16000;
  constexpr int kL = 512, kD = 128;
  const double bin40 = 2 * std::numbers::pi * 40 / kL;
  struct SCase {
    double m_omega;
    const wchar_t* m_pszPhase;
    size_t m_nBin;
    double m_b;
    double m_tolerance;
  } const cases[] = {
      {2 * std::numbers::pi * 1010 / kRate, L"frequencies", 32, 1010.0, 1e-3},
      {2 * std::numbers::pi * 1010 / kRate, L"differences", 32, 2 * std::numbers::pi * 10 / kRate * kD, 1e-6},
      {bin40 + 4.0 / kD, L"differences", 40, 4 - 2 * std::numbers::pi, 1e-3},
      {bin40 - 4.0 / kD, L"differences", 40, 2 * std::numbers::pi - 4, 1e-3},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.m_pszPhase)) + " " + std::to_string(c.m_omega));
    auto in = MakeWave(1, kRate, Tone(4096, c.m_omega));
    CAtomHarness h(L"PVANA");
    SetParams(h, {kL, kD, kD, L"Amplitude", L"normal", c.m_pszPhase});
    UseWave(h, L"SIG", *in, L"in");
    ASSERT_TRUE(h.Prepare());
    ASSERT_TRUE(h.RunSteady(8));
    EXPECT_NEAR(ValuesOf(h.Output(L"B"))[c.m_nBin], c.m_b, c.m_tolerance);
  }
}

TEST_F(PhaseVocoderAtoms, SilentBinsCarryTheirPowerForEverySilenceExponent) {
  // A constant c under the whole frame gives bin 0 the power (2c/L)^2. The
  // threshold is 10^TYPE times the smallest normal float, formed in double,
  // so TYPE 10 silences 5e-29.
  constexpr int kL = 16;
  struct SCase {
    double m_power;
    int m_nType;
    bool m_bSilent;
  } const cases[] = {{1e-36, 0, false}, {1e-36, 5, true}, {2e-33, 5, false}, {5e-29, 10, true}, {5e-29, 9, false}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.m_power) + " TYPE " + std::to_string(c.m_nType));
    const double level = std::sqrt(c.m_power) * kL / 2;
    auto in = MakeWave(1, 8000, std::vector<float>(64, static_cast<float>(level)));
    const double power = std::pow(2 * static_cast<float>(level) / kL, 2);
    CAtomHarness h(L"PVANA");
    SetParams(h, {kL, 4, 4, L"Amplitude", L"normal", L"differences"});
    h.SetConstant(L"TYPE", c.m_nType);
    UseWave(h, L"SIG", *in, L"in");
    ASSERT_TRUE(h.Prepare());
    ASSERT_EQ(h.Run(kL / 4), kL / 4);
    EXPECT_NEAR(ValuesOf(h.Output(L"A"))[0], c.m_bSilent ? power : std::sqrt(power), 1e-9 * std::sqrt(power));
  }
}

TEST_F(PhaseVocoderAtoms, ParametersFramesAndRefusals) {
  struct SCase {
    std::optional<int> m_nL, m_nD, m_nFft;
    int m_nSamples;
    size_t m_nBins;  // 0: refused with the error
    double m_nFrames;
    const wchar_t* m_pszError;
  } const cases[] = {
      {{}, {}, {}, 1000, 257, 11, nullptr},
      {512, {}, 600, 1000, 257, 11, nullptr},
      {600, 150, {}, 1000, 257, 7 + 4 - 1, nullptr},
      {512, 100, {}, 1000, 0, 0, L"atom PVANA, D is no divisor of L from 1 to L/2"},
      {512, 257, {}, 1000, 0, 0, L"atom PVANA, D is no divisor of L from 1 to L/2"},
      {512, {}, 500, 1000, 0, 0, L"atom PVANA, LFFT out of range L to 1048576"},
      {15, {}, {}, 1000, 0, 0, L"atom PVANA, L out of range 16 to 1048576"},
  };
  for (const SCase& c : cases) {
    auto in = MakeWave(1, 8000, std::vector<float>(static_cast<size_t>(c.m_nSamples), 0.0f));
    CAtomHarness h(L"PVANA");
    UseWave(h, L"SIG", *in, L"in");
    if (c.m_nL) h.SetConstant(L"L", *c.m_nL);
    if (c.m_nD) h.SetConstant(L"D", *c.m_nD);
    if (c.m_nFft) h.SetConstant(L"LFFT", *c.m_nFft);
    ASSERT_EQ(h.Prepare(), c.m_nBins != 0) << c.m_nL.value_or(0) << " " << c.m_nD.value_or(0);
    if (c.m_nBins == 0) {
      EXPECT_EQ(h.Error(), c.m_pszError);
      // A further preparation does not pass over the failed one.
      EXPECT_FALSE(h.Atom().Prepare());
      continue;
    }
    EXPECT_EQ(ValuesOf(h.Output(L"A")).size(), c.m_nBins);
    EXPECT_EQ(h.Output(L"N").GetScalar(), c.m_nFrames);
    EXPECT_EQ(h.Output(L"SR").GetScalar(), 8000.0);
  }
  // A text where a window is due is refused; a silence exponent that cannot
  // be read counts as 0, with a line in the log.
  auto silent = MakeWave(1, 8000, std::vector<float>(1000, 0.0f));
  CAtomHarness wide(L"PVANA");
  UseWave(wide, L"SIG", *silent, L"in");
  wide.SetConstant(L"TYPE", std::wstring(L"wide"));
  ASSERT_TRUE(wide.Prepare());
  EXPECT_EQ(wide.LogLines(), std::vector<std::wstring>{L"atom PVANA, TYPE is no integer: wide read as 0"});
  const std::pair<const wchar_t*, const wchar_t*> texts[] = {
      {L"WIN", L"atom PVANA, WIN names no window: wide"},
      {L"WTYPE", L"atom PVANA, WTYPE is none of normal/dual/tight: wide"}};
  for (const auto& [pszInput, pszError] : texts) {
    auto in = MakeWave(1, 8000, std::vector<float>(1000, 0.0f));
    CAtomHarness h(L"PVANA");
    UseWave(h, L"SIG", *in, L"in");
    h.SetConstant(pszInput, std::wstring(L"wide"));
    EXPECT_FALSE(h.Prepare());
    EXPECT_EQ(h.Error(), pszError);
  }
}

TEST_F(PhaseVocoderAtoms, SynthesisWritesFromItsFirstWholeFrameAndCountsBlocks) {
  auto out = MakeWave(1, 8000, std::vector<float>(20, 7.0f));
  const std::vector<double> bins(17, 0.0);
  CAtomHarness h(L"PVSYN");
  SetParams(h, {32, 8, 8});
  UseWave(h, L"SIGOUT", *out, L"out");
  FeedVector(h, L"A", bins);
  FeedVector(h, L"B", bins);
  ASSERT_TRUE(h.Prepare());
  EXPECT_EQ(h.Output(L"N").GetScalar(), 3.0);
  std::vector<double> counts;
  h.Run(5, [&](int n) {
    if (n > 0) counts.push_back(h.Output(L"I").GetScalar());
    if (n == 3) {
      EXPECT_EQ(SamplesOf(*out), std::vector<float>(20, 7.0f));
    }
  });
  counts.push_back(h.Output(L"I").GetScalar());
  EXPECT_EQ(counts, (std::vector<double>{-1, -1, 0, 1, 2}));
  std::vector<float> written(20, 0.0f);
  std::fill(written.begin() + 16, written.end(), 7.0f);
  EXPECT_EQ(SamplesOf(*out), written);
}

TEST_F(PhaseVocoderAtoms, ASynthesisHopOfTwiceTheAnalysisHopDoublesTheDurationAtTheSamePitch) {
  // 1000 Hz at 16 kHz: 16 samples a period, so 2000 sign changes in 16000
  // samples; 4000 samples stretched fill an item of 8000.
  constexpr double kRate = 16000;
  auto in = MakeWave(1, kRate, Tone(4000, 2 * std::numbers::pi * 1000 / kRate));
  auto out = MakeWave(1, kRate, std::vector<float>(8000, 0.0f));
  CVocoderPair pair(*in, *out, {512, 64, 128, L"Amplitude", L"normal", L"frequencies"});
  ASSERT_TRUE(pair.Prepare());
  EXPECT_EQ(pair.Synthesis().Output(L"N").GetScalar(), 63.0);  // blocks of 128, the last one half
  // Writes begin with the eighth frame, when the time index reaches 0.
  EXPECT_TRUE(pair.RunSteady(7 + 63));
  EXPECT_TRUE(pair.Synthesis().IsDone());
  const std::vector<float>& y = SamplesOf(*out);
  int nChanges = 0;
  double peak = 0;
  for (size_t n = 1000; n < 7000; ++n) {
    nChanges += (y[n - 1] < 0) != (y[n] < 0);
    peak = std::max(peak, std::fabs(static_cast<double>(y[n])));
  }
  EXPECT_NEAR(nChanges, 750, 2);
  EXPECT_GT(peak, 0.1);
}

TEST_F(PhaseVocoderAtoms, EveryHopRatioKeepsTheLevelOfTheInput) {
  // Two partials off the bin centres; L = 768 takes I = D, 2D, D/2 and
  // 1.5D, each with overlap-added window squares that do not ripple.
  constexpr double kRate = 16000;
  constexpr int kL = 768, kD = 128, kSamples = 16000;
  std::vector<float> x = Tone(kSamples, 2 * std::numbers::pi * 440 / kRate, 0.4);
  const std::vector<float> partial = Tone(kSamples, 2 * std::numbers::pi * 1130 / kRate, 0.2);
  for (size_t n = 0; n < x.size(); ++n) x[n] += partial[n];
  auto rms = [](const std::vector<float>& y) {
    double sum = 0;
    const size_t first = y.size() / 8, end = y.size() - first;
    for (size_t n = first; n < end; ++n) sum += static_cast<double>(y[n]) * y[n];
    return std::sqrt(sum / static_cast<double>(end - first));
  };
  struct SCase {
    int m_nI;
    const wchar_t* m_pszFormat;
    const wchar_t* m_pszPhase;
  } const cases[] = {{kD, L"Amplitude", L"frequencies"},
                     {2 * kD, L"Amplitude", L"frequencies"},
                     {kD / 2, L"Power", L"differences"},
                     {3 * kD / 2, L"Amplitude", L"differences"}};
  for (const SCase& c : cases) {
    const int nOut = kSamples / kD * c.m_nI;
    auto in = MakeWave(1, kRate, x);
    auto out = MakeWave(1, kRate, std::vector<float>(static_cast<size_t>(nOut), 0.0f));
    CVocoderPair pair(*in, *out, {kL, kD, c.m_nI, c.m_pszFormat, L"normal", c.m_pszPhase});
    pair.Analysis().SetConstant(L"LFFT", 1024.0);
    pair.Synthesis().SetConstant(L"LFFT", 1024.0);
    ASSERT_TRUE(pair.Prepare());
    // Writes begin when the time index reaches 0, at frame L/D; the last fills the item.
    ASSERT_TRUE(pair.RunSteady(kL / kD - 1 + kSamples / kD));
    EXPECT_NEAR(rms(SamplesOf(*out)) / rms(x), 1.0, 0.02) << "I = " << c.m_nI;
  }
}

TEST_F(PhaseVocoderAtoms, SynthesisRefusals) {
  auto stereo = MakeWave(2, 8000, std::vector<float>(40, 0.0f));
  auto mono = MakeWave(1, 8000, std::vector<float>(40, 0.0f));
  const std::vector<double> bins(17, 0.0), fewer(16, 0.0);
  struct SCase {
    CShellWave* m_pWave;
    const std::vector<double>* m_pA;
    const wchar_t* m_pszError;
  } const cases[] = {
      {stereo.get(), &bins, L"atom PVSYN, SIGOUT names no writable mono WAVE item"},
      {mono.get(), &fewer, L"atom PVSYN, A and B are no vectors of 17 values"},
  };
  for (const SCase& c : cases) {
    CAtomHarness syn(L"PVSYN");
    UseWave(syn, L"SIGOUT", *c.m_pWave, L"w");
    SetParams(syn, {});
    FeedVector(syn, L"A", *c.m_pA);
    FeedVector(syn, L"B", bins);
    EXPECT_FALSE(syn.Prepare());
    EXPECT_EQ(syn.Error(), c.m_pszError);
    EXPECT_FALSE(syn.Atom().Prepare());
  }

  CAtomHarness syn(L"PVSYN");
  UseWave(syn, L"SIGOUT", *mono, L"w");
  SetParams(syn, {});
  FeedVector(syn, L"A", bins);
  FeedVector(syn, L"B", bins);
  ASSERT_TRUE(syn.Prepare());
  EXPECT_EQ(syn.Run(3, [&](int n) { FeedVector(syn, L"B", n == 2 ? fewer : bins); }), 2);
  EXPECT_EQ(syn.Error(), L"atom PVSYN, B has changed its length");
}

}  // namespace
