#include <gtest/gtest.h>

#include "atoms/analysis/voice_atoms_test_support.h"

namespace {

class F0Ac : public AnalysisAtoms {
 protected:
  F0Ac() : m_table(NumericTable(2)) {}
  // F0AC over the samples at rate Hz, 75 to 600 Hz, three periods a window,
  // with the usual thresholds and costs.
  std::unique_ptr<CAtomHarness> Atom(std::vector<float> samples, double rate, int channels = 1) {
    m_wave = MakeWave(channels, rate, std::move(samples));
    auto h = std::make_unique<CAtomHarness>(L"F0AC");
    h->AddItem(L"w", CShellWave::kTypeCode, m_wave.get());
    h->AddItem(L"f0", CShellTable::kTypeCode, m_table.get());
    h->SetConstant(L"WaveItem", std::wstring(L"w"));
    h->SetConstant(L"F0Table", std::wstring(L"f0"));
    const std::pair<const wchar_t*, double> settings[] = {
        {L"MinimumPitch", 75},         {L"MaximumPitch", 600},     {L"PeriodsPerWindow", 3},
        {L"MaxNCandidates", 15},       {L"SilenceThreshold", 0.03}, {L"VoicingThreshold", 0.45},
        {L"OctaveCost", 0.01},         {L"OctaveJumpCost", 0.35},  {L"VoicedUnvoicedCost", 0.14}};
    for (const auto& [name, value] : settings) h->SetConstant(name, value);
    return h;
  }
  std::unique_ptr<CShellWave> m_wave;
  std::unique_ptr<CShellTable> m_table;
};

TEST_F(F0Ac, LaysTheFramesOnTheGridOfTheWindow) {
  // SR 10000, 75 Hz, 3 periods: a window of 400 samples (H = 200), the first
  // centre at 0.02 s on sample 200 (position 201), a step of a quarter window.
  auto h = Atom(Voice(120, 10000, 0.5), 10000);
  ASSERT_TRUE(h->Prepare());
  EXPECT_EQ(h->Output(L"NFrames").GetScalar(), 0.0);
  EXPECT_EQ(h->Output(L"NSampWindow").GetScalar(), 400.0);  // known from preparation on
  ASSERT_EQ(h->Run(1), 1);
  EXPECT_EQ(h->Output(L"NSampWindow").GetScalar(), 400.0);
  EXPECT_DOUBLE_EQ(h->Output(L"x1").GetScalar(), 0.02);
  EXPECT_DOUBLE_EQ(h->Output(L"DeltaTOut").GetScalar(), 0.01);
  EXPECT_EQ(h->Output(L"NFrames").GetScalar(), 46.0);  // trunc((0.5 - 0.04) / 0.01)
  ASSERT_EQ(m_table->GetRowCount(), 46);
  const std::vector<double> positions = Numbers(*m_table, 1);
  for (size_t i = 0; i < positions.size(); ++i) EXPECT_EQ(positions[i], 201.0 + 100.0 * i) << i;
}

TEST_F(F0Ac, CountsItsFramesByTruncation) {
  // trunc((1.2 - 0.04) / 0.01): the quotient rounds to just below 116.
  auto h = Atom(Voice(120, 10000, 1.2), 10000);
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1);
  EXPECT_EQ(h->Output(L"NFrames").GetScalar(), 115.0);
  EXPECT_EQ(m_table->GetRowCount(), 115);
}

TEST_F(F0Ac, TracksAVoiceAndLeavesItsSilenceUnvoiced) {
  const double rate = 16000;
  auto h = Atom(Voice(120, rate, 1.0, 0.4, 0.6), rate);
  h->SetConstant(L"DeltaT", 0.005);
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(2), 2);  // the second step rewrites the same rows
  const std::vector<double> f0 = Numbers(*m_table, 0), positions = Numbers(*m_table, 1);
  ASSERT_EQ(f0.size(), 192u);
  for (size_t i = 0; i < f0.size(); ++i) {
    const double t = (positions[i] - 1) / rate;  // the window reaches 20 ms either side
    if (t < 0.37 || t > 0.63) {
      EXPECT_NEAR(f0[i], 120.0, 1.0) << t;
    } else if (t > 0.43 && t < 0.57) {
      EXPECT_EQ(f0[i], 0.0) << t;
    }
  }
}

TEST_F(F0Ac, RepeatsItsAnalysisWithoutAllocating) {
  auto h = Atom(Voice(120, 10000, 8.0), 10000);  // frames enough to be shared among threads
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1);
  const std::vector<double> f0 = Numbers(*m_table, 0);
  ASSERT_EQ(f0.size(), 796u);
  EXPECT_TRUE(h->RunSteady(3, nullptr, 2 * RewriteAllocations(*m_table)));
  EXPECT_EQ(Numbers(*m_table, 0), f0);
}

TEST_F(F0Ac, KeepsOnlyTheUnvoicedCandidateBelowTheVoicingThreshold) {
  auto h = Atom(Voice(120, 10000, 0.3), 10000);
  h->SetConstant(L"VoicingThreshold", 20.0);  // no corrected peak reaches 10
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1);
  for (double f : Numbers(*m_table, 0)) EXPECT_EQ(f, 0.0);
}

