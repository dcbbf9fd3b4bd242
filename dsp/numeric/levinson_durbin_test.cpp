/*
 * Checks the Levinson-Durbin recursion against the equations it solves, using an autocorrelation
 * computed separately here. Further tests compare the orders with one another, cover silence, a
 * single sample and order 0, and hold the two overloads to identical results.
 */
#include "dsp/numeric/levinson_durbin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<double> Autocorrelation(const std::vector<double>& x, int p) {
  std::vector<double> r(p + 1, 0.0);
  for (int j = 0; j <= p; ++j) {
    for (size_t i = 0; i + j < x.size(); ++i) r[j] += x[i] * x[i + j];
  }
  return r;
}

std::vector<double> TestSignal() {
  std::vector<double> x(64);
  for (size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.3 * i) + 0.4 * std::sin(1.7 * i + 0.2) + 0.05 * std::cos(2.9 * i);
  return x;
}

TEST(LevinsonDurbinTest, SolvesTheNormalEquations) {
  const std::vector<double> x = TestSignal();
  for (int p : {1, 2, 3, 8, 12}) {
    std::vector<double> a(p + 1), k(p);
    const double error = LevinsonDurbin(x.data(), a.data(), k.data(), static_cast<int>(x.size()), p);
    const std::vector<double> r = Autocorrelation(x, p);
    EXPECT_EQ(a[0], 1.0);
    // Row i of the symmetric Toeplitz system: row 0 must give the prediction error and the later
    // rows 0. The tolerance scales with r[0], the signal's energy.
    for (int i = 0; i <= p; ++i) {
      double sum = 0.0;
      for (int j = 0; j <= p; ++j) sum += a[j] * r[std::abs(i - j)];
      EXPECT_NEAR(sum, i == 0 ? error : 0.0, 1e-9 * r[0]) << "order " << p << " row " << i;
    }
  }
}

TEST(LevinsonDurbinTest, ReflectionCoefficientsAreTheLastPredictorOfEachOrder) {
  const std::vector<double> x = TestSignal();
  const int p = 10;
  std::vector<double> a(p + 1), k(p);
  LevinsonDurbin(x.data(), a.data(), k.data(), static_cast<int>(x.size()), p);
  for (int order = 1; order <= p; ++order) {
    std::vector<double> lowA(order + 1), lowK(order);
    LevinsonDurbin(x.data(), lowA.data(), lowK.data(), static_cast<int>(x.size()), order);
    // Order p passes through the lower orders on its way, so k[order - 1] equals the last
    // coefficient of a separate run stopped at that order.
    EXPECT_NEAR(k[order - 1], lowA[order], 1e-12) << order;
    EXPECT_LT(std::fabs(k[order - 1]), 1.0);
  }
  const std::vector<double> r = Autocorrelation(x, 1);
  std::vector<double> a1(2), k1(1);
  // One step by hand: q = -r[1] / r[0], and the error r[0] + r[1] * q is r[0] - r[1]^2 / r[0].
  EXPECT_NEAR(LevinsonDurbin(x.data(), a1.data(), k1.data(), 64, 1), r[0] - r[1] * r[1] / r[0], 1e-12 * r[0]);
  EXPECT_NEAR(a1[1], -r[1] / r[0], 1e-15);
  EXPECT_EQ(k1[0], a1[1]);
}

TEST(LevinsonDurbinTest, SilenceGivesTheTrivialPredictor) {
  const std::vector<double> x(16, 0.0);
  // The 9.0 filling shows whether the remaining coefficients are really written as 0 when the
  // recursion does not run.
  std::vector<double> a(5, 9.0), k(4, 9.0);
  EXPECT_EQ(LevinsonDurbin(x.data(), a.data(), k.data(), 16, 4), 0.0);
  EXPECT_EQ(a, (std::vector<double>{1, 0, 0, 0, 0}));
  EXPECT_EQ(k, (std::vector<double>{0, 0, 0, 0}));

  // A single sample is predicted exactly by order 1; later orders are 0.
  const double one[] = {2.0};
  // The autocorrelation is {4, 0, 0, 0, 0}, so the reflection coefficients are 0 and the error
  // stays at 4.
  EXPECT_EQ(LevinsonDurbin(one, a.data(), k.data(), 1, 4), 4.0);
  EXPECT_EQ(a, (std::vector<double>{1, 0, 0, 0, 0}));

  double a0 = 9.0;
  // Order 0 writes a[0] alone, so k may be null.
  EXPECT_EQ(LevinsonDurbin(one, &a0, nullptr, 1, 0), 4.0);
  EXPECT_EQ(a0, 1.0);
}

TEST(LevinsonDurbinTest, CallersRoomGivesTheSameModel) {
  const std::vector<double> x = TestSignal();
  const int p = 6;
  // The 99.0 in r must not leak into the result: the routine clears the caller's room before
  // summing.
  std::vector<double> a(p + 1), k(p), a2(p + 1), k2(p), r(p + 1, 99.0);
  const double error = LevinsonDurbin(x.data(), a.data(), k.data(), static_cast<int>(x.size()), p);
  EXPECT_EQ(LevinsonDurbin(x.data(), a2.data(), k2.data(), static_cast<int>(x.size()), p, r.data()), error);
  EXPECT_EQ(a2, a);
  EXPECT_EQ(k2, k);
}

}  // namespace
