#include <cmath>
#include <memory>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"

namespace {

struct SAdAna2 {
  std::unique_ptr<CShellTable> m_data = NumericTable(6);
  std::unique_ptr<CShellTable> m_param;
  CAtomHarness m_h{L"ADANA2"};
  explicit SAdAna2(const std::vector<double>& param) : m_param(ParameterTable(param)) {
    FeedVector(m_h, L"X", std::vector<double>(8, 0.0));
    FeedVector(m_h, L"A", std::vector<double>(8, 0.0));
    m_h.SetConstant(L"PARAM", std::wstring(L"param"));
    m_h.SetConstant(L"DATA", std::wstring(L"data"));
    m_h.AddItem(L"param", CShellTable::kTypeCode, m_param.get());
    m_h.AddItem(L"data", CShellTable::kTypeCode, m_data.get());
  }
  // Frames of 8 values at 20 dB in X, A varied so that the variance is finite.
  int Run(int n) {
    return m_h.Run(n, [&](int) {
      FeedVector(m_h, L"X", std::vector<double>(8, 20.0));
      FeedVector(m_h, L"A", {0, 10, 0, 30, 0, 10, 0, 0});
    });
  }
};

TEST_F(AnalysisAtoms, AdAna2ScoresWindowsOfFrames) {
  // Every group off: the score is 100, and every frame after 2 start-up
  // frames and the first of a window of 2 adds the step 0.1.
  SAdAna2 off({1, 0.1, 20, 0.2, 0.2});
  ASSERT_TRUE(off.m_h.Prepare());
  ASSERT_TRUE(off.m_h.RunSteady(6, [&](int) {
    FeedVector(off.m_h, L"X", std::vector<double>(8, 20.0));
    FeedVector(off.m_h, L"A", {0, 10, 0, 30, 0, 10, 0, 0});
  }, kRowAllocations * 3));
  EXPECT_NEAR(off.m_h.Output(L"T").GetScalar(), 0.3, 1e-12);
  ASSERT_EQ(off.m_data->GetRowCount(), 3);
  EXPECT_NEAR(CellNumber(*off.m_data, 0, 0), 20.0 * std::log10(8.0 * 10.0), 1e-9);
  EXPECT_EQ(CellNumber(*off.m_data, 0, 5), 100.0);

  // The level group alone: at its lower limit the score is 100 sqrt(0.05),
  // at its upper limit 100 sqrt(0.95).
  const double level = 20.0 * std::log10(80.0);
  const std::pair<double, double> limits[] = {{level, level + 10.0}, {level - 10.0, level}};
  const double scores[] = {100.0 * std::sqrt(0.05), 100.0 * std::sqrt(0.95)};
  for (int i = 0; i < 2; ++i) {
    SAdAna2 one({1, 0.1, 20, 0, 0, limits[i].first, limits[i].second, 1});
    ASSERT_TRUE(one.m_h.Prepare());
    EXPECT_EQ(one.Run(5), 5);
    ASSERT_EQ(one.m_data->GetRowCount(), 2) << i;
    EXPECT_NEAR(CellNumber(*one.m_data, 1, 5), scores[i], 1e-5) << i;  // limits kept to 6 decimals
    EXPECT_NEAR(one.m_h.Output(L"T").GetScalar(), i == 0 ? 0.0 : 0.2, 1e-12) << i;
  }
  // Limits the wrong way round switch the group off: score 100.
  SAdAna2 reversed({1, 0.1, 20, 0, 0, level + 10.0, level, 1});
  ASSERT_TRUE(reversed.m_h.Prepare());
  EXPECT_EQ(reversed.Run(4), 4);
  EXPECT_EQ(CellNumber(*reversed.m_data, 0, 5), 100.0);
}

TEST_F(AnalysisAtoms, AdAna2RefusesBadParameters) {
  const std::vector<std::vector<double>> tables = {{1, 0.1}, {0, 0.1, 20}, {1, 0, 20}};
  for (const std::vector<double>& param : tables) {
    SAdAna2 a(param);
    EXPECT_FALSE(a.m_h.Prepare()) << param.size();
  }
  SAdAna2 wrong({1, 0.1, 20});
  wrong.m_h.AddItem(L"param", 9, wrong.m_data.get());  // another item type
  EXPECT_FALSE(wrong.m_h.Prepare());
  EXPECT_EQ(wrong.m_h.Error(), L"atom ADANA2, PARAM names no TABLE item with 3 entries or more and a numeric field 0");
}

}  // namespace
