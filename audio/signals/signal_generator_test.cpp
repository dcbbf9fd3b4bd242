/*
 * Runs each generator for a few samples from its start and compares them with values worked out by
 * hand or from the formula. Exact comparison is used where the arithmetic comes out even, a small
 * tolerance where sines or rounding come in. A modulator is declared before or beside its
 * generator and must live as long as samples are drawn, since the generator does not own it.
 */
#include "audio/signals/signal_generator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Moves the generator on by n samples; a second call continues where the first one stopped.
std::vector<double> Samples(CSignalGenerator& g, int n) {
  std::vector<double> out;
  for (int i = 0; i < n; ++i) out.push_back(g.NextSample());
  return out;
}

TEST(SignalGenerator, ConstantAndRamp) {
  CConstantGenerator constant(0.25);
  for (double v : Samples(constant, 5)) EXPECT_EQ(v, 0.25);
  CRampGenerator linear(1.0, 4, 1.0);
  EXPECT_EQ(Samples(linear, 6), (std::vector<double>{0, 0.25, 0.5, 0.75, 0, 0.25}));
  CRampGenerator squared(1.0, 4, 2.0);
  EXPECT_EQ(Samples(squared, 4), (std::vector<double>{0, 1.0 / 16, 4.0 / 16, 9.0 / 16}));
}

TEST(SignalGenerator, TriangleRisesOverTheDutyAndFallsBack) {
  CTriangleGenerator g(1.0, 0.01, 0.5);
  const auto s = Samples(g, 101);
  EXPECT_DOUBLE_EQ(s[0], -1.0);
  EXPECT_DOUBLE_EQ(s[25], 0.0);
  EXPECT_DOUBLE_EQ(s[50], 1.0);
  EXPECT_DOUBLE_EQ(s[75], 0.0);
  // Sample 100 opens the second period, back at the low point.
  EXPECT_NEAR(s[100], -1.0, 1e-12);
}

TEST(SignalGenerator, RectangleHasTwoSampleEdges) {
  CRectangleGenerator g(1.0, 0.01, 0.5);
  const auto s = Samples(g, 100);
  EXPECT_EQ(s[0], -1.0);
  EXPECT_EQ(s[1], 0.0);
  for (int i = 2; i < 50; ++i) EXPECT_EQ(s[i], 1.0) << i;
  // The high part ends at 50, so the falling edge passes 0 at sample 51 and reaches -1 at 52.
  EXPECT_EQ(s[51], 0.0);
  EXPECT_EQ(s[52], -1.0);
  for (int i = 53; i < 100; ++i) EXPECT_EQ(s[i], -1.0) << i;
}

TEST(SignalGenerator, WithoutFrequencyThePeriodIsOneSampleAndModulationIsIgnored) {
  CConstantGenerator modulator(0.3);
  CTriangleGenerator triangle(1.0, 0.0, 0.5);
  triangle.SetModulator(&modulator);
  CRectangleGenerator rectangle(1.0, 0.0, 0.5);
  rectangle.SetModulator(&modulator);
  // With frequency 0 the time steps by whole samples and the period is 1, so each sample falls on
  // the start of a period, where both shapes are -1. A step that used the 0.3 would leave that
  // point.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(triangle.NextSample(), -1.0);
    EXPECT_EQ(rectangle.NextSample(), -1.0);
  }
}

TEST(SignalGenerator, SineAndToneWeights) {
  CSineGenerator sine(2.0, 0.25, 0.0);
  const auto s = Samples(sine, 3);
  EXPECT_NEAR(s[0], 0.0, 1e-15);
  EXPECT_NEAR(s[1], 2.0, 1e-15);
  EXPECT_NEAR(s[2], 0.0, 1e-14);
  // One partial ignores shift and factor.
  CToneGenerator plain(1.0, 0.1, 0.3, 1, 0.05, 0.5);
  CSineGenerator reference(1.0, 0.1, 0.3);
  for (int i = 0; i < 20; ++i) EXPECT_DOUBLE_EQ(plain.NextSample(), reference.NextSample());
  // Two partials with q = 0.5: weights 0.5 and 0.25.
  CToneGenerator tone(1.0, 0.01, 0.0, 2, 0.0, 0.5);
  // The angular step of the fundamental, in radians per sample.
  const double w = 8.0 * std::atan(1.0) * 0.01;
  for (int i = 0; i < 30; ++i)
    EXPECT_NEAR(tone.NextSample(), 0.5 * std::sin(i * w) + 0.25 * std::sin(2 * i * w), 1e-12) << i;
}

TEST(SignalGenerator, FrequencyModulationChangesTheStep) {
  // A sine at 0.1 modulated by a constant 0.15 runs at 0.25 cycles per sample.
  CConstantGenerator modulator(0.15);
  CSineGenerator sine(1.0, 0.1, 0.0);
  sine.SetModulator(&modulator);
  const auto s = Samples(sine, 3);
  EXPECT_NEAR(s[1], 1.0, 1e-12);
  EXPECT_NEAR(s[2], 0.0, 1e-12);
}

TEST(SignalGenerator, NoiseIsReproducibleFromItsSeedAndStaysInRange) {
  // The third generator takes its seed from the process-wide counter, so it differs from the
  // others as long as that draw is not 7.
  CNoiseGenerator a(1.0, 7), b(1.0, 7), other(1.0);
  const auto first = Samples(a, 1000);
  EXPECT_EQ(first, Samples(b, 1000));
  EXPECT_NE(first, Samples(other, 1000));
  for (double v : first) {
    EXPECT_GE(v, -1.0);
    EXPECT_LT(v, 1.0);
  }
  // x := (25173 * 7 + 13849) mod 65536
  EXPECT_EQ(first[0], (static_cast<double>((25173 * 7 + 13849) % 65536) - 32768.0) * 3.0517578125e-05);
}

TEST(SignalGenerator, TableInterpolatesAndWraps) {
  const double values[] = {0, 1, 2, 3};
  CTableGenerator g(values, 4, 2.0, 2.0, 1.0);  // half a position per sample
  // The scaled table is 0, 2, 4, 6. Sample 7 stands at position 3.5, halfway between the 6 and the
  // 0 it wraps to, hence 3; sample 8 is back at the start.
  EXPECT_EQ(Samples(g, 10), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 3, 0, 1}));
}

TEST(SignalGenerator, BreakpointCurveSpansItsLength) {
  const float x[] = {0, 1};
  const float y[] = {0, 1};
  // A length of 101 puts the second point on sample 100, a slope of 0.01 per sample; sample 101
  // lies outside the curve and is 0.
  CBreakpointGenerator g(x, y, 2, 101);
  const auto s = Samples(g, 102);
  EXPECT_NEAR(s[1], 0.01, 1e-12);
  EXPECT_NEAR(s[50], 0.5, 1e-12);
  EXPECT_NEAR(s[100], 1.0, 1e-12);
  EXPECT_EQ(s[101], 0.0);
}

}  // namespace