TEST_F(F0Ac, FailsTheStepWithItsThreeTexts) {
  struct SCase {
    const char* what;
    std::vector<float> samples;
    double rate, minimum;
    int periods;
    const wchar_t* error;
  };
  const SCase cases[] = {
      {"shorter than a window", Voice(120, 10000, 0.03), 10000, 75, 3, L"atom F0AC, signal too short"},
      {"a step longer than the signal", Voice(120, 10000, 0.5), 10000, 75, 3, L"atom F0AC, signal too short"},
      {"a window of 2 samples", Voice(10, 100, 1.0), 100, 40, 1, L"atom F0AC, analysis window too short"},
      {"a constant", std::vector<float>(5000, 0.25f), 10000, 75, 3, L"atom F0AC, all signal samples are 0"}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    m_table = NumericTable(2);
    AddRow(*m_table, L"1;2");
    auto h = Atom(c.samples, c.rate);
    h->SetConstant(L"MinimumPitch", c.minimum);
    h->SetConstant(L"MaximumPitch", 600.0);
    h->SetConstant(L"PeriodsPerWindow", static_cast<double>(c.periods));
    if (std::string(c.what).starts_with("a step")) h->SetConstant(L"DeltaT", 1.0);
    ASSERT_TRUE(h->Prepare());
    EXPECT_EQ(h->Run(1), 0);
    EXPECT_EQ(h->Error(), c.error);
    EXPECT_EQ(m_table->GetRowCount(), 1);  // the old track stays
  }
}

TEST_F(F0Ac, FailsAStepOfMoreFramesThanAMatrixHoldsAndTakesOneBelowASample) {
  // 0.5 s with a window of 0.04 s, 15 candidates a frame: a step far below a
  // sample makes more frames than an integer counts, a smaller one more
  // candidates than a matrix's 2^28 elements; a tenth of a sample still runs.
  struct SCase {
    double step;
    const wchar_t* error;
  };
  const SCase cases[] = {
      {1e-12,
       L"atom F0AC, 460000000000 frames of DeltaT 1e-12 s with 15 candidates each need more than a matrix holds"},
      {1e-300, L"atom F0AC, 4.6e+299 frames of DeltaT 1e-300 s with 15 candidates each need more than a matrix holds"},
      {1e-8, L"atom F0AC, 46000000 frames of DeltaT 1e-08 s with 15 candidates each need more than a matrix holds"}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.step);
    m_table = NumericTable(2);
    AddRow(*m_table, L"1;2");
    auto h = Atom(Voice(120, 10000, 0.5), 10000);
    h->SetConstant(L"DeltaT", c.step);
    ASSERT_TRUE(h->Prepare());
    EXPECT_EQ(h->Run(1), 0);
    EXPECT_EQ(h->Error(), c.error);
    EXPECT_EQ(m_table->GetRowCount(), 1);  // the old track stays
  }
  auto h = Atom(Voice(120, 10000, 0.5), 10000);
  h->SetConstant(L"DeltaT", 1e-5);
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1);
  EXPECT_EQ(h->Output(L"NFrames").GetScalar(), 46000.0);
  EXPECT_EQ(m_table->GetRowCount(), 46000);
}

// A step over many frames asks its circuit, once per block of work, whether
// the program or the shell ends, and gives up when it does: the run fails
// and the old track stays.
TEST_F(F0Ac, GivesUpALongStepWhenTheProgramEnds) {
  AddRow(*m_table, L"1;2");
  auto h = Atom(Voice(120, 10000, 0.5), 10000);
  h->SetConstant(L"DeltaT", 1e-5);  // 46000 frames
  ASSERT_TRUE(h->Prepare());
  h->StopFromQuestion(3);
  EXPECT_EQ(h->Run(1), 0);
  EXPECT_EQ(h->Error(), L"atom F0AC, stopped, as the program or its shell ends");
  EXPECT_GE(h->StopQuestions(), 3);
  EXPECT_EQ(m_table->GetRowCount(), 1);

  auto going = Atom(Voice(120, 10000, 0.5), 10000);
  going->SetConstant(L"DeltaT", 1e-5);
  ASSERT_TRUE(going->Prepare());
  ASSERT_EQ(going->Run(1), 1);
  EXPECT_GT(going->StopQuestions(), 20);
  EXPECT_EQ(m_table->GetRowCount(), 46000);
}

TEST_F(F0Ac, RefusesToPrepareWhatItCannotAnalyse) {
  struct SCase {
    const wchar_t* input;
    double value;
    const wchar_t* error;
  };
  const SCase cases[] = {
      {L"MinimumPitch", 0.0, L"atom F0AC, MinimumPitch is no number above 0"},
      {L"MaximumPitch", 75.0, L"atom F0AC, MaximumPitch is no number above MinimumPitch"},
      {L"PeriodsPerWindow", 0.0, L"atom F0AC, PeriodsPerWindow out of range 1 to inf"},
      {L"OctaveCost", -1.0, L"atom F0AC, OctaveCost out of range 0 to inf"}};
  for (const SCase& c : cases) {
    auto h = Atom(Voice(120, 10000, 0.3), 10000);
    h->SetConstant(c.input, c.value);
    EXPECT_FALSE(h->Prepare());
    EXPECT_EQ(h->Error(), c.error);
  }
  auto stereo = Atom(std::vector<float>(6000, 0.1f), 10000, 2);
  EXPECT_FALSE(stereo->Prepare());
  EXPECT_EQ(stereo->Error(), L"atom F0AC, WaveItem names no readable WAVE item of one channel");
  auto noTable = Atom(Voice(120, 10000, 0.3), 10000);
  noTable->SetConstant(L"F0Table", std::wstring(L"none"));
  EXPECT_FALSE(noTable->Prepare());
  EXPECT_EQ(noTable->Error(), L"atom F0AC, F0Table names no TABLE item");
}

}  // namespace
