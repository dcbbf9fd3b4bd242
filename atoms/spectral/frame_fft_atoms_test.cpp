/*
 * Checks FFANA and FFSYN singly and as a pair against signals and spectra computed here from the
 * definitions. In the pair, samples go from one WAVE item through FFANA's spectra A and B into
 * FFSYN, which writes a second item and ends the run once that is full. Both atoms must share L,
 * TYP and FMT, since they derive the bin count and the meaning of A and B from them. Items are set
 * up before Prepare, which opens them and checks the lengths.
 */
#include <cmath>
#include <numbers>

#include "atoms/spectral/frame_atoms_test_support.h"

namespace {

// The second term rises in frequency with i, so successive frames differ and a shifted or swapped
// frame changes the result.
std::vector<float> TestSignal(int nSamples) {
  std::vector<float> x(static_cast<size_t>(nSamples));
  for (int i = 0; i < nSamples; ++i) x[static_cast<size_t>(i)] = static_cast<float>(std::sin(0.3 * i) + 0.5 * std::cos(0.011 * i * i));
  return x;
}

// The Hann window of the half-overlap frames, denominator L - 1.
double Hann(int n, int nLength) { return 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / (nLength - 1)); }

// FFANA over one item feeding FFSYN into another, the spectra handed on
// each cycle as a circuit would.
class CFramePair : public CAnalysisSynthesisPair {
 public:
  // FFSYN refuses spectra that do not have the N/2 + 1 bins of its own L and TYP, so both atoms
  // get the same settings. The items are registered by address and must outlive the pair's run.
  CFramePair(CShellWave& in, CShellWave& out, int nLength, const wchar_t* pszOverlap, const wchar_t* pszFormat)
      : CAnalysisSynthesisPair(L"FFANA", L"FFSYN") {
    for (CAtomHarness* h : {&m_ana, &m_syn}) {
      h->SetConstant(L"L", nLength);
      h->SetConstant(L"TYP", std::wstring(pszOverlap));
      h->SetConstant(L"FMT", std::wstring(pszFormat));
    }
    UseWave(m_ana, L"WIN", in, L"in");
    UseWave(m_syn, L"WOUT", out, L"out");
  }
};

using FrameFftAtoms = SpectralAtoms;

TEST_F(FrameFftAtoms, RoundTripsInBothOverlapModesAndEveryFormat) {
  // L of 20 is taken as 16. Without overlap the signal comes back sample for
  // sample; with half overlap times the Hann windows of the frames that
  // cover each sample (the first half frame only rising, the last only
  // falling). The output item is as long as the input; the pair ends the run
  // with the write that fills it.
  constexpr int kL = 16, kHop = kL / 2, kSamples = 100;
  const std::vector<float> x = TestSignal(kSamples);
  std::vector<double> halfOverlap(kSamples, 0.0);
  // Frame j covers samples 8j to 8j + 15. The last one is j = 11, from sample 88: it takes in the
  // final four samples, and a frame at 96 would find nothing new to read, for which FFANA gives
  // zeros. Samples 96 to 99 therefore carry only the falling half of frame 11's window.
  for (int j = 0; j == 0 || (j + 1) * kHop < kSamples; ++j)
    for (int n = j * kHop; n < j * kHop + kL && n < kSamples; ++n) halfOverlap[static_cast<size_t>(n)] += x[static_cast<size_t>(n)] * Hann(n - j * kHop, kL);
  for (const wchar_t* pszOverlap : {L"NoOverlap", L"HalfOverlap"}) {
    const bool bHalf = pszOverlap[0] == L'H';
    for (const wchar_t* pszFormat : {L"Complex", L"Amplitude", L"Power"}) {
      SCOPED_TRACE(testing::PrintToString(std::wstring(pszOverlap) + L" " + pszFormat));
      auto in = MakeWave(1, 8000, x);
      // The fill of 7 lies outside the range of the signal, so a sample that FFSYN leaves
      // unwritten fails the comparison.
      auto out = MakeWave(1, 8000, std::vector<float>(kSamples, 7.0f));
      CFramePair pair(*in, *out, 20, pszOverlap, pszFormat);
      ASSERT_TRUE(pair.Prepare());
      // With half overlap each cycle writes 8 samples, so 13 cycles reach 104; the last spectrum
      // is zero and only brings out the stored half frame. Without overlap the first write is 8
      // samples and the others 16, so 7 cycles also reach 104. Either way the last write falls
      // short of its block, which is what makes FFSYN end the run.
      const int nCycles = bHalf ? (kSamples + kHop - 1) / kHop : (kSamples + kL / 2 + kL - 1) / kL;
      ASSERT_TRUE(pair.RunSteady(nCycles));
      EXPECT_TRUE(pair.Synthesis().IsDone());
      const std::vector<float>& y = SamplesOf(*out);
      // The samples pass through float on the way in and out, hence the tolerance of 1e-5.
      for (size_t n = 0; n < y.size(); ++n)
        ASSERT_NEAR(y[n], bHalf ? halfOverlap[n] : x[n], 1e-5) << "sample " << n;
    }
  }
}

