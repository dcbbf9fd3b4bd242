#include "dsp/tracking/sift_period_picker.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// An autocorrelation with r(0) = 1 and a symmetric peak of the given height
// at lag (0: none), lags 0 .. 22.
std::vector<double> Peak(int lag, double height) {
  std::vector<double> r(23, 0.0);
  r[0] = 1.0;
  if (lag > 0) {
    r[static_cast<size_t>(lag)] = height;
    r[static_cast<size_t>(lag) - 1] = r[static_cast<size_t>(lag) + 1] = height / 2;
  }
  return r;
}

// The results of a picker at rate 1000 over lags 4 .. 20 for frames given
// as (lag, height), then two flushes.
std::vector<double> Pick(bool bTracker, const std::vector<std::pair<double, double>>& frames) {
  CSiftPeriodPicker picker;
  picker.Reset(bTracker, 1000.0, 4, 20);
  std::vector<double> f0;
  for (const auto& [lag, height] : frames) f0.push_back(picker.PickPeriod(Peak(static_cast<int>(lag), height).data()));
  if (bTracker)
    for (int n = 0; n < 2; ++n) f0.push_back(picker.PickPeriod(nullptr));
  return f0;
}

TEST(SiftPeriodPicker, PeakRefinedByAParabolaAndItsHeight) {
  // An asymmetric peak: r(9) = 0.2, r(10) = 0.8, r(11) = 0.6 gives the
  // vertex at 10 + 0.1 / 0.4 = 10.25.
  std::vector<double> r = Peak(0, 0);
  r[9] = 0.2, r[10] = 0.8, r[11] = 0.6;
  CSiftPeriodPicker picker;
  picker.Reset(false, 1000.0, 4, 20);
  EXPECT_DOUBLE_EQ(picker.PickPeriod(r.data()), 1000.0 / 10.25);
  EXPECT_EQ(Pick(false, {{10, 0.36}, {10, 0.34}}), (std::vector<double>{100, 0}));
  // The range's last lag may peak; peaks beyond either end are not seen.
  EXPECT_EQ(Pick(false, {{20, 0.9}, {21, 0.9}, {3, 0.9}}), (std::vector<double>{50, 0, 0}));
}

TEST(SiftPeriodPicker, TrackerCases) {
  const struct {
    const char* m_pszWhat;
    std::vector<std::pair<double, double>> m_frames;
    std::vector<double> m_want;  // two calls late
  } cases[] = {
      {"0.32 after a voiced frame is voiced", {{10, 0.5}, {10, 0.32}}, {0, 0, 100, 100}},
      {"0.32 after an unvoiced frame is not", {{0, 0}, {10, 0.32}}, {0, 0, 0, 0}},
      {"below 0.3 never", {{10, 0.5}, {10, 0.29}}, {0, 0, 0, 0}},
      {"an isolated voiced frame is removed", {{0, 0}, {10, 0.5}, {0, 0}}, {0, 0, 0, 0, 0}},
      {"a voiced frame before an unvoiced one, off by more than 37.5 %, is removed",
       {{10, 0.5}, {10, 0.5}, {10, 0.5}, {20, 0.5}, {0, 0}},
       {0, 0, 100, 100, 100, 0, 0}},
      {"agreeing neighbours give their mean: 14 between 10 and 12 becomes 11",
       {{10, 0.5}, {10, 0.5}, {10, 0.5}, {14, 0.5}, {12, 0.5}, {12, 0.5}},
       {0, 0, 100, 100, 100, 1000.0 / 11, 1000.0 / 11.5, 1000.0 / 12}},
  };
  for (const auto& c : cases) EXPECT_EQ(Pick(true, c.m_frames), c.m_want) << c.m_pszWhat;
}

}  // namespace
