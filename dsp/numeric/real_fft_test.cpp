#include "dsp/numeric/real_fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

namespace {

// Element i of the half-complex spectrum by the defining sum, with each
// angle reduced exactly.
double NaiveElement(const std::vector<double>& x, int i) {
  const int n = static_cast<int>(x.size());
  const int k = (i + 1) / 2;
  const bool imaginary = i > 0 && i % 2 == 0 && !(2 * k == n);
  long double sum = 0;
  for (long long j = 0; j < n; ++j) {
    const double angle = 2 * std::numbers::pi * static_cast<double>(j * k % n) / n;
    sum += imaginary ? -x[j] * std::sin(angle) : x[j] * std::cos(angle);
  }
  return static_cast<double>(sum);
}

std::vector<double> RandomSignal(int n, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> distribution(-1, 1);
  std::vector<double> x(n);
  for (double& v : x) v = distribution(generator);
  return x;
}

// Every element for short lengths; for long ones (primes, a prime half,
// smooth and rough composites) the first, last and a spread of elements.
// The round trip checks every element.
TEST(RealFftTest, AgreesWithTheDefiningSumsAndRoundTrips) {
  std::vector<int> lengths;
  for (int n = 1; n <= 64; ++n) lengths.push_back(n);
  for (int n : {1000, 1009, 4096, 2 * 1009, 3 * 5 * 7 * 11, 65537, 2 * 49999, 99991, 100000, 3 * 17 * 1931})
    lengths.push_back(n);
  for (int n : lengths) {
    const std::vector<double> x = RandomSignal(n, n);
    std::vector<double> work(RealFftWorkSize(n));
    RealFftInit(n, work.data());
    std::vector<double> data = x;
    RealFftForward(n, data.data(), work.data());
    std::vector<int> checked;
    for (int i = 0; i < n; i += n <= 64 ? 1 : n / 13) checked.push_back(i);
    checked.push_back(n - 1);
    const double scale = std::sqrt(static_cast<double>(n));  // the size of a random signal's bins
    for (int i : checked) ASSERT_NEAR(data[i], NaiveElement(x, i), 1e-12 * scale) << "n " << n << " at " << i;
    RealFftBackward(n, data.data(), work.data());
    for (int i = 0; i < n; ++i) ASSERT_NEAR(data[i], n * x[i], 1e-12 * n) << "n " << n << " at " << i;
  }
}

// A thread that never prepared a work array's length sets the transform up
// on its first call; two threads transform at once, each with its own work
// array, and get exactly what one thread alone gets.
TEST(RealFftTest, TwoThreadsAtOnce) {
  const std::vector<int> lengths = {1000, 1009, 4096, 2 * 1009, 30, 31};
  std::vector<std::vector<double>> works, expected;
  for (int n : lengths) {
    works.emplace_back(RealFftWorkSize(n));
    RealFftInit(n, works.back().data());
    expected.push_back(RandomSignal(n, n));
    RealFftForward(n, expected.back().data(), works.back().data());
  }
  auto run = [&](size_t first, bool& agrees) {
    agrees = true;
    std::vector<double> work;
    for (int round = 0; round < 20; ++round) {
      for (size_t c = 0; c < lengths.size(); ++c) {
        const size_t i = (first + c) % lengths.size();
        const int n = lengths[i];
        work = works[i];  // each thread its own copy of the prepared array
        std::vector<double> data = RandomSignal(n, n);
        RealFftForward(n, data.data(), work.data());
        for (int k = 0; k < n; ++k) agrees = agrees && data[k] == expected[i][k];
      }
    }
  };
  bool first = false, second = false;
  std::thread a(run, 0, std::ref(first)), b(run, 3, std::ref(second));
  a.join();
  b.join();
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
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