TEST_F(FrameFftAtoms, AnalysisScalesByTwoOverLAndGivesPhasesInRadians) {
  // A unit impulse at sample 4: without overlap it sits at point 12 of 32,
  // with half overlap at point 4 of 16 under the window; X[k] = (2/L) x
  // window x e^(-2 pi i k n / N), bin 1 read here.
  constexpr int kL = 16;
  // Hann(4, 16) is about 0.552, so the gain is 0.125 x 0.552 = 0.069.
  const double halfGain = 2.0 / kL * Hann(4, kL);
  struct SCase {
    const wchar_t* m_pszOverlap;
    const wchar_t* m_pszFormat;
    double m_a1, m_b1;
    // The phase of bin 1 is -2 pi x 12 / 32 = -3 pi / 4 without overlap and -2 pi x 4 / 16 = -pi /
    // 2 with half overlap, where the real part vanishes. N is 32 or 16, giving 17 or 9 bins.
    size_t m_nBins;
  } const cases[] = {
      {L"NoOverlap", L"Complex", 0.125 * std::cos(-2 * std::numbers::pi * 12 / 32), 0.125 * std::sin(-2 * std::numbers::pi * 12 / 32), 17},
      {L"NoOverlap", L"Amplitude", 0.125, -3 * std::numbers::pi / 4, 17},
      {L"NoOverlap", L"Power", 0.125 * 0.125, -3 * std::numbers::pi / 4, 17},
      {L"HalfOverlap", L"Complex", 0.0, -halfGain, 9},
      {L"HalfOverlap", L"Amplitude", halfGain, -std::numbers::pi / 2, 9},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.m_pszOverlap) + L" " + c.m_pszFormat));
    std::vector<float> x(40, 0.0f);
    x[4] = 1.0f;
    auto in = MakeWave(1, 22050, x);
    CAtomHarness h(L"FFANA");
    UseWave(h, L"WIN", *in, L"in");
    h.SetConstant(L"L", kL);
    h.SetConstant(L"TYP", std::wstring(c.m_pszOverlap));
    h.SetConstant(L"FMT", std::wstring(c.m_pszFormat));
    ASSERT_TRUE(h.Prepare());
    // The rate is set during preparation and can be read before any cycle.
    EXPECT_EQ(h.Output(L"SR").GetScalar(), 22050.0);
    ASSERT_EQ(h.Run(1), 1);
    const std::vector<double> a = ValuesOf(h.Output(L"A"));
    const std::vector<double> b = ValuesOf(h.Output(L"B"));
    ASSERT_EQ(a.size(), c.m_nBins);
    ASSERT_EQ(b.size(), c.m_nBins);
    EXPECT_NEAR(a[1], c.m_a1, 1e-14);
    EXPECT_NEAR(b[1], c.m_b1, 1e-14);
  }
}

TEST_F(FrameFftAtoms, FrameLengthIsFlooredToAPowerOfTwoOfAtLeastSixteen) {
  // 1000 becomes 512, so N is 1024 without overlap (513 bins) and 512 with half overlap (257
  // bins). The range applies to L as given, before rounding: 15 is refused, not taken as 8. The
  // bins are counted straight after Prepare, so the item of 10 samples may be shorter than a
  // frame.
  struct SCase {
    int m_nL;
    const wchar_t* m_pszOverlap;
    size_t m_nBins;  // 0: refused
  } const cases[] = {{1000, L"NoOverlap", 513}, {1000, L"HalfOverlap", 257}, {16, L"NoOverlap", 17}, {15, L"NoOverlap", 0}};
  auto in = MakeWave(1, 8000, TestSignal(10));
  for (const SCase& c : cases) {
    CAtomHarness h(L"FFANA");
    UseWave(h, L"WIN", *in, L"in");
    h.SetConstant(L"L", c.m_nL);
    h.SetConstant(L"TYP", std::wstring(c.m_pszOverlap));
    ASSERT_EQ(h.Prepare(), c.m_nBins != 0) << c.m_nL;
    if (c.m_nBins == 0) EXPECT_EQ(h.Error(), L"atom FFANA, L out of range 16 to 1048576");
    else EXPECT_EQ(ValuesOf(h.Output(L"A")).size(), c.m_nBins);
  }
}

