#include <cmath>
#include <memory>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"

namespace {

constexpr int kBins = 33;  // 0 to 320 Hz at 10 Hz

// Frame step 0.05 s, 10 Hz bins, no weighting, reference 1, band 0 to 300
// Hz, long window 10 s, short window 1 s (20 frames), minimum 2 s.
const std::vector<double> kParameters = {0.05, 10, 0, 1, 0, 300, 10, 95, 25, 1, 95, 10, 6, 2, 10};

struct SAdASeg {
  std::unique_ptr<CShellTable> m_param;
  std::unique_ptr<CShellTable> m_segments;
  CAtomHarness m_h{L"ADASEG"};
  SAdASeg(const std::vector<double>& param, int nChannels)
      : m_param(ParameterTable(param)), m_segments(NumericTable(5 + 9 * nChannels)) {
    FeedVector(m_h, L"A1", std::vector<double>(kBins, 10.0));
    if (nChannels == 2) FeedVector(m_h, L"A2", std::vector<double>(kBins, 10.0));
    m_h.SetConstant(L"TABPAR", std::wstring(L"par"));
    m_h.SetConstant(L"TABSEG", std::wstring(L"seg"));
    m_h.AddItem(L"par", CShellTable::kTypeCode, m_param.get());
    m_h.AddItem(L"seg", CShellTable::kTypeCode, m_segments.get());
  }
  // n frames of background amplitude 10 with amplitude 1000 in frames
  // first .. first + length - 1, in every channel given.
  testing::AssertionResult Run(int n, int first, int length, int nChannels) {
    return m_h.RunSteady(n, [&, first, length, nChannels](int k) {
      const double a = k >= first && k < first + length ? 1000.0 : 10.0;
      FeedVector(m_h, L"A1", std::vector<double>(kBins, a));
      if (nChannels == 2) FeedVector(m_h, L"A2", std::vector<double>(kBins, a));
    }, kRowAllocations, true);
  }
};

TEST_F(AnalysisAtoms, AdASegWritesOneRowPerEvent) {
  for (const int nChannels : {1, 2}) {
    SAdASeg a(kParameters, nChannels);
    ASSERT_TRUE(a.m_h.Prepare());
    // 5 s loud from 20 s on: the short background (the 2nd lowest of 20
    // frames) rises at frame 418 and falls at frame 501, so the segment
    // counts 501 - 418 - 20 = 63 frames. The loud frames 400 to 417 still
    // entered the long window: 18 of its 200 spectral levels are 60 dB.
    ASSERT_TRUE(a.Run(800, 400, 100, nChannels));
    ASSERT_EQ(a.m_segments->GetRowCount(), 1) << nChannels;
    const double want[] = {20.9, 24.05, 3.15, 10 * std::log10(31 * 100.0), (182 * 20.0 + 18 * 60.0) / 200,
                           20.9, 24.05, 3.15, 0, 10 * std::log10(31e6), 10 * std::log10(31e6), 10 * std::log10(31e6),
                           10 * std::log10(31e6), 10 * std::log10(31e6)};
    for (int f = 0; f < 5 + 9 * nChannels; ++f)
      EXPECT_NEAR(CellNumber(*a.m_segments, 0, f), want[f < 14 ? f : f - 9], 1e-9) << nChannels << " " << f;
  }
  // Loud for fewer frames than the minimum and the short window: no row.
  SAdASeg shortBurst(kParameters, 1);
  ASSERT_TRUE(shortBurst.m_h.Prepare());
  ASSERT_TRUE(shortBurst.Run(800, 400, 50, 1));
  EXPECT_EQ(shortBurst.m_segments->GetRowCount(), 0);
}

TEST_F(AnalysisAtoms, AdASegKeepsEveryFrameOfALongSegment) {
  // A frame step of 1 s starts the buffer with 100 frames; loud from frame
  // 500 to 799, the segment opens at 518 and counts 801 - 518 - 20 = 263.
  std::vector<double> param = {1, 10, 0, 1, 0, 300, 400, 95, 25, 20, 95, 10, 6, 40, 10};
  SAdASeg a(param, 1);
  ASSERT_TRUE(a.m_h.Prepare());
  ASSERT_TRUE(a.Run(1200, 500, 300, 1));
  ASSERT_EQ(a.m_segments->GetRowCount(), 1);
  EXPECT_EQ(CellNumber(*a.m_segments, 0, 2), 263.0);
  EXPECT_NEAR(CellNumber(*a.m_segments, 0, 12), 10 * std::log10(31e6), 1e-9);
}

TEST_F(AnalysisAtoms, AdASegRefusesBadParameters) {
  // Two entries take every default: an 8000 Hz band needs 801 bins.
  SAdASeg defaults({0.05, 10}, 1);
  FeedVector(defaults.m_h, L"A1", std::vector<double>(801, 1.0));
  EXPECT_TRUE(defaults.m_h.Prepare());
  const std::pair<std::vector<double>, const wchar_t*> cases[] = {
      {{0.05, 10}, L"atom ADASEG, TABPAR entries 4 and 5 are no band of 2 bins or more within A1"},
      {{0.1, 10}, L"atom ADASEG, TABPAR entry 9, the short window, is below 20 frames"},
      {{0.05}, L"atom ADASEG, TABPAR names no TABLE item with 2 entries or more and a numeric field 0"},
      {{0.05, 0, 0, 1, 0, 300}, L"atom ADASEG, TABPAR entry 1, the bin spacing, is not above 0"},
      {{0.05, 10, 0, 1, 0, 300, 10, 100}, L"atom ADASEG, TABPAR entries 7, 8 and 10, the percentages, are not all 1 to 99"},
  };
  for (const auto& [param, pszWant] : cases) {
    SAdASeg a(param, 1);
    EXPECT_FALSE(a.m_h.Prepare());
    EXPECT_EQ(a.m_h.Error(), pszWant);
  }
  // TABSEG with too few numeric fields for two channels.
  SAdASeg two(kParameters, 1);
  FeedVector(two.m_h, L"A2", std::vector<double>(kBins, 10.0));
  EXPECT_FALSE(two.m_h.Prepare());
  EXPECT_EQ(two.m_h.Error(), L"atom ADASEG, the fields 0 to 22 of TABSEG are not all numeric");
}

}  // namespace
