#include "dsp/kit/order_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A flat spectrum at 0 dB with 40 dB peaks (three bins, the middle one the
// highest) at the given bins.
std::vector<double> PeakSpectrum(int n, std::initializer_list<int> bins, double level = 40.0) {
  std::vector<double> y(static_cast<size_t>(n), 0.0);
  for (const int b : bins) {
    y[static_cast<size_t>(b)] = level;
    y[static_cast<size_t>(b) - 1] = y[static_cast<size_t>(b) + 1] = level - 6.0;
  }
  return y;
}

TEST(OrderAnalysisTest, TonalPeaksTakeALimitAndAMaskingRange) {
  std::vector<STonalPeak> peaks;
  // Alone, the peak has no masker: its excess is the masking range.
  const std::vector<double> one = PeakSpectrum(512, {100});
  FindTonalPeaks(one.data(), 512, 10.0, 16000.0, 80.0, peaks);
  ASSERT_EQ(peaks.size(), 1u);
  EXPECT_EQ(peaks[0].m_nBin, 100);
  EXPECT_DOUBLE_EQ(peaks[0].m_dFrequency, 1000.0);
  EXPECT_DOUBLE_EQ(peaks[0].m_dLevel, 40.0);
  EXPECT_EQ(peaks[0].m_dExcess, 80.0);

  // Two neighbours mask each other; the one above the limit is dropped but
  // still masks the one below.
  const std::vector<double> two = PeakSpectrum(512, {100, 110});
  FindTonalPeaks(two.data(), 512, 10.0, 1050.0, 80.0, peaks);
  ASSERT_EQ(peaks.size(), 1u);
  const double d = 27.0 * (CriticalBandRate(1100.0) - CriticalBandRate(1000.0));
  EXPECT_NEAR(peaks[0].m_dExcess, 40.0 - (40.0 - d), 1e-9);
  // A range below the attenuation between them leaves each unmasked.
  FindTonalPeaks(two.data(), 512, 10.0, 16000.0, d / 2, peaks);
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_EQ(peaks[0].m_dExcess, d / 2);

  // The built-in's view is unchanged: 16 kHz and 40 dB.
  const std::vector<STonalPeak> builtin = TonalPeaksMasking(two.data(), 512, 10.0);
  ASSERT_EQ(builtin.size(), 2u);
  EXPECT_DOUBLE_EQ(builtin[0].m_dPower, 1e4);

  // A flat top (equal neighbours) stays on its bin: after the peak at 17
  // the search goes on at 20, whose neighbours are as high as it.
  std::vector<double> flat(64, 0.0);
  flat[17] = flat[19] = flat[20] = flat[21] = 10.0;
  FindTonalPeaks(flat.data(), 64, 1.0, 16000.0, 80.0, peaks);
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_EQ(peaks[1].m_dFrequency, 20.0);
  EXPECT_EQ(peaks[1].m_dLevel, 10.0);
}

TEST(OrderAnalysisTest, TachoRangeMayLeaveOutTheFirstSample) {
  // Pulses every 10 samples between 0 and 1; a first sample of -9 widens
  // the range so that 0 no longer lies below the lower quarter.
  std::vector<double> x(100);
  for (int i = 0; i < 100; ++i) x[static_cast<size_t>(i)] = i % 10 < 5 ? 0.0 : 1.0;
  x[0] = -9.0;
  EXPECT_EQ(TachoFrequency(x.data(), 100, 1000.0, 1.0), 0.0);
  EXPECT_DOUBLE_EQ(TachoFrequency(x.data(), 100, 1000.0, 1.0, 1), 100.0);
}

}  // namespace