TEST_F(FrameFftAtoms, AStreamEndingInsideAFrameIsPaddedThenGivesZeroSpectra) {
  auto in = MakeWave(1, 8000, std::vector<float>(20, 1.0f));
  CAtomHarness h(L"FFANA");
  UseWave(h, L"WIN", *in, L"in");
  h.SetConstant(L"L", 16);
  ASSERT_TRUE(h.Prepare());
  ASSERT_TRUE(h.RunSteady(2));
  // Bin 0 is the plain sum of the frame times 2/L. The second frame holds samples 16 to 19, so it
  // is 4 x 0.125 = 0.5.
  EXPECT_NEAR(ValuesOf(h.Output(L"A"))[0], 2.0 / 16 * 4, 1e-15);  // four samples, then zeros
  ASSERT_EQ(h.Run(1), 1);
  EXPECT_EQ(ValuesOf(h.Output(L"A")), std::vector<double>(17, 0.0));
  EXPECT_EQ(ValuesOf(h.Output(L"B")), std::vector<double>(17, 0.0));
  // The end of the input does not end the run: FFANA goes on giving zeros, which lets a synthesis
  // atom write out its last half frame.
  EXPECT_FALSE(h.IsDone());
}

TEST_F(FrameFftAtoms, RefusalsAndSpectraOfTheWrongLength) {
  auto stereo = MakeWave(2, 8000, std::vector<float>(40, 0.0f));
  auto mono = MakeWave(1, 8000, std::vector<float>(40, 0.0f));
  // 17 is N/2 + 1 for L = 16 in the default NoOverlap mode.
  const std::vector<double> bins(17, 0.0), fewer(16, 0.0);

  CAtomHarness ana(L"FFANA");
  UseWave(ana, L"WIN", *stereo, L"s");
  ana.SetConstant(L"L", 16);
  EXPECT_FALSE(ana.Prepare());
  EXPECT_EQ(ana.Error(), L"atom FFANA, WIN names no readable mono WAVE item");

  // FFSYN checks the vector lengths before it opens the item, so the stereo case needs spectra of
  // the right length to reach the WOUT error.
  struct SCase {
    CShellWave* m_pWave;
    const std::vector<double>* m_pA;
    const wchar_t* m_pszError;
  } const cases[] = {
      {stereo.get(), &bins, L"atom FFSYN, WOUT names no writable mono WAVE item"},
      {mono.get(), &fewer, L"atom FFSYN, A and B are no vectors of 17 values"},
  };
  for (const SCase& c : cases) {
    CAtomHarness syn(L"FFSYN");
    UseWave(syn, L"WOUT", *c.m_pWave, L"w");
    syn.SetConstant(L"L", 16);
    FeedVector(syn, L"A", *c.m_pA);
    FeedVector(syn, L"B", bins);
    EXPECT_FALSE(syn.Prepare());
    EXPECT_EQ(syn.Error(), c.m_pszError);
  }

  CAtomHarness syn(L"FFSYN");
  UseWave(syn, L"WOUT", *mono, L"w");
  syn.SetConstant(L"L", 16);
  FeedVector(syn, L"A", bins);
  FeedVector(syn, L"B", bins);
  ASSERT_TRUE(syn.Prepare());
  // The short vector arrives in the third cycle, so Run reports two completed ones. Those write 8
  // + 16 = 24 of the 40 samples, so the item is not full and cannot end the run first.
  EXPECT_EQ(syn.Run(3, [&](int n) { FeedVector(syn, L"A", n == 2 ? fewer : bins); }), 2);
  EXPECT_EQ(syn.Error(), L"atom FFSYN, A has changed its length");
}

}  // namespace
