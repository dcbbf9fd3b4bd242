/*
 * Drives the PERIODS atom on synthetic voices and checks the marks it writes to a table: position,
 * value and run code. The pitch track comes from F0AC in one test and from hand-written rows in
 * the others, which lets them place voiced stretches exactly. The fixture owns the recording and
 * the tables, and the harnesses only get pointers to them, so a test sets these up before it
 * builds a harness. After Prepare and Run the marks are read back from the table, and in one test
 * passed on to PERTURBATION.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "atoms/analysis/voice_atoms_test_support.h"
#include "platform/messages/message_box.h"

namespace periods_atom_test {

constexpr double kRate = 16000;

class Periods : public AnalysisAtoms {
 protected:
  Periods() : m_f0(NumericTable(2)), m_marks(NumericTable(3)), m_jitter(NumericTable(3)) {}
  // The sink set by CollectMessages captures this fixture; left in place, a later message would be
  // written into a destroyed m_messages.
  ~Periods() override { platform::SetMessageBoxLogSink(nullptr); }

  void SetWave(std::vector<float> samples) { m_wave = MakeWave(1, kRate, std::move(samples)); }
  // Hands over the pointers held at this moment. SetWave and any new m_f0 must come first, and an
  // item must not be replaced while a harness that was given it is still in use.
  std::unique_ptr<CAtomHarness> Harness(const wchar_t* keyword) {
    auto h = std::make_unique<CAtomHarness>(keyword);
    h->AddItem(L"w", CShellWave::kTypeCode, m_wave.get());
    h->AddItem(L"f0", CShellTable::kTypeCode, m_f0.get());
    h->AddItem(L"marks", CShellTable::kTypeCode, m_marks.get());
    h->AddItem(L"jitter", CShellTable::kTypeCode, m_jitter.get());
    return h;
  }
  std::unique_ptr<CAtomHarness> F0Ac() {
    auto h = Harness(L"F0AC");
    h->SetConstant(L"WaveItem", std::wstring(L"w"));
    h->SetConstant(L"F0Table", std::wstring(L"f0"));
    const std::pair<const wchar_t*, double> settings[] = {
        {L"MinimumPitch", 75},   {L"MaximumPitch", 600},      {L"PeriodsPerWindow", 3},   {L"MaxNCandidates", 15},
        {L"DeltaT", 0.005},      {L"SilenceThreshold", 0.03}, {L"VoicingThreshold", 0.45}, {L"OctaveCost", 0.01},
        {L"OctaveJumpCost", 0.35}, {L"VoicedUnvoicedCost", 0.14}};
    for (const auto& [name, value] : settings) h->SetConstant(name, value);
    return h;
  }
  // Gives a valid value to each setting whose default of 0 is refused. Interpolate and Filter stay
  // at 0, so marks lie on whole samples and the walk follows the recording itself. A test changes
  // a setting by a further SetConstant before Prepare.
  std::unique_ptr<CAtomHarness> Atom() {
    auto h = Harness(L"PERIODS");
    h->SetConstant(L"WaveItem", std::wstring(L"w"));
    h->SetConstant(L"F0Table", std::wstring(L"f0"));
    h->SetConstant(L"PeriodTable", std::wstring(L"marks"));
    h->SetConstant(L"NSampWindow", 480.0);
    h->SetConstant(L"DeltaT", 0.005);
    h->SetConstant(L"GlobalPeakPercentage", 0.1);
    h->SetConstant(L"PeriodDeviation", 0.1);
    h->SetConstant(L"MaxF0", 600.0);
    h->SetConstant(L"MaxCorrCandidates", 10.0);
    h->SetConstant(L"CorrSearchThreshold", 0.75);
    return h;
  }
  void CollectMessages() {
    platform::SetMessageBoxLogSink([this](const std::wstring& line) { m_messages.push_back(line); });
  }

  std::unique_ptr<CShellWave> m_wave;
  std::unique_ptr<CShellTable> m_f0, m_marks, m_jitter;
  std::vector<std::wstring> m_messages;
};

TEST_F(Periods, MarksEveryPeriodOfAVoiceFromItsPitchTrack) {
  SetWave(Voice(120, kRate, 1.0, 0.4, 0.6));
  auto f0 = F0Ac();
  ASSERT_TRUE(f0->Prepare());
  auto periods = Atom();
  ASSERT_TRUE(periods->Prepare()) << periods->Error();
  EXPECT_EQ(periods->Output(L"NFrames").GetScalar(), 0.0);  // F0AC has not run yet
  ASSERT_EQ(f0->Run(1), 1);
  ASSERT_EQ(periods->Run(1), 1);
  const std::vector<double> positions = Numbers(*m_marks, 0), values = Numbers(*m_marks, 1),
                            codes = Numbers(*m_marks, 2);
  // 0.8 s of voice at 120 Hz hold 96 periods; the bound leaves room for those lost at the edges of
  // the two stretches.
  ASSERT_GT(positions.size(), 80u);
  EXPECT_EQ(periods->Output(L"NFrames").GetScalar(), static_cast<double>(positions.size()));
  const std::vector<float>& x = SamplesOf(*m_wave);
  int runs = 0;
  for (size_t i = 0; i < positions.size(); ++i) {
    const double t = (positions[i] - 1) / kRate;
    EXPECT_TRUE(t < 0.4 || t >= 0.6) << t;
    // The exact comparison holds only without Interpolate, which would move both position and
    // value off the sample.
    EXPECT_EQ(values[i], x[static_cast<size_t>(positions[i]) - 1]) << i;  // position p names sample p - 1
    // A run opens with 0 at the first row or after a 2, closes with 2 at the last row or before a
    // 0, and has 1 between: two runs of three marks read 0 1 2 0 1 2. A lone 3 would fail here.
    EXPECT_EQ(codes[i], i == 0 || codes[i - 1] == 2 ? 0.0 : i + 1 == codes.size() || codes[i + 1] == 0 ? 2.0 : 1.0)
        << i;
    if (codes[i] == 0) ++runs;
    if (codes[i] != 0) {
      // The period is 133.33 samples, but marks on whole samples can only be 133 or 134 apart,
      // which is off by 0.33 or 0.67.
      EXPECT_NEAR(positions[i] - positions[i - 1], kRate / 120, 1.0) << i;
    }
  }
  EXPECT_EQ(runs, 2);

  // Later steps rewrite the same marks, allocating only the table's rows
  // (3 each), and PERTURBATION measures each run.
  ASSERT_TRUE(periods->RunSteady(2, nullptr, 3 * static_cast<int64_t>(positions.size())));
  EXPECT_EQ(Numbers(*m_marks, 0), positions);
  auto jitter = Harness(L"PERTURBATION");
  jitter->SetConstant(L"Table", std::wstring(L"marks"));
  jitter->SetConstant(L"OutputTable", std::wstring(L"jitter"));
  jitter->SetConstant(L"SR", kRate);
  jitter->SetConstant(L"Jitter", 1.0);
  jitter->SetConstant(L"Method", 1.0);
  jitter->SetConstant(L"Parameter", 1.0);
  ASSERT_TRUE(jitter->Prepare());
  ASSERT_EQ(jitter->Run(1), 1);
  ASSERT_EQ(m_jitter->GetRowCount(), 2);
  // The rounding to whole samples alone makes neighbouring periods differ by up to 1 in 133, or
  // 0.0075, so the limit cannot be much tighter.
  for (double ratio : Numbers(*m_jitter, 2)) EXPECT_LT(ratio, 0.01);
}

TEST_F(Periods, GivesAStretchOfOneFrameOneMark) {
  // One voiced frame at sample 1100, shorter than its period of 133 samples.
  SetWave(Voice(120, kRate, 0.2));
  m_f0 = TableOf({{0, 1001}, {120, 1101}, {0, 1201}}, 2);
  AddRow(*m_marks, L"5;5;5");  // gone after the step
  {
    auto h = Atom();
    ASSERT_TRUE(h->Prepare());
    // Setup shapes NFrames with the row count of the pitch track, here 3; the step then replaces
    // it by the number of marks.
    EXPECT_EQ(h->Output(L"NFrames").GetScalar(), 3.0);
    ASSERT_EQ(h->Run(1), 1);
    ASSERT_EQ(m_marks->GetRowCount(), 1);
    // The first mark lies about half a period from sample 1100 at most, so one whole period to
    // either side already passes that sample. Neither walk adds a mark, and the single one gets
    // code 3.
    EXPECT_EQ(Numbers(*m_marks, 2), std::vector<double>{3.0});
    // FirstMark searches 66.7 samples to either side, rounded outwards to 67; the rest is room for
    // the snap onto a peak.
    EXPECT_NEAR(Numbers(*m_marks, 0)[0], 1101, 70);
  }

  // The harness above has gone out of scope, so the table it pointed to can be replaced. Without a
  // voiced frame no stretch is marked, yet the step still rewrites m_marks and so removes the mark
  // left there.
  m_f0 = TableOf({{0, 1001}, {0, 1101}}, 2);
  auto unvoiced = Atom();
  ASSERT_TRUE(unvoiced->Prepare());
  ASSERT_EQ(unvoiced->Run(1), 1);
  EXPECT_EQ(m_marks->GetRowCount(), 0);
  EXPECT_EQ(unvoiced->Output(L"NFrames").GetScalar(), 0.0);
}

// A frame whose position is not a number counts as one at the first
// sample: the walk reads the recording at valid places only.
TEST_F(Periods, ReadsAPositionThatIsNoNumberAsTheFirstSample) {
  SetWave(Voice(120, kRate, 0.2));
  // The centres become samples 0, 2000 and 3000, one stretch whose first mark is sought around
  // sample 1500.
  m_f0 = TableOf({{120, std::numeric_limits<double>::quiet_NaN()}, {120, 2001}, {120, 3001}}, 2);
  auto h = Atom();
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1) << testing::PrintToString(h->Error());
  EXPECT_GT(m_marks->GetRowCount(), 0);
}

TEST_F(Periods, CodesEveryShortStretchFromFirstToLastMark) {
  // Stretches of 1.4 to 2.2 periods, as speech has them: the walks on
  // either side of the first mark add marks on one side only, or none.
  // Sorted, each run reads 0 1... 2 (or a lone 3), so that PERTURBATION
  // finds every stretch.
  SetWave(Voice(120, kRate, 0.6));
  std::vector<std::vector<double>> rows;
  const int nStretches = 12;
  for (int k = 0; k < nStretches; ++k) {
    // Stretches start 761 samples or 5.71 periods apart, so each meets the voice at a different
    // phase.
    const double begin = 400 + 750 * k + 11 * k;
    // Widths grow from 187 to 293 samples. Even after the widest, the closing unvoiced frame stays
    // ahead of the next opening one, which keeps the positions ascending as the frame search needs
    // and the stretches apart.
    const double width = std::round(kRate / 120 * (1.4 + 0.8 * k / (nStretches - 1)));
    rows.insert(rows.end(), {{0, begin - 150}, {120, begin}, {120, begin + width}, {0, begin + width + 150}});
  }
  m_f0 = TableOf(rows, 2);
  auto h = Atom();
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1);
  const std::vector<double> codes = Numbers(*m_marks, 2);
  int runs = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    // After a 0 or 1 the run is still open and must go on with 1 or 2; otherwise a new one must
    // begin with 0 or 3. The codes 0 1 2 3 0 2 pass and count as three runs.
    const bool bOpen = i > 0 && (codes[i - 1] == 0 || codes[i - 1] == 1);
    EXPECT_EQ(codes[i] == 1 || codes[i] == 2, bOpen) << i << ": " << testing::PrintToString(codes);
    runs += codes[i] == 0 || codes[i] == 3;
  }
  // The loop only looks back, so a last run left open would pass it unnoticed.
  EXPECT_TRUE(codes.back() == 2 || codes.back() == 3);
  EXPECT_EQ(runs, nStretches);
}

TEST_F(Periods, EndsAWalkThatFindsNoCandidateWithOneMessage) {
  // Voiced from the first sample: the left walk runs into the start of the
  // recording, where no window of a period is left.
  SetWave(Voice(120, kRate, 0.3));
  std::vector<std::vector<double>> frames;
  // The first centre is sample 0, which no mark can fall below, so the left walk cannot end by
  // passing its bound. It stops once fewer samples lie before the mark than the shortest lag
  // needs, about 121. The last centre, 3900, leaves 900 samples for the right walk to pass it
  // without a message.
  for (int k = 0; k < 40; ++k) frames.push_back({120, 1.0 + 100 * k});
  m_f0 = TableOf(frames, 2);
  CollectMessages();
  auto h = Atom();
  ASSERT_TRUE(h->Prepare());
  // Running out of candidates is no failure: the step completes and keeps the marks found so far.
  ASSERT_EQ(h->Run(1), 1);
  EXPECT_EQ(m_messages, (std::vector<std::wstring>{L"nCandidates is 0!", L"No candidate found to the left!"}));
  const std::vector<double> codes = Numbers(*m_marks, 2);
  ASSERT_GT(codes.size(), 20u);
  EXPECT_EQ(codes.front(), 0.0);
  EXPECT_EQ(codes.back(), 2.0);
  EXPECT_LT(Numbers(*m_marks, 0).front(), 1 + kRate / 120);
}

TEST_F(Periods, InterpolatesMarksBetweenSamples) {
  SetWave(Voice(120, kRate, 0.3));
  m_f0 = TableOf({{120, 1001}, {120, 2001}, {120, 3001}}, 2);
  auto plain = Atom();
  ASSERT_TRUE(plain->Prepare());
  ASSERT_EQ(plain->Run(1), 1);
  // Copied now, because the second harness writes its marks into the same table.
  const std::vector<double> positions = Numbers(*m_marks, 0), values = Numbers(*m_marks, 1);
  auto fine = Atom();
  fine->SetConstant(L"Interpolate", 1.0);
  ASSERT_TRUE(fine->Prepare());
  ASSERT_EQ(fine->Run(1), 1);
  const std::vector<double> refined = Numbers(*m_marks, 0), peaks = Numbers(*m_marks, 1);
  // Marks are refined after both walks and the sort, so Interpolate cannot change their number or
  // order.
  ASSERT_EQ(refined.size(), positions.size());
  bool moved = false;
  for (size_t i = 0; i < refined.size(); ++i) {
    // A mark is a local extremum, so the vertex lies within half a sample of it and is no weaker.
    // Samples 0.2, 0.8, 0.6 give an offset of 0.25 and a value of 0.825.
    EXPECT_LE(std::fabs(refined[i] - positions[i]), 0.5) << i;
    EXPECT_GE(std::fabs(peaks[i]), std::fabs(values[i]) - 1e-9) << i;
    moved = moved || refined[i] != positions[i];
  }
  EXPECT_TRUE(moved);
}

TEST_F(Periods, WalksALowPassedCopyAndKeepsTheRecordingsValues) {
  SetWave(Voice(120, kRate, 0.5));
  m_f0 = TableOf({{120, 1001}, {120, 4001}, {120, 7001}}, 2);
  auto h = Atom();
  // Takes effect only with a MaxF0 that yields a low pass; Atom sets 600, a cutoff of 600 / 16000
  // = 0.0375 of the rate.
  h->SetConstant(L"Filter", 1.0);
  ASSERT_TRUE(h->Prepare());
  ASSERT_EQ(h->Run(1), 1);
  const std::vector<double> positions = Numbers(*m_marks, 0), values = Numbers(*m_marks, 1);
  // From sample 1000 to 7000 there are 45 periods.
  ASSERT_GT(positions.size(), 40u);
  const std::vector<float>& x = SamplesOf(*m_wave);
  for (size_t i = 0; i < positions.size(); ++i) {
    // The position is a peak of the low-passed copy, but the value is read from the recording at
    // that place.
    EXPECT_EQ(values[i], x[static_cast<size_t>(positions[i]) - 1]) << i;
    if (i > 0) {
      EXPECT_NEAR(positions[i] - positions[i - 1], kRate / 120, 1.0) << i;
    }
  }
  // Each step filters from a fresh delay line into the same buffers.
  ASSERT_TRUE(h->RunSteady(3, nullptr, 2 * RewriteAllocations(*m_marks)));
  EXPECT_EQ(Numbers(*m_marks, 0), positions);
}

TEST_F(Periods, RefusesSettingsOutOfRange) {
  SetWave(Voice(120, kRate, 0.1));
  // Each number lies exactly on an end that its range excludes, except the 0 candidates, which is
  // one below the least allowed.
  const std::pair<const wchar_t*, double> refused[] = {
      {L"GlobalPeakPercentage", 0},   {L"GlobalPeakPercentage", 1}, {L"PeriodDeviation", 1},
      {L"DeltaT", 0},                 {L"MaxCorrCandidates", 0}};
  const std::map<std::wstring, std::wstring> errors = {
      {L"GlobalPeakPercentage", L"atom PERIODS, GlobalPeakPercentage is no number between 0 and 1"},
      {L"PeriodDeviation", L"atom PERIODS, PeriodDeviation is no number from 0 to below 1"},
      {L"DeltaT", L"atom PERIODS, DeltaT is no number above 0"},
      {L"MaxCorrCandidates", L"atom PERIODS, MaxCorrCandidates is no integer of 1 or more"}};
  for (const auto& [pszInput, number] : refused) {
    auto h = Atom();
    h->SetConstant(pszInput, number);
    EXPECT_FALSE(h->Prepare());
    EXPECT_EQ(h->Error(), errors.at(pszInput));
  }
}

// Any number of candidates is weighed: beyond the peaks a window can hold,
// more change nothing and take no more memory.
TEST_F(Periods, WeighsAnyNumberOfCandidates) {
  SetWave(Voice(120, kRate, 0.5));
  m_f0 = TableOf({{120, 1001}, {120, 4001}, {120, 7001}}, 2);
  std::vector<std::vector<double>> marks;
  // Setup caps the peak list at half the recording plus one, so 1e9 takes 4001 entries for these
  // 8000 samples. About 26 lags are searched per period, with at most 13 strict maxima, so both
  // settings keep every peak; the weighing stops when none is left, long before 1e9 rounds.
  for (double candidates : {1001.0, 1e9}) {
    auto h = Atom();
    h->SetConstant(L"MaxCorrCandidates", candidates);
    ASSERT_TRUE(h->Prepare()) << h->Error();
    ASSERT_EQ(h->Run(1), 1) << h->Error();
    marks.push_back(Numbers(*m_marks, 0));
  }
  EXPECT_GT(marks[0].size(), 40u);
  EXPECT_EQ(marks[0], marks[1]);
}

// A setting that cannot be read counts as its fallback, each logged once:
// the marks are those of the settings given as numbers.
TEST_F(Periods, ReadsUnreadableSettingsAsTheirFallbacks) {
  SetWave(Voice(120, kRate, 0.5));
  m_f0 = TableOf({{120, 1001}, {120, 4001}, {120, 7001}}, 2);
  auto numbers = Atom();
  ASSERT_TRUE(numbers->Prepare());
  ASSERT_EQ(numbers->Run(1), 1);
  const std::vector<double> positions = Numbers(*m_marks, 0);
  ASSERT_GT(positions.size(), 40u);
  auto texts = Atom();
  // The fallbacks equal what Atom sets or leaves at 0 for these six inputs, so the marks must
  // match exactly.
  for (const wchar_t* pszInput : {L"Interpolate", L"Filter", L"GlobalPeakPercentage", L"PeriodDeviation",
                                  L"MaxCorrCandidates", L"CorrSearchThreshold"})
    texts->SetConstant(pszInput, std::wstring(L"x"));
  ASSERT_TRUE(texts->Prepare());
  // Two steps show that a fallback is logged once and not again per step.
  ASSERT_EQ(texts->Run(2), 2);
  EXPECT_EQ(Numbers(*m_marks, 0), positions);
  EXPECT_EQ(texts->LogLines(),
            (std::vector<std::wstring>{L"atom PERIODS, Interpolate is no number: x read as 0",
                                       L"atom PERIODS, Filter is no number: x read as 0",
                                       L"atom PERIODS, GlobalPeakPercentage is no number between 0 and 1: x read as 0.1",
                                       L"atom PERIODS, PeriodDeviation is no number from 0 to below 1: x read as 0.1",
                                       L"atom PERIODS, MaxCorrCandidates is no integer of 1 or more: x read as 10",
                                       L"atom PERIODS, CorrSearchThreshold is no number: x read as 0.75"}));
}

}  // namespace
