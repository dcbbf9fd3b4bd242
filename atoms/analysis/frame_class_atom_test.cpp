#include <algorithm>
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

// The features of a frame of A by their formulas, a_i = 10^(A_i / 20):
// 1 the share in % of the a_i above mean + 2 sd; 2 the share of the
// isolated peaks (a_(i-2) < a_(i-1) <= a_i >= a_(i+1) > a_(i+2), a_i above
// the threshold), each counted with its two neighbours; 3 the variance in
// dB; 4 100 (1 - q90), q90 the share of the largest a_i that make 90 % of
// their sum, the last one taken in part.
std::vector<double> AdAna2Features(const std::vector<double>& decibels, double threshold) {
  std::vector<double> a;
  for (double v : decibels) a.push_back(std::pow(10.0, v / 20));
  const double n = static_cast<double>(a.size());
  double sum = 0, variance = 0, high = 0, peaks = 0;
  for (double v : a) sum += v;
  for (double v : a) variance += (v - sum / n) * (v - sum / n) / n;
  for (double v : a) high += v > sum / n + 2 * std::sqrt(variance) ? v : 0;
  for (size_t i = 2; i + 2 < a.size(); ++i)
    if (a[i] > threshold && a[i - 2] < a[i - 1] && a[i - 1] <= a[i] && a[i] >= a[i + 1] && a[i + 1] > a[i + 2]) {
      peaks += a[i - 1] + a[i] + a[i + 1];
      i += 2;
    }
  std::sort(a.rbegin(), a.rend());
  double taken = 0, q90 = 1;
  for (size_t k = 0; k < a.size(); ++k) {
    if (taken + a[k] >= 0.9 * sum) {
      q90 = (static_cast<double>(k) + (0.9 * sum - taken) / a[k]) / n;
      break;
    }
    taken += a[k];
  }
  return {100 * high / sum, 100 * peaks / sum, 10 * std::log10(variance), 100 * (1 - q90)};
}

TEST_F(AnalysisAtoms, AdAna2FeaturesFollowTheirFormulas) {
  // Frame 1 has two peaks above 6 dB; frame 2 one, and one at 3 dB below
  // the threshold; frame 3 is frame 1 raised by 6 dB: the shares stay, the
  // variance rises by 20 log10 2 dB.
  const std::vector<double> first = {0, 3, 10, 20, 12, 2, 0, 5, 9, 14, 8, 1};
  const std::vector<double> second = {-5, 0, 4, 8, 15, 9, 3, 0, 2, 3, 2, 0};
  std::vector<double> third = first;
  for (double& v : third) v += 6;
  const std::vector<double>* frames[] = {&first, &first, &first, &second, &third};
  SAdAna2 a({1, 0.1, 6, 0.2, 0.2});
  FeedVector(a.m_h, L"X", std::vector<double>(12, 0.0));
  FeedVector(a.m_h, L"A", first);
  ASSERT_TRUE(a.m_h.Prepare());
  // Two start-up frames, then windows of two: rows of frames 1 and 2, 2 and 3.
  ASSERT_EQ(a.m_h.Run(5, [&](int k) {
    FeedVector(a.m_h, L"X", std::vector<double>(12, 0.0));
    FeedVector(a.m_h, L"A", *frames[k]);
  }), 5);
  ASSERT_EQ(a.m_data->GetRowCount(), 2);
  const double threshold = std::pow(10.0, 6.0 / 20);
  const std::vector<double> features[] = {AdAna2Features(first, threshold), AdAna2Features(second, threshold),
                                          AdAna2Features(third, threshold)};
  ASSERT_GT(features[0][1], 0.0);
  for (int row = 0; row < 2; ++row)
    for (int f = 1; f <= 4; ++f) {
      const double want = (features[row][static_cast<size_t>(f - 1)] + features[row + 1][static_cast<size_t>(f - 1)]) / 2;
      EXPECT_NEAR(CellNumber(*a.m_data, row, f), want, 1e-9) << row << " " << f;
    }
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
