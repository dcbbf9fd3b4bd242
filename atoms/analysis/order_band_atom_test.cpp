#include <cmath>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"
#include "atoms/analysis/order_test_support.h"

namespace order_band_atom_test {

struct SOrderSp3 {
  SMachineRecording m_recording;
  CAtomHarness m_h{L"ORDERSP3"};
  explicit SOrderSp3(const std::vector<double>& orders) {
    // Frames of 1024 samples at a hop of 512 (by default a quarter second).
    m_h.SetConstant(L"WSIG", std::wstring(L"sig"));
    m_h.SetConstant(L"WROT", std::wstring(L"rot"));
    m_h.SetConstant(L"TO", kPulsesPerRevolution);
    m_h.SetConstant(L"L", 1024.0);
    if (!orders.empty()) FeedVector(m_h, L"OX", orders);
    m_h.AddItem(L"sig", CShellWave::kTypeCode, m_recording.m_signal.get());
    m_h.AddItem(L"rot", CShellWave::kTypeCode, m_recording.m_tacho.get());
  }
};

constexpr int kFrames = 61;
constexpr double kHop = 512.0 / kOrderRate;

// The columns before the order bands.
enum { kOutLevel = 1, kOutPeak = 2, kInLevel = 3, kInExcess = 6, kShare = 7, kFirstBand = 8 };

TEST_F(AnalysisAtoms, OrderSp3SortsThePeaksIntoOrderBands) {
  // The tone on order 2 is the one peak in a band: the band's excess is
  // the inside sum, with no masker within 80 dB it is 80 dB; the band of
  // order 5 holds nothing. The Hann window halves a full-scale tone: -6 dB,
  // give or take the sweep's spread (frames 10 on lie wholly in the signal).
  SOrderSp3 a({2.0, 5.0});
  ASSERT_TRUE(a.m_h.Prepare());
  ASSERT_TRUE(a.m_h.RunSteady(kFrames - 1));
  const CShellData& result = a.m_h.Output(L"RESULT");
  ASSERT_EQ(result.GetColumns(), 10);
  ASSERT_EQ(result.GetRows(), kFrames);
  for (int k = 10; k < kFrames - 1; k += 10) {
    EXPECT_NEAR(result.GetElement(k, kInLevel), -6.0, 0.5) << k;
    EXPECT_EQ(result.GetElement(k, kInExcess), 80.0) << k;
    EXPECT_EQ(result.GetElement(k, kFirstBand), 80.0) << k;
    EXPECT_EQ(result.GetElement(k, kFirstBand + 1), -6.0) << k;
    EXPECT_EQ(result.GetElement(k, kShare), 0.0) << k;  // filled after the last frame
  }
  ASSERT_EQ(a.m_h.Run(1), 1);
  // After the last frame: smoothed rows and the order share, near 1 with
  // the excess all on the orders.
  for (int k = 0; k < kFrames; k += 10) {
    EXPECT_NEAR(result.GetElement(k, kFirstBand), 80.0, 1e-9) << k;
    EXPECT_GT(result.GetElement(k, kShare), 0.95) << k;
  }

  // Overlapping bands: the peak counts in the first of the list only. One
  // order as a number: 9 columns.
  SOrderSp3 overlap({2.0, 2.2});
  ASSERT_TRUE(overlap.m_h.Prepare());
  ASSERT_EQ(overlap.m_h.Run(1), 1);
  EXPECT_EQ(overlap.m_h.Output(L"RESULT").GetElement(0, kFirstBand), 80.0);
  EXPECT_EQ(overlap.m_h.Output(L"RESULT").GetElement(0, kFirstBand + 1), -6.0);
  SOrderSp3 one({});
  one.m_h.SetConstant(L"OX", 2.0);
  ASSERT_TRUE(one.m_h.Prepare());
  EXPECT_EQ(one.m_h.Output(L"RESULT").GetColumns(), 9);
  SOrderSp3 huge({2.0});
  huge.m_h.SetConstant(L"L", 2147483648.0);
  EXPECT_FALSE(huge.m_h.Prepare());
  EXPECT_EQ(huge.m_h.Error(), L"atom ORDERSP3, L is no integer of 128 to 16777216");
}

TEST_F(AnalysisAtoms, OrderSp3LeavesRowsUnsmoothedForFramesOverASecond) {
  // L above the sampling rate: a smoothing half width of 0 frames.
  SOrderSp3 a({2.0});
  a.m_h.SetConstant(L"L", 10000.0);
  ASSERT_TRUE(a.m_h.Prepare());
  ASSERT_EQ(a.m_h.Output(L"RESULT").GetRows(), 5);
  ASSERT_EQ(a.m_h.Run(4), 4);
  const std::vector<double> before = ValuesOf(a.m_h.Output(L"RESULT"));
  ASSERT_EQ(a.m_h.Run(1), 1);
  const std::vector<double> after = ValuesOf(a.m_h.Output(L"RESULT"));
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(after[k], before[k]) << k;
  EXPECT_NE(before[0], before[3]);
}

TEST_F(AnalysisAtoms, OrderSp3ScoresSegmentsAndSpeedSteps) {
  // Segment 0: samples 0 to 8000, frames 0 to 15, reference scores 5 and
  // 0 (taking the mean of the positive ones, 5). Segment 1 lies beyond the
  // last frame; segment 2 begins before the recording and is clipped to it.
  // A parameter table, as NEW TABLE /P makes it; an extended one is refused.
  auto segments = NumericTable(4, CShellTable::kParameter);
  int32_t nRow = 0;
  int code = 0;
  EXPECT_TRUE(segments->AppendRows(nRow, 3));
  const double cells[3][4] = {{0, 8000, 5, 0}, {40000, 50000, 0, -1}, {-4000, 8000, 1, 3}};
  for (int r = 0; r < 3; ++r)
    for (int f = 0; f < 4; ++f) segments->SetCellNumber(r, f, cells[r][f], &code);
  SOrderSp3 a({2.0});
  a.m_h.SetConstant(L"SEGLIST", std::wstring(L"segs"));
  a.m_h.AddItem(L"segs", CShellTable::kTypeCode, segments.get());
  a.m_h.SetConstant(L"DR", 300.0);
  ASSERT_TRUE(a.m_h.Prepare());
  ASSERT_EQ(a.m_h.Run(kFrames), kFrames);
  const std::vector<double> frq = ValuesOf(a.m_h.Output(L"FRQ"));
  const CShellData& rpm = a.m_h.Output(L"RPM");
  EXPECT_EQ(RowOf(rpm, 0), (std::vector<double>{60 * frq[0], 60 * frq[15]}));
  EXPECT_EQ(RowOf(rpm, 1), (std::vector<double>{0, 0}));
  EXPECT_EQ(RowOf(rpm, 2), RowOf(rpm, 0));
  const CShellData& score = a.m_h.Output(L"SCORE");
  ASSERT_EQ(score.GetColumns(), 3);
  EXPECT_NEAR(score.GetElement(0, 0), 1.0, 0.5);
  EXPECT_EQ(score.GetElement(0, 1), 5.0);
  EXPECT_EQ(score.GetElement(0, 2), 5.0);
  EXPECT_EQ(RowOf(score, 1), (std::vector<double>{0, 0, -1}));
  EXPECT_EQ(score.GetElement(2, 0), score.GetElement(0, 0));

  // Steps of 5 rev/s from the slowest frame (the first): the threshold
  // starts at 45 and falls by 5 at each of frames 1 to 6, marking frames 0
  // to 5; the last step runs from frame 5 to the last but one.
  const CShellData& bw = a.m_h.Output(L"BW");
  ASSERT_EQ(bw.GetRows(), 12);
  for (int m = 0; m < 5; ++m) {
    EXPECT_NEAR(bw.GetElement(2 * m, 0), m * kHop, 1e-12) << m;
    EXPECT_NEAR(bw.GetElement(2 * m + 1, 0), m * kHop, 1e-12) << m;
    EXPECT_EQ(bw.GetElement(2 * m, 1), 60 * frq[static_cast<size_t>(m)]) << m;
  }
  EXPECT_NEAR(bw.GetElement(10, 0), 5 * kHop, 1e-12);
  EXPECT_NEAR(bw.GetElement(11, 0), 59 * kHop, 1e-12);
  EXPECT_EQ(bw.GetElement(11, 1), 60 * frq[5]);
  EXPECT_EQ(bw.GetElement(11, 2), 60 * frq[59]);
  EXPECT_NEAR(bw.GetElement(11, 3), 1.0, 0.5);

  auto extended = NumericTable(4);
  EXPECT_TRUE(extended->AppendRows(nRow, 3));
  SOrderSp3 refused({2.0});
  refused.m_h.SetConstant(L"SEGLIST", std::wstring(L"segs"));
  refused.m_h.AddItem(L"segs", CShellTable::kTypeCode, extended.get());
  EXPECT_FALSE(refused.m_h.Prepare());
  EXPECT_EQ(refused.m_h.Error(), L"atom ORDERSP3, SEGLIST names no parameter TABLE item");

  // Below 100 rpm no steps are made.
  SOrderSp3 slow({2.0});
  slow.m_h.SetConstant(L"DR", 50.0);
  ASSERT_TRUE(slow.m_h.Prepare());
  ASSERT_EQ(slow.m_h.Run(kFrames), kFrames);
  EXPECT_EQ(slow.m_h.Output(L"BW").GetRows(), 0);

  // A SEGLIST that is no text means no segment table, a DR that is no number
  // no steps; each is logged.
  SOrderSp3 numbers({2.0});
  numbers.m_h.SetConstant(L"SEGLIST", 3.0);
  numbers.m_h.SetConstant(L"DR", std::wstring(L"fast"));
  ASSERT_TRUE(numbers.m_h.Prepare());
  ASSERT_EQ(numbers.m_h.Run(kFrames), kFrames);
  EXPECT_EQ(numbers.m_h.Output(L"SCORE").GetRows(), 0);
  EXPECT_EQ(numbers.m_h.Output(L"BW").GetRows(), 0);
  EXPECT_EQ(numbers.m_h.LogLines(), (std::vector<std::wstring>{L"atom ORDERSP3, SEGLIST is no name: 3 read as nothing",
                                                               L"atom ORDERSP3, DR is no number: fast read as 0"}));
}

}  // namespace
