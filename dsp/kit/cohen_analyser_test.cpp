/*
 * Checks the analyser's sizes, error codes, kernels and output values for both distributions.
 * DirectDistribution recomputes a frame with plain sums and cosines, and the main comparison holds
 * GetFrame to it over lengths that run as an FFT and as a DFT. The other tests need no such model:
 * they compare with sizes worked out by hand, the kernel formula, the expected peak bin of a sine
 * and the floor value of a silent frame.
 */
#include "dsp/kit/cohen_analyser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "dsp/kit/analyser_errors.h"

namespace {

using Complex = std::complex<double>;

std::vector<double> Sine(int n, double f, double rate) {
  std::vector<double> x(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] = std::sin(2 * std::numbers::pi * f * i / rate + 0.3);
  return x;
}

// The distribution of one frame by the definitions: the lag vector summed
// term by term and the 2N-point (kind 1) or N-point (kind 2) DFT written
// out.
std::vector<double> DirectDistribution(const CCohenAnalyser& a, const std::vector<double>& frame,
                                       const std::vector<double>& lagWindow, const std::vector<double>& smoothing) {
  // Sizes and kernel values come from the analyser, while both windows come from the caller. For
  // Choi-Williams, lagWindow must already include the factor sqrt(sigma / pi) / k. Only real
  // frames are handled.
  const int n = a.GetLags(), half = a.GetSmoothingHalfLength();
  const bool cw = a.GetKind() == CCohenAnalyser::kChoiWilliams;
  const int c = half > 0 ? half + n - 2 : n - 1;
  std::vector<double> r(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    const std::span<const double> h = a.Kernel(k);
    // Without smoothing the reach is 0, so the empty smoothing vector is never indexed.
    const int reach = cw ? (k == 0 ? 0 : static_cast<int>(h.size())) : (half > 0 ? half - 1 : 0);
    double sum = 0;
    for (int m = -reach; m <= reach; ++m) {
      const double g = m == 0 ? 1.0 : cw ? h[static_cast<size_t>(std::abs(m) - 1)] : smoothing[static_cast<size_t>(std::abs(m) - 1)];
      sum += g * frame[static_cast<size_t>(c + m + k)] * frame[static_cast<size_t>(c + m - k)];
    }
    r[static_cast<size_t>(k)] = (k == 0 ? 1.0 : lagWindow[static_cast<size_t>(k - 1)]) * sum;
  }
  // The product x(c+k) x(c-k) of a sine oscillates at twice its frequency over k. Kind 2 therefore
  // has bins rate / (2N) apart. Kind 1 puts lag k at position 2k and reads every second bin, which
  // makes them rate / N apart; at N = 32 that is 17 bins against 9.
  const int length = cw ? n : 2 * n;
  const int count = cw ? n / 2 + 1 : n / 4 + 1;
  std::vector<double> y;
  for (int j = 0; j < count; ++j) {
    const int bin = cw ? j : 2 * j;
    double re = 0;
    for (int k = 0; k < n; ++k) {
      const int position = cw ? k : 2 * k;
      re += r[static_cast<size_t>(k)] * std::cos(2 * std::numbers::pi * position * bin / length);
    }
    // Only lags from 0 up are summed, so the real part is doubled to stand for the negative lags.
    // The sum can be zero or negative, and the floor of DBL_MIN keeps the root real and positive.
    const double value = cw ? 2 * std::max(re - r[0], DBL_MIN) : 4 * std::max(re - r[0] / 2, DBL_MIN);
    y.push_back(std::sqrt(value));
  }
  return y;
}

TEST(CohenAnalyserTest, FrameLengthsLagsAndOutputLengths) {
  CCohenAnalyser a;
  EXPECT_EQ(a.GetQueue(), nullptr);
  EXPECT_EQ(a.GetError(), 1);
  EXPECT_EQ(a.GetOutputLength(), 0);
  EXPECT_FALSE(a.ProcessFrame());
  // Each of these calls breaks just one condition, so the code shows which check refused it; 63 is
  // one below the shortest length allowed.
  EXPECT_FALSE(a.Init(0, 10, 8000, -1, 63, 0, 0, 0));
  EXPECT_EQ(a.GetError(), 20);
  EXPECT_FALSE(a.Init(0, 10, 0.5, -1, 64, 0, 0, 0));
  EXPECT_EQ(a.GetError(), 2);
  EXPECT_FALSE(a.Init(0, 0, 8000, -1, 64, 0, 0, 0));
  EXPECT_EQ(a.GetError(), 21);

  // This succeeds on the same object after the failures above, so a refused set-up does not block
  // a later one.
  ASSERT_TRUE(a.Init(0, 10, 8000, -1, 64, 0, 4, 0));
  EXPECT_EQ(a.GetLags(), 32);
  EXPECT_EQ(a.GetOutputLength(), 9);
  EXPECT_EQ(a.GetSmoothingHalfLength(), 0);  // 4 smooths nothing
  // 2N - 1 samples for N = 32.
  EXPECT_EQ(a.GetFrameSpan(), 63);
  ASSERT_TRUE(a.Init(0, 10, 8000, -1, 64, 0, 5, 0));
  EXPECT_EQ(a.GetSmoothingHalfLength(), 3);
  EXPECT_EQ(a.GetTotalLength(), 2 * (3 + 32) - 3);
  ASSERT_TRUE(a.InitChoiWilliams(0, 10, 8000, -1, 64, 0, 2, 1.0, 1e-8));
  EXPECT_EQ(a.GetOutputLength(), 17);
  EXPECT_EQ(a.GetSmoothingHalfLength(), 5 / 2 + 1);  // the kernel length is at least 5
  ASSERT_TRUE(a.InitChoiWilliams(0, 10, 8000, -1, 64, 0, 1000, 1.0, 1e-8));
  EXPECT_EQ(a.GetSmoothingHalfLength(), 32 / 2 + 1);  // and at most N
  // Doubling the rate doubles the frame length, the rate and the smoothing.
  ASSERT_TRUE(a.Init(CFrameQueue::kDoubleRate, 10, 8000, -1, 64, 0, 5, 0));
  // The length becomes 128, hence 64 lags, and the smoothing 10, hence 10 / 2 + 1 = 6. The frame's
  // 137 values fit in 69 queue samples of two values each.
  EXPECT_EQ(a.GetLags(), 64);
  EXPECT_EQ(a.GetRate(), 16000);
  EXPECT_EQ(a.GetSmoothingHalfLength(), 6);
  EXPECT_EQ(a.GetFrameSpan(), (2 * (6 + 64) - 3) / 2 + 1);
}

TEST(CohenAnalyserTest, ChoiWilliamsKernelsEndAtTheThreshold) {
  CCohenAnalyser a, b;
  // A length of 128 gives 64 lags, and a kernel length of 41 gives M = 21, so a row has room for
  // 20 values.
  ASSERT_TRUE(a.InitChoiWilliams(0, 10, 8000, -1, 128, 0, 41, 0.0, 1e-3));
  ASSERT_TRUE(b.InitChoiWilliams(0, 10, 8000, -1, 128, 0, 41, 1.0, 1e-3));
  for (int k = 1; k < a.GetLags(); ++k) {
    const std::span<const double> h = a.Kernel(k);
    ASSERT_FALSE(h.empty());
    EXPECT_TRUE(std::equal(h.begin(), h.end(), b.Kernel(k).begin(), b.Kernel(k).end()));  // sigma 0 acts as 1
    EXPECT_DOUBLE_EQ(h[0], std::exp(-0.25 / (k * k)));
    for (size_t m = 1; m < h.size(); ++m) EXPECT_GT(h[m], 1e-3);
  }
  // The value at m = 5 is about 0.0019 and still counts; at m = 6 it is about 0.00012.
  EXPECT_EQ(a.Kernel(1).size(), 5u);  // exp(-0.25 m^2) is first below 1e-3 at m = 6
  // At k = 63 even m = 20 gives about 0.975, so the row's length ends the kernel and not the
  // threshold.
  EXPECT_EQ(a.Kernel(a.GetLags() - 1).size(), 20u);  // a wide kernel runs to M - 1
  // A threshold above every value still leaves the first.
  ASSERT_TRUE(a.InitChoiWilliams(0, 10, 8000, -1, 128, 0, 41, 1.0, 2.0));
  // The kernel's values lie below 1, so a threshold of 2 stops each row at m = 2, leaving the
  // count at 1.
  for (int k = 1; k < a.GetLags(); ++k) EXPECT_EQ(a.Kernel(k).size(), 1u);
}

TEST(CohenAnalyserTest, MatchesTheDefinitionsThroughFftAndDft) {
  struct Case {
    // For Choi-Williams, smooth is the kernel length and smoothWindow has no effect on the result.
    int frameLength, smooth, lagWindow, smoothWindow;
    bool cw;
    bool fft;
  };
  // The FFT is expected just where N is a power of two: lengths 64 and 128 give 32 and 64 lags,
  // while 70, 90 and 100 give 35, 45 and 50.
  const Case cases[] = {
      {64, 0, 0, 0, false, true},   // N 32: 16 points
      {70, 0, 2, 0, false, false},  // N 35: 35 points by the DFT
      {128, 9, 1, 2, false, true},  {100, 7, 2, 1, false, false},
      {64, 9, 1, 0, true, true},    {90, 11, 2, 0, true, false},
  };
  const double rate = 8000;
  const std::vector<double> x = Sine(2000, 700, rate);
  for (const Case& c : cases) {
    CCohenAnalyser a;
    ASSERT_TRUE(c.cw ? a.InitChoiWilliams(0, 37, rate, -1, c.frameLength, c.lagWindow, c.smooth, 3.0, 1e-6)
                     : a.Init(0, 37, rate, -1, c.frameLength, c.lagWindow, c.smooth, c.smoothWindow));
    EXPECT_EQ(a.UsesFft(), c.fft) << c.frameLength;
    ASSERT_TRUE(a.AddBuffer(x.data(), static_cast<int64_t>(x.size())));
    std::vector<double> lagWindow = MakeCohenWindow(c.lagWindow, a.GetLags(), true);
    // Repeats the scaling that InitChoiWilliams builds into its lag window, with the sigma of 3
    // passed above.
    if (c.cw)
      for (size_t k = 0; k < lagWindow.size(); ++k) lagWindow[k] *= std::sqrt(3.0 / std::numbers::pi) / static_cast<double>(k + 1);
    // With a half length of 0 this is empty.
    const std::vector<double> smoothing = MakeCohenWindow(c.smoothWindow, a.GetSmoothingHalfLength(), false);
    std::vector<double> y(static_cast<size_t>(a.GetOutputLength()));
    for (int f = 0; f < 4; ++f) {
      // With neither centring nor a filter, frame f starts exactly at sample 37 f, so the expected
      // input can be cut straight from x.
      const std::vector<double> frame(x.begin() + 37 * f, x.begin() + 37 * f + a.GetTotalLength());
      ASSERT_TRUE(a.GetFrame(y.data()));
      const std::vector<double> want = DirectDistribution(a, frame, lagWindow, smoothing);
      ASSERT_EQ(y.size(), want.size());
      // The tolerance is relative for large values and absolute near zero, where the root
      // magnifies rounding errors.
      for (size_t j = 0; j < y.size(); ++j) ASSERT_NEAR(y[j], want[j], 1e-9 * (1 + want[j])) << c.frameLength << " bin " << j;
    }
  }
}

TEST(CohenAnalyserTest, ASinePeaksAtItsBinInBothKinds) {
  const double rate = 8000;
  const std::vector<double> x = Sine(4000, 1000, rate);
  for (const uint32_t flags : {0u, CFrameQueue::kAnalytic}) {
    for (bool cw : {false, true}) {
      CCohenAnalyser a;
      ASSERT_TRUE(cw ? a.InitChoiWilliams(flags | CFrameQueue::kCentred, 64, rate, -1, 256, 2, 21, 1.0, 1e-8)
                     : a.Init(flags | CFrameQueue::kCentred, 64, rate, -1, 256, 2, 21, 2));
      ASSERT_TRUE(a.AddBuffer(x.data(), static_cast<int64_t>(x.size())));
      // Ends the input.
      ASSERT_TRUE(a.AddBuffer(nullptr, 0));
      ASSERT_GT(a.GetFrameCount(), 40);
      for (int f = 0; f < 10; ++f) a.ProcessFrame();  // past the filter's settling
      ASSERT_TRUE(a.ProcessFrame());
      const std::span<const double> y = a.Result();
      // 256 samples give N = 128, so the bins are 62.5 Hz apart for Wigner-Ville and 31.25 Hz for
      // Choi-Williams; 1000 Hz falls exactly on bin 16 or bin 32.
      const double step = cw ? rate / (2 * a.GetLags()) : rate / a.GetLags();
      EXPECT_EQ(std::max_element(y.begin(), y.end()) - y.begin(), std::lround(1000 / step)) << cw << " " << flags;
    }
  }
}

TEST(CohenAnalyserTest, AZeroFrameGivesTheSmallestValueInEveryBin) {
  const std::vector<double> zeros(512, 0.0);
  for (bool cw : {false, true}) {
    CCohenAnalyser a;
    ASSERT_TRUE(cw ? a.InitChoiWilliams(0, 16, 8000, -1, 64, 0, 9, 1.0, 1e-8) : a.Init(0, 16, 8000, -1, 64, 0, 9, 0));
    std::vector<float> y(static_cast<size_t>(a.GetOutputLength()));
    // An empty queue must fail without advancing, as the same analyser goes on to process its
    // first frame below.
    EXPECT_FALSE(a.GetFrame(y.data()));
    EXPECT_EQ(a.GetError(), 19);  // no samples yet; the frame stays
    ASSERT_TRUE(a.AddBuffer(zeros.data(), 512));
    ASSERT_TRUE(a.ProcessFrame());
    // Compares the double results, not y: values around 1e-154 would turn into 0 as floats.
    for (double v : a.Result()) EXPECT_EQ(v, std::sqrt((cw ? 2 : 4) * DBL_MIN));
  }
}

}  // namespace
