/*
 * Runs the WLANA and CCANA atoms on generated sines and compares frame counts, spectra, levels and
 * error texts with values worked out from the inputs. Analyser builds a harness on a wave, the
 * test sets its inputs and prepares it, and RunsItsFrames then runs it to the end of the signal.
 * That last step checks that the N announced after preparation is the number of cycles that
 * succeed. The closing test calls AmplitudeToDb directly, without an atom.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "atoms/spectral/analyser_atom.h"
#include "atoms/spectral/frame_atoms_test_support.h"
#include "dsp/kit/wavelet_analyser.h"

namespace {

// Used both by Sine and for the waves made from it, so that f is a frequency in Hz.
constexpr double kRate = 16000;

std::vector<float> Sine(int n, double f, double amplitude = 1.0) {
  std::vector<float> x(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    x[static_cast<size_t>(i)] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * f * i / kRate));
  return x;
}

// The wave is passed by reference and its address handed to the harness, so each test keeps the
// wave alive for as long as the harness.
class AnalyserAtoms : public SpectralAtoms {
 protected:
  // A harness for the keyword reading the item "w".
  std::unique_ptr<CAtomHarness> Analyser(const wchar_t* pszKeyword, CShellWave& wave) {
    auto h = std::make_unique<CAtomHarness>(pszKeyword);
    h->AddItem(L"w", CShellWave::kTypeCode, &wave);
    h->SetConstant(L"WAVE", std::wstring(L"w"));
    return h;
  }
  // Runs cycles until one fails; true when exactly N succeeded and the
  // failure was the end of the signal.
  static testing::AssertionResult RunsItsFrames(CAtomHarness& h, const wchar_t* pszKeyword) {
    const int n = static_cast<int>(h.Output(L"N").GetScalar());
    const int done = static_cast<int>(h.Output(L"I").GetScalar()) + h.Run(n + 5);
    if (done != n) return testing::AssertionFailure() << done << " cycles of " << n;
    // The run must end for want of samples; another error text at the right cycle does not pass.
    const std::wstring want = L"atom " + std::wstring(pszKeyword) + L", FillQueue() failed";
    if (h.Error() != want) return testing::AssertionFailure() << "error " << testing::PrintToString(h.Error());
    // The failed cycle must not have raised I.
    if (h.Output(L"I").GetScalar() != n) return testing::AssertionFailure() << "I " << h.Output(L"I").GetScalar();
    return testing::AssertionSuccess();
  }
};

// The same signal and bins go through all three output forms. Y1 and Y2 of the tenth frame are
// stored in turn: forms 0 and 1 are the real and imaginary parts, 2 and 3 amplitude and phase, 4
// and 5 level and phase.
TEST_F(AnalyserAtoms, WlanaGivesEveryFrameOfTheSignalInEachOutputForm) {
  auto wave = MakeWave(1, kRate, Sine(20000, 1000, 0.5));
  std::vector<std::vector<double>> forms;
  for (const wchar_t* form : {L"RealImag", L"LinAmpPhase", L"LogAmpPhase"}) {
    auto h = Analyser(L"WLANA", *wave);
    h->SetConstant(L"HOPSIZE", 160.0);
    h->SetConstant(L"FTYP", std::wstring(L"rangeQ"));
    h->SetConstant(L"FCNT", 5.0);
    h->SetConstant(L"FPAR1", 250.0);
    h->SetConstant(L"FPAR2", 4000.0);
    h->SetConstant(L"OTYP", std::wstring(form));
    h->SetConstant(L"AMAX", 2.0);
    h->SetConstant(L"AREF", 0.5);
    ASSERT_TRUE(h->Prepare());
    EXPECT_EQ(h->Output(L"SR").GetScalar(), kRate);
    EXPECT_EQ(h->Output(L"I").GetScalar(), 0.0);
    const std::vector<double> f = ValuesOf(h->Output(L"F"));
    // Five bins from 250 to 4000 Hz span a ratio of 16, a factor of 2 per bin, which puts bin 2
    // exactly on the sine.
    ASSERT_EQ(f.size(), 5u);
    EXPECT_DOUBLE_EQ(f[2], 1000.0);  // 250 * 2^2
    const int lmax = static_cast<int>(h->Output(L"LMAX").GetScalar());
    // The lowest bin sets the frame length: 3 * 5 / 250 * 16000 = 960 samples to each side and one
    // in the middle, 1921.
    EXPECT_EQ(lmax, 2 * static_cast<int>(3 * 5.0 / 250 * kRate) + 1);
    // Only whole frames count: (20000 - 1921) / 160 is 112 in integers, so N is 113.
    EXPECT_EQ(h->Output(L"N").GetScalar(), 1 + (20000 - lmax) / 160);
    ASSERT_EQ(h->Run(10), 10);
    forms.push_back(ValuesOf(h->Output(L"Y1")));
    forms.push_back(ValuesOf(h->Output(L"Y2")));
    EXPECT_TRUE(RunsItsFrames(*h, L"WLANA"));
  }
  // Amplitude 2 * 0.5 at the sine's bin; the forms agree with one another.
  EXPECT_NEAR(forms[2][2], 1.0, 0.1);
  EXPECT_NEAR(std::hypot(forms[0][2], forms[1][2]), forms[2][2], 1e-9);  // RealImag scales both parts
  // AREF is 0.5, so an amplitude near 1 comes out near 6 dB.
  EXPECT_NEAR(forms[4][2], 20 * std::log10(forms[2][2] / 0.5), 1e-9);
  EXPECT_EQ(forms[3], forms[5]);  // the phases stay as they are
}

// At 230000 samples the signal needs three reads: two of 99968 and a last one of the 30064 left,
// which is no multiple of 64 itself.
TEST_F(AnalyserAtoms, WlanaReadsLongSignalsWithDownsamplingInWholeSteps) {
  // 100000 samples per read are no multiple of the 2^6 the decimator needs;
  // the block is rounded down to one.
  auto wave = MakeWave(1, kRate, Sine(230000, 440));
  auto h = Analyser(L"WLANA", *wave);
  h->SetConstant(L"HOPSIZE", 8000.0);
  h->SetConstant(L"FTYP", std::wstring(L"rangeQuotient"));
  h->SetConstant(L"FCNT", 12.0);
  h->SetConstant(L"FPAR1", 50.0);
  h->SetConstant(L"FPAR2", 7000.0);
  h->SetConstant(L"USEDS", std::wstring(L"Yes"));
  h->SetConstant(L"ITYP", std::wstring(L"center"));
  ASSERT_TRUE(h->Prepare());
  // Centred frames start at sample 0 and may reach past the end, so the frame length does not
  // enter: 28 whole hops and the first frame make 29.
  EXPECT_EQ(h->Output(L"N").GetScalar(), 230000 / 8000 + 1);
  EXPECT_TRUE(RunsItsFrames(*h, L"WLANA"));
}

// Both analysers run with the same block limit and hop on one wave, long enough for 200 cycles of
// each.
TEST_F(AnalyserAtoms, AnalysersAllocateNothingPerCycleWithAMaximumSize) {
  auto wave = MakeWave(1, kRate, Sine(60000, 700));
  auto w = Analyser(L"WLANA", *wave);
  w->SetConstant(L"MAXSIZE", 4096.0);
  w->SetConstant(L"HOPSIZE", 160.0);
  w->SetConstant(L"FTYP", 1.0);
  w->SetConstant(L"FCNT", 16.0);
  w->SetConstant(L"FPAR1", 100.0);
  w->SetConstant(L"FPAR2", 6000.0);
  w->SetConstant(L"USEDS", 1.0);
  w->SetConstant(L"OTYP", std::wstring(L"LogAmpPhase"));
  ASSERT_TRUE(w->Prepare());
  // These cycles move on by 200 * 160 = 32000 samples, many times the 4096 of a block, so refills
  // fall within the measured run.
  EXPECT_TRUE(w->RunSteady(200));
  auto c = Analyser(L"CCANA", *wave);
  c->SetConstant(L"MAXSIZE", 4096.0);
  c->SetConstant(L"HOPSIZE", 160.0);
  c->SetConstant(L"LSIG", 1024.0);
  c->SetConstant(L"LSMO", 51.0);
  ASSERT_TRUE(c->Prepare());
  EXPECT_TRUE(c->RunSteady(200));
}

// With the type vector the bins are taken from FPAR1 as they are, and neither a count nor an upper
// limit is set.
TEST_F(AnalyserAtoms, WlanaVectorBins) {
  auto wave = MakeWave(1, kRate, Sine(8000, 500));
  auto h = Analyser(L"WLANA", *wave);
  h->SetConstant(L"FTYP", std::wstring(L"vector"));
  h->SetConstant(L"HOPSIZE", 400.0);
  h->Feed(L"FPAR1").SetVectorFrom(3, std::vector<double>{300, 500, 800.1}.data());
  ASSERT_TRUE(h->Prepare());
  // The bins come back in single precision: 300 and 500 are exact, 800.1 only equals its float
  // value.
  EXPECT_EQ(ValuesOf(h->Output(L"F")), (std::vector<double>{300, 500, static_cast<float>(800.1)}));
  EXPECT_TRUE(RunsItsFrames(*h, L"WLANA"));
}

TEST_F(AnalyserAtoms, RefusedPreparationsSayWhy) {
  auto mono = MakeWave(1, kRate, Sine(4000, 500));
  auto stereo = MakeWave(2, kRate, Sine(4000, 500));
  // The inputs that differ from a harness that would otherwise be ready, and the exact error they
  // must give. Texts and numbers are apart because SetConstant takes either.
  struct Case {
    const wchar_t* keyword;
    bool stereo;
    std::vector<std::pair<const wchar_t*, std::wstring>> texts;
    std::vector<std::pair<const wchar_t*, double>> numbers;
    std::wstring error;
  };
  // Among the numbers, FPAR2 = 9000 lies above 8000, half of the sampling rate. The text nothing
  // replaces the item name w set by Analyser, so WAVE finds no item.
  const Case cases[] = {
      {L"WLANA", true, {}, {}, L"atom WLANA, WAVE names no readable mono WAVE item"},
      {L"CCANA", false, {{L"WAVE", L"nothing"}}, {}, L"atom CCANA, WAVE names no readable mono WAVE item"},
      {L"WLANA", false, {}, {{L"HOPSIZE", 0}}, L"atom WLANA, HOPSIZE out of range 1 to inf"},
      {L"WLANA", false, {}, {{L"AMAX", 0}}, L"atom WLANA, AMAX is not above 0"},
      {L"CCANA", false, {}, {{L"AREF", -1}}, L"atom CCANA, AREF is not above 0"},
      {L"WLANA", false, {{L"FTYP", L"vector"}}, {}, L"atom WLANA, FPAR1 is no vector"},
      {L"WLANA", false, {}, {{L"F0", 0.4}, {L"FCNT", 3}}, L"atom WLANA, invalid value for wavelet parameter F0! range: 2<=F0"},
      {L"WLANA", false, {}, {{L"FCNT", 2}, {L"FPAR2", 9000}}, L"atom WLANA, frequency of highest bin must be lower than srate/2"},
      {L"CCANA", false, {}, {{L"LSIG", 63}}, L"atom CCANA, bad frame length"},
      {L"CCANA", false, {{L"WSMO", L"triangle"}}, {}, L"atom CCANA, WSMO is none of rectangle/hanning/hamming"},
      {L"CCANA", false, {{L"DTYP", L"choi"}, {L"WSMO", L"wide"}}, {}, L"atom CCANA, WSMO is no number"},
  };
  for (const Case& c : cases) {
    auto h = Analyser(c.keyword, c.stereo ? *stereo : *mono);
    for (const auto& [name, text] : c.texts) h->SetConstant(name, text);
    for (const auto& [name, value] : c.numbers) h->SetConstant(name, value);
    EXPECT_FALSE(h->Prepare());
    // The whole text is compared, so the leading keyword and the port's name count as well as the
    // reason.
    EXPECT_EQ(h->Error(), c.error);
  }
}

// The largest value of a frame must lie in the bin of the sine, although the two distributions
// differ in the number and spacing of their bins.
TEST_F(AnalyserAtoms, CcanaFindsASinesFrequencyInBothDistributions) {
  auto wave = MakeWave(1, kRate, Sine(16000, 2000));
  for (const wchar_t* kind : {L"wignerville", L"choiwilliams"}) {
    auto h = Analyser(L"CCANA", *wave);
    h->SetConstant(L"DTYP", std::wstring(kind));
    h->SetConstant(L"HOPSIZE", 400.0);
    h->SetConstant(L"WSIG", std::wstring(L"hanning"));
    h->SetConstant(L"IFLT", std::wstring(L"analyticsignal"));
    h->SetConstant(L"ITYP", std::wstring(L"center"));
    // choiwilliams wants a number in WSMO and refuses a word, so it is set for this kind only.
    if (kind[0] == L'c') h->SetConstant(L"WSMO", 2.0);
    ASSERT_TRUE(h->Prepare());
    // LSIG 1600 by default gives N = 800 lags.
    const int bins = kind[0] == L'w' ? 800 / 4 + 1 : 800 / 2 + 1;
    ASSERT_EQ(ElementsOf(h->Output(L"Y")).size(), static_cast<size_t>(bins));
    // The twentieth frame is centred on sample 19 * 400 = 7600, near the middle of the signal.
    ASSERT_EQ(h->Run(20), 20);
    const std::vector<double> y = ValuesOf(h->Output(L"Y"));
    const double step = kind[0] == L'w' ? kRate / 800 : kRate / 1600;
    // At 20 Hz per bin the peak is expected at index 100, at 10 Hz per bin at index 200.
    EXPECT_EQ(std::max_element(y.begin(), y.end()) - y.begin(), std::lround(2000 / step)) << kind;
    EXPECT_EQ(h->Output(L"DT").GetScalar(), 0.0);
    EXPECT_EQ(h->Output(L"DF").GetScalar(), 0.0);
    EXPECT_TRUE(RunsItsFrames(*h, L"CCANA"));
  }
}

// The two atoms differ only in DB and AREF, so each dB value can be worked out from its linear
// partner.
TEST_F(AnalyserAtoms, CcanaLevelsInDbAndFramesFromTheFirstSample) {
  auto wave = MakeWave(1, kRate, Sine(4000, 1000));
  auto linear = Analyser(L"CCANA", *wave);
  auto db = Analyser(L"CCANA", *wave);
  for (auto* h : {linear.get(), db.get()}) {
    h->SetConstant(L"LSIG", 256.0);
    h->SetConstant(L"LSMO", 0.0);
    h->SetConstant(L"HOPSIZE", 100.0);
    h->SetConstant(L"AMAX", 3.0);
  }
  db->SetConstant(L"DB", std::wstring(L"Yes"));
  db->SetConstant(L"AREF", 2.0);
  ASSERT_TRUE(linear->Prepare());
  ASSERT_TRUE(db->Prepare());
  // Frames of 2N - 1 = 255 samples from sample 0 on, none past the end.
  EXPECT_EQ(linear->Output(L"N").GetScalar(), 1 + (4000 - 255) / 100);
  EXPECT_EQ(linear->Output(L"LMAX").GetScalar(), 255);
  ASSERT_EQ(linear->Run(3), 3);
  ASSERT_EQ(db->Run(3), 3);
  const std::vector<double> a = ValuesOf(linear->Output(L"Y")), b = ValuesOf(db->Output(L"Y"));
  // AMAX is already in both results, so only the reference 2 enters here. Linear values that are
  // not above 0 have no level and must give -1000.
  for (size_t j = 0; j < a.size(); ++j) EXPECT_NEAR(b[j], a[j] > 0 ? 20 * std::log10(a[j] / 2.0) : -1000.0, 1e-9);
}

TEST_F(AnalyserAtoms, AFailedReadEndsTheCycleWithTheFillQueueText) {
  // The extra argument makes the wave fail while it is being read, after it has opened normally.
  auto wave = MakeWave(1, kRate, Sine(20000, 1000), 1);
  auto h = Analyser(L"CCANA", *wave);
  // Blocks of 2048 samples split the signal into about ten reads. Without a limit all 20000 would
  // come in one, and no read could fail after the first frames.
  h->SetConstant(L"MAXSIZE", 2048.0);
  h->SetConstant(L"LSIG", 256.0);
  ASSERT_TRUE(h->Prepare());
  const int done = h->Run(1000);
  EXPECT_GT(done, 0);
  // Some frames arrive but fewer than N, so the failure is a read that fell short and not the end
  // of the signal, though the error text is the same.
  EXPECT_LT(done, static_cast<int>(h->Output(L"N").GetScalar()));
  EXPECT_EQ(h->Error(), L"atom CCANA, FillQueue() failed");
}

TEST(AnalyserAtomHelpers, DbOfNothingIsMinusAThousand) {
  std::vector<double> v{2.0, 0.0, -1.0};
  // Only the first value has a level, 2.0 / 0.5 = 4 or about 12 dB; zero and the negative value
  // take the fixed one.
  AmplitudeToDb(v, 0.5);
  EXPECT_EQ(v, (std::vector<double>{20 * std::log10(4.0), -1000.0, -1000.0}));
}

}  // namespace
