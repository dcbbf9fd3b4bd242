#include "dsp/filters/lpc_synthesizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Stands in for the synthesis side: records how the frame table was handed on.
class CFakeSynthesizer : public CLpcSynthesizer {
 public:
  using CLpcSynthesizer::CLpcSynthesizer;

  double F0(int frame) const { return m_frames[frame * (m_nOrder + 2)]; }
  double Gain(int frame) const { return m_frames[frame * (m_nOrder + 2) + 1]; }
  const double* Coefficients(int frame) const { return &m_frames[frame * (m_nOrder + 2) + 2]; }
  uint32_t Mode() const { return m_nMode; }
  uint32_t NoiseState() const { return m_nNoiseState; }
  size_t TableSize() const { return m_frames.size(); }

  int m_nNextFrameCalls = 0;

 protected:
  void NextFrame() override {
    ++m_nNextFrameCalls;
    EXPECT_EQ(m_nFrameIndex, 0);
    EXPECT_EQ(m_nFramePosition, 0);
    EXPECT_EQ(m_k.size(), static_cast<size_t>(m_nOrder));
    EXPECT_EQ(m_kStep.size(), static_cast<size_t>(m_nOrder));
    EXPECT_EQ(m_lattice, std::vector<double>(m_nOrder + 1, 0.0));
  }
};

const double kCoefficients[] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};  // three frames of order 2

TEST(LpcSynthesizerTest, FrameValuesFollowTheModeFlags) {
  const std::vector<double> f0 = {100, 200, 400};
  const std::vector<double> gains = {100, 200, 400};
  const std::vector<double> zeros = {0, 0, 0};
  struct Case {
    uint32_t mode;
    const std::vector<double>* f0;
    const std::vector<double>* gains;
    double f0Parameter, gainParameter;
    std::vector<double> expectedF0, expectedGain;
  };
  const Case cases[] = {
      {0, &f0, &gains, 3, 5, {100, 200, 400}, {100, 200, 400}},
      {2, &f0, &gains, 0.5, 5, {50, 100, 200}, {100, 200, 400}},
      {1, &f0, &gains, 120, 5, {120, 120, 120}, {100, 200, 400}},
      {0, nullptr, &gains, 90, 5, {90, 90, 90}, {100, 200, 400}},
      {8 | 4, &f0, nullptr, 1, 16, {100, 200, 400}, {4, 4, 4}},
      {4 | 16, &f0, &gains, 1, 2, {100, 200, 400}, {20, 2 * std::sqrt(200.0), 40}},
      {32, &f0, &gains, 1, 1, {100, 200, 400}, {0.25, 0.5, 1}},
      {32 | 4, &f0, &gains, 1, 4, {100, 200, 400}, {2, 2 * std::sqrt(2.0), 4}},
      {32, &f0, &zeros, 1, 1, {100, 200, 400}, {0, 0, 0}},
      {32 | 16, &f0, &gains, 1, 2, {100, 200, 400}, {200, 400, 800}},
      {32 | 8, &f0, &gains, 1, 7, {100, 200, 400}, {7, 7, 7}},
  };
  for (const Case& c : cases) {
    CFakeSynthesizer synthesizer(c.mode, 8000.0, 80, c.f0Parameter, c.gainParameter);
    ASSERT_TRUE(synthesizer.SetFrames(3, kCoefficients, 2, c.f0 ? c.f0->data() : nullptr,
                                      c.gains ? c.gains->data() : nullptr));
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(synthesizer.F0(k), c.expectedF0[k], 1e-12) << "mode " << c.mode << " frame " << k;
      EXPECT_NEAR(synthesizer.Gain(k), c.expectedGain[k], 1e-12) << "mode " << c.mode << " frame " << k;
    }
  }
}

TEST(LpcSynthesizerTest, BuildsTheTableAndArms) {
  CFakeSynthesizer synthesizer(0, 8000.0, 80, 1, 1);
  ASSERT_TRUE(synthesizer.SetFrames(3, kCoefficients, 2, nullptr, nullptr));
  EXPECT_EQ(synthesizer.Mode(), CLpcSynthesizer::kF0FromParameter | CLpcSynthesizer::kGainFromParameter);
  EXPECT_EQ(synthesizer.TableSize(), 12u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(synthesizer.Coefficients(k)[0], kCoefficients[2 * k]);
    EXPECT_EQ(synthesizer.Coefficients(k)[1], kCoefficients[2 * k + 1]);
  }
  EXPECT_EQ(synthesizer.m_nNextFrameCalls, 1);
  EXPECT_LT(synthesizer.NoiseState(), 65536u);
  EXPECT_TRUE(synthesizer.IsLoaded());

  // A second call keeps the first table.
  const double other[] = {0.9, 0.9};
  EXPECT_FALSE(synthesizer.SetFrames(1, other, 2, nullptr, nullptr));
  EXPECT_EQ(synthesizer.TableSize(), 12u);
  EXPECT_EQ(synthesizer.Coefficients(0)[0], 0.1);
  EXPECT_EQ(synthesizer.m_nNextFrameCalls, 1);
}

TEST(LpcSynthesizerTest, RefusesUnusableSettings) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double rate;
    int samplesPerFrame, frameCount;
    const double* coefficients;
    int order;
  };
  const Case cases[] = {
      {0.0, 80, 3, kCoefficients, 2},  {-8000.0, 80, 3, kCoefficients, 2}, {nan, 80, 3, kCoefficients, 2},
      {8000.0, 1, 3, kCoefficients, 2}, {8000.0, 80, 0, kCoefficients, 2},  {8000.0, 80, 3, nullptr, 2},
      {8000.0, 80, 3, kCoefficients, 1},
  };
  for (const Case& c : cases) {
    CFakeSynthesizer synthesizer(0, c.rate, c.samplesPerFrame, 1, 1);
    EXPECT_FALSE(synthesizer.SetFrames(c.frameCount, c.coefficients, c.order, nullptr, nullptr));
    EXPECT_FALSE(synthesizer.IsLoaded());
    EXPECT_EQ(synthesizer.Mode(), 0u);
    EXPECT_EQ(synthesizer.TableSize(), 0u);
    EXPECT_EQ(synthesizer.m_nNextFrameCalls, 0);
  }
}

}  // namespace
