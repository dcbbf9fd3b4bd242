/*
 * Checks the reductions in float and double against a separate reference, and the extreme searches
 * and refusals against fixed cases. The random comparisons allow an error that grows with the
 * length and the size of the terms, because the order of summation is not fixed. The other tests
 * compare exactly, and preset their outputs where they must show that a call did or did not write.
 */
#include "dsp/vec/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "dsp/vec/reference.h"
#include "dsp/vec/status.h"

namespace {

template <typename T>
class VecStatisticsTest : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(VecStatisticsTest, Types);

TYPED_TEST(VecStatisticsTest, ReductionsMatchTheReference) {
  using T = TypeParam;
  std::mt19937 generator(7);
  std::uniform_real_distribution<T> distribution(-1, 3);
  // The lengths fall below, on and just above multiples of the eight lanes, so the tail is tested
  // empty, partly filled and alone.
  for (size_t n : {2, 3, 7, 8, 9, 16, 17, 1001, 65537}) {
    std::vector<T> a(n), b(n);
    for (size_t i = 0; i < n; ++i) a[i] = distribution(generator), b[i] = distribution(generator);
    // Bound for any summation order: n eps times the sum of magnitudes.
    long double magnitudes = 0, products = 0;
    for (size_t i = 0; i < n; ++i) magnitudes += std::fabs(a[i]), products += std::fabs(a[i] * b[i]);
    const long double eps = std::numeric_limits<T>::epsilon();
    T sum, mean, dot, deviation;
    ASSERT_EQ(vec::Sum<T>(a, sum), vec::kOk);
    EXPECT_NEAR(sum, vec::reference::Sum(a), n * eps * magnitudes) << n;
    ASSERT_EQ(vec::Mean<T>(a, mean), vec::kOk);
    // This is the bound of the sum divided by n, so the factor n drops out.
    EXPECT_NEAR(mean, vec::reference::Sum(a) / n, eps * magnitudes) << n;
    ASSERT_EQ(vec::Dot<T>(a, b, dot), vec::kOk);
    EXPECT_NEAR(dot, vec::reference::Dot(a, b), n * eps * products) << n;
    ASSERT_EQ(vec::StdDev<T>(a, deviation), vec::kOk);
    // The added 1 keeps the tolerance from vanishing with a small deviation.
    EXPECT_NEAR(deviation, vec::reference::StdDev(a), 1e3 * eps * (1 + deviation)) << n;
  }
}

TYPED_TEST(VecStatisticsTest, ExtremesGiveTheFirstIndexAndSkipNaN) {
  using T = TypeParam;
  const T nan = std::numeric_limits<T>::quiet_NaN();
  struct Case {
    std::vector<T> values;
    T min;
    int minIndex;
    T max;
    int maxIndex;
  };
  // Repeated extremes check that the first index wins: in the second case -1 stands at 1 and 3,
  // and 5 at 2 and 4.
  const Case cases[] = {
      {{3}, 3, 0, 3, 0},
      {{2, -1, 5, -1, 5}, -1, 1, 5, 2},
      {{nan, 4, nan, 1}, 1, 3, 4, 1},
      {{7, nan, 9}, 7, 0, 9, 2},
  };
  for (const Case& c : cases) {
    T value;
    int index;
    ASSERT_EQ(vec::MinIndex<T>(c.values, value, index), vec::kOk);
    EXPECT_EQ(value, c.min);
    EXPECT_EQ(index, c.minIndex);
    ASSERT_EQ(vec::MaxIndex<T>(c.values, value, index), vec::kOk);
    EXPECT_EQ(value, c.max);
    EXPECT_EQ(index, c.maxIndex);
  }
  const std::vector<T> nans(3, nan);
  T value = 0;
  // Starting from -1 shows that the 0 expected below was really written.
  int index = -1;
  ASSERT_EQ(vec::MaxIndex<T>(nans, value, index), vec::kOk);
  EXPECT_TRUE(std::isnan(value));
  EXPECT_EQ(index, 0);
}

TYPED_TEST(VecStatisticsTest, RefusesTooFewValues) {
  using T = TypeParam;
  const std::vector<T> none, one = {5}, two = {1, 2};
  // One pair of outputs passes through every refused call, so a write by any of them shows in the
  // final checks.
  T result = 42;
  int index = -1;
  EXPECT_EQ(vec::Sum<T>(none, result), vec::kSizeError);
  EXPECT_EQ(vec::Mean<T>(none, result), vec::kSizeError);
  EXPECT_EQ(vec::StdDev<T>(one, result), vec::kSizeError);
  EXPECT_EQ(vec::Dot<T>(one, two, result), vec::kSizeError);
  EXPECT_EQ(vec::MinIndex<T>(none, result, index), vec::kSizeError);
  EXPECT_EQ(result, 42);
  EXPECT_EQ(index, -1);
}

}  // namespace
