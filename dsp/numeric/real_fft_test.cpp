#include "dsp/numeric/real_fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

// The half-complex spectrum by the defining sums, in long double.
std::vector<double> NaiveSpectrum(const std::vector<double>& x) {
  const int n = static_cast<int>(x.size());
  std::vector<double> r(n);
  std::vector<long double> cosines(n), sines(n);
  for (int q = 0; q < n; ++q) {
    cosines[q] = std::cos(2 * std::numbers::pi_v<long double> * q / n);
    sines[q] = std::sin(2 * std::numbers::pi_v<long double> * q / n);
  }
  for (int k = 0; 2 * k <= n; ++k) {
    long double re = 0, im = 0;
    for (int j = 0, q = 0; j < n; ++j, q = (q + k) % n) {
      re += x[j] * cosines[q];
      im -= x[j] * sines[q];
    }
    if (k == 0) r[0] = re;
    else if (2 * k == n) r[n - 1] = re;
    else r[2 * k - 1] = re, r[2 * k] = im;
  }
  return r;
}

std::vector<double> RandomSignal(int n, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> distribution(-1, 1);
  std::vector<double> x(n);
  for (double& v : x) v = distribution(generator);
  return x;
}

double MaxAbs(const std::vector<double>& v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

TEST(RealFftTest, AgreesWithTheDefiningSumsAndRoundTrips) {
  std::vector<int> lengths;
  for (int n = 1; n <= 64; ++n) lengths.push_back(n);
  for (int n : {1000, 1009, 4096, 2 * 1009, 3 * 5 * 7 * 11}) lengths.push_back(n);
  for (int n : lengths) {
    const std::vector<double> x = RandomSignal(n, n);
    std::vector<double> work(RealFftWorkSize(n));
    RealFftInit(n, work.data());
    std::vector<double> data = x;
    RealFftForward(n, data.data(), work.data());
    const std::vector<double> expected = NaiveSpectrum(x);
    const double scale = MaxAbs(expected);
    for (int i = 0; i < n; ++i) ASSERT_NEAR(data[i], expected[i], 1e-12 * scale) << "n " << n << " at " << i;
    RealFftBackward(n, data.data(), work.data());
    for (int i = 0; i < n; ++i) ASSERT_NEAR(data[i], n * x[i], 1e-12 * n) << "n " << n << " at " << i;
  }
}

TEST(RealFftTest, FactorListOrder) {
  struct Case {
    int n;
    std::vector<int> factors;
  };
  const Case cases[] = {
      {2, {2}},          {6, {2, 3}},      {8, {2, 4}},          {12, {4, 3}},       {14, {2, 7}},
      {16, {4, 4}},      {24, {2, 4, 3}},  {32, {2, 4, 4}},      {1000, {2, 4, 5, 5, 5}},
      {1009, {1009}},    {9, {3, 3}},      {49, {7, 7}},         {2 * 3 * 11 * 11, {2, 3, 11, 11}},
  };
  for (const Case& c : cases) {
    std::vector<double> work(RealFftWorkSize(c.n));
    RealFftInit(c.n, work.data());
    int factors[kRealFftMaxFactors];
    const int count = RealFftFactors(c.n, work.data(), factors);
    EXPECT_EQ(std::vector<int>(factors, factors + count), c.factors) << c.n;
  }
}

TEST(RealFftTest, SmallestLengths) {
  std::vector<double> work(RealFftWorkSize(1), -7.0);
  RealFftInit(1, work.data());
  double one = 3.5;
  RealFftForward(1, &one, work.data());
  RealFftBackward(1, &one, work.data());
  EXPECT_EQ(one, 3.5);
  EXPECT_EQ(work, std::vector<double>(RealFftWorkSize(1), -7.0));

  work.assign(RealFftWorkSize(2), 0.0);
  RealFftInit(2, work.data());
  double two[] = {3, 5};
  RealFftForward(2, two, work.data());
  EXPECT_EQ(two[0], 8);
  EXPECT_EQ(two[1], -2);
  EXPECT_EQ(DotProduct(two, two, 2), 68);
  EXPECT_EQ(DotProduct(two, two, 0), 0);
}

}  // namespace
