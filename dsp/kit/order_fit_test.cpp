#include "dsp/kit/order_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// A shaft at 1/37.3 revolution per sample and a signal of known parts:
// 0.25 + sum over orders 1 .. 4 of a_o sin + b_o cos of 2 pi o angle.
struct SKnownOrders {
  static constexpr int kN = 1000;
  std::vector<double> m_angle = std::vector<double>(kN), m_x = std::vector<double>(kN);
  const double m_a[5] = {0, 0.5, -0.2, 0.1, 0.3}, m_b[5] = {0, 0.1, 0.4, -0.3, 0.05};
  SKnownOrders() {
    for (int i = 0; i < kN; ++i) {
      const double theta = i / 37.3;
      double x = 0.25;
      for (int o = 1; o <= 4; ++o)
        x += m_a[o] * std::sin(2 * std::numbers::pi * o * theta) + m_b[o] * std::cos(2 * std::numbers::pi * o * theta);
      m_angle[static_cast<size_t>(i)] = theta;
      m_x[static_cast<size_t>(i)] = x;
    }
  }
};

TEST(OrderFitTest, LinesShareTheColumnsOfAnEarlierOrder) {
  // Rows (1, 3) and (2, 2): lines of orders 0, 1, 2, 3, 2, 4; nine columns.
  const std::vector<double> orders = {1.0, 2.0};
  const std::vector<int> counts = {3, 2};
  COrderFit fit;
  ASSERT_TRUE(fit.Init(orders, counts, 0.01));
  EXPECT_EQ(fit.Lines(), 6);
  EXPECT_EQ(fit.Columns(), 9);
  const std::vector<double> want = {0, 1, 2, 3, 2, 4};
  for (int v = 0; v < 6; ++v) EXPECT_EQ(fit.LineOrder(v), want[static_cast<size_t>(v)]);

  // Both solvers recover every part; the shared line repeats order 2.
  SKnownOrders known;
  for (const bool bLu : {true, false}) {
    if (bLu) fit.UseLu(4);
    else fit.UseSvd(64, 1e-9, 0.0);
    std::vector<double> sine(6), cosine(6);
    fit.Fit(known.m_angle.data(), known.m_x.data(), SKnownOrders::kN, 500.0, sine.data(), cosine.data());
    EXPECT_NEAR(cosine[0], 0.25, 1e-6);
    for (int v = 1; v < 6; ++v) {
      const auto o = static_cast<size_t>(want[static_cast<size_t>(v)]);
      EXPECT_NEAR(sine[static_cast<size_t>(v)], known.m_a[o], 1e-6) << v << bLu;
      EXPECT_NEAR(cosine[static_cast<size_t>(v)], known.m_b[o], 1e-6) << v << bLu;
    }
  }
}

TEST(OrderFitTest, RefusesOrdersAtZeroAndGivesNanForASingularSystem) {
  COrderFit fit;
  const std::vector<int> counts = {1};
  EXPECT_FALSE(fit.Init(std::vector<double>{0.005}, counts, 0.01));
  ASSERT_TRUE(fit.Init(std::vector<double>{1.0}, counts, 0.01));
  fit.UseLu(1);
  // A shaft that stands still gives three equal rows.
  const std::vector<double> angle(10, 0.5), x(10, 1.0);
  std::vector<double> sine(2), cosine(2);
  fit.Fit(angle.data(), x.data(), 10, 5.0, sine.data(), cosine.data());
  EXPECT_TRUE(std::isnan(sine[1]) && std::isnan(cosine[0]));
}

}  // namespace
