#include "library/functions/period_fold_buffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace {

TEST(PeriodFoldBufferTest, LoadAndUnload) {
  std::vector<double> values(16);
  for (int j = 0; j < 16; ++j) values[j] = std::sin(j) + 0.1 * j;
  CPeriodFoldBuffer buffer;
  EXPECT_FALSE(buffer.Load(values.data(), 16, 4, false));  // 15 differences: 3 periods
  EXPECT_FALSE(buffer.Load(values.data(), 16, 3, true));   // periods shorter than 4
  EXPECT_FALSE(buffer.Load(nullptr, 16, 4, true));
  ASSERT_TRUE(buffer.Load(values.data(), 16, 4, true));
  EXPECT_FALSE(buffer.Load(values.data(), 16, 4, true));  // holds samples already
  EXPECT_EQ(buffer.Unload(), values);
  EXPECT_TRUE(buffer.Unload().empty());

  values.push_back(2.5);
  ASSERT_TRUE(buffer.Load(values.data(), 17, 4, false));
  const std::vector<double> back = buffer.Unload();
  ASSERT_EQ(back.size(), 17u);
  for (int j = 0; j < 17; ++j) EXPECT_NEAR(back[j], values[j], 1e-12);
}

// Both methods flatten a constant or a slow ramp to 1 on the whole periods;
// the samples after them stay.
TEST(PeriodFoldBufferTest, DetrendFlattensSlowLevels) {
  for (int method : {0, 1}) {
    std::vector<double> values(19, 3.0);
    CPeriodFoldBuffer buffer;
    ASSERT_TRUE(buffer.Load(values.data(), 19, 4, true));
    ASSERT_TRUE(buffer.Detrend(method));
    const std::vector<double> out = buffer.Unload();
    for (int j = 0; j < 16; ++j) EXPECT_DOUBLE_EQ(out[j], 1.0) << method << " " << j;
    EXPECT_EQ(out[18], 3.0);
  }
  // A line is followed exactly by the parabolas through the period means,
  // centred half a sample after the middle of each period.
  std::vector<double> ramp(24);
  for (int j = 0; j < 24; ++j) ramp[j] = 10.0 + 0.5 * j;
  CPeriodFoldBuffer buffer;
  ASSERT_TRUE(buffer.Load(ramp.data(), 24, 4, true));
  ASSERT_TRUE(buffer.Detrend(0));
  const std::vector<double> flat = buffer.Unload();
  for (int j = 0; j < 24; ++j) EXPECT_NEAR(flat[j], ramp[j] / (ramp[j] - 0.25), 1e-12);
  std::vector<double> negative(16, -1.0);
  ASSERT_TRUE(buffer.Load(negative.data(), 16, 4, true));
  EXPECT_FALSE(buffer.Detrend(1));
  EXPECT_FALSE(buffer.Detrend(2));
}

// A periodic signal on a rising level: its own template matches it at shift
// 0, a template rotated by one phase at the shift that undoes the rotation.
TEST(PeriodFoldBufferTest, TemplatesAndPhases) {
  const double pattern[] = {1, 2, 4, 2, 1, 0.5};
  std::vector<double> signal(60);
  for (int j = 0; j < 60; ++j) signal[j] = pattern[j % 6] * (1.0 + 0.01 * j) * (1.0 + 0.02 * std::sin(7.0 * j));
  std::vector<double> mean, deviation;
  ASSERT_TRUE(CPeriodFoldBuffer::BuildTemplate(signal.data(), 60, 6, true, 1, mean, deviation));
  ASSERT_EQ(mean.size(), 6u);
  EXPECT_NEAR(std::accumulate(mean.begin(), mean.end(), 0.0), 6.0, 1e-9);

  std::vector<double> likelihood;
  ASSERT_TRUE(CPeriodFoldBuffer::MatchTemplate(signal.data(), 60, 6, true, 1, mean.data(), deviation.data(),
                                               likelihood));
  EXPECT_EQ(std::max_element(likelihood.begin(), likelihood.end()) - likelihood.begin(), 0);
  EXPECT_NEAR(std::accumulate(likelihood.begin(), likelihood.end(), 0.0), 1.0, 1e-12);

  std::vector<double> rotated(mean.begin() + 1, mean.end());
  rotated.push_back(mean[0]);
  std::vector<double> rotatedDeviation(deviation.begin() + 1, deviation.end());
  rotatedDeviation.push_back(deviation[0]);
  int index = 0;
  EXPECT_TRUE(CPeriodFoldBuffer::LocatePhase(signal.data(), 60, 6, true, 1, rotated.data(), rotatedDeviation.data(),
                                             3, index));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(CPeriodFoldBuffer::LocatePhase(signal.data(), 60, 6, true, 1, rotated.data(), nullptr, 3, index));
  EXPECT_EQ(index, -1);
}

TEST(PeriodFoldBufferTest, FindPhaseNeedsAClearPeak) {
  const double clear[] = {0.1, 0.7, 0.1, 0.1}, vague[] = {0.2, 0.6, 0.1, 0.1};
  int index = 0;
  EXPECT_TRUE(CPeriodFoldBuffer::FindPhase(clear, 4, 3, index));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(CPeriodFoldBuffer::FindPhase(vague, 4, 3, index));  // not above 2/3
  EXPECT_EQ(index, -1);
  EXPECT_FALSE(CPeriodFoldBuffer::FindPhase(clear, 3, 3, index));
  EXPECT_FALSE(CPeriodFoldBuffer::FindPhase(clear, 4, 2.5, index));
}

// Dividing a signal by its own pattern leaves its level; the total stays.
TEST(PeriodFoldBufferTest, RemovePatternKeepsTheTotal) {
  const double pattern[] = {1, 3, 2, 2};
  std::vector<double> signal(18);
  for (int j = 0; j < 18; ++j) signal[j] = 5.0 * pattern[(j + 3) % 4];  // rotated one place on
  std::vector<double> out;
  ASSERT_TRUE(CPeriodFoldBuffer::RemovePattern(signal.data(), 18, 4, true, pattern, 1, out));
  ASSERT_EQ(out.size(), 18u);
  for (double v : out) EXPECT_NEAR(v, out[0], 1e-12);
  EXPECT_NEAR(std::accumulate(out.begin(), out.end(), 0.0), std::accumulate(signal.begin(), signal.end(), 0.0), 1e-9);
  EXPECT_FALSE(CPeriodFoldBuffer::RemovePattern(signal.data(), 18, 4, true, pattern, -1, out));
}

}  // namespace
