/*
 * Tests the lattice synthesiser through its frame table and through its output. A derived class
 * reads the protected table, mode and noise state, for checks that the samples alone could not
 * make. The signal tests pick settings that isolate one part: zero coefficients make the lattice
 * pass its input through, so the output is the gain or the excitation itself, while nonzero ones
 * are compared with an independent direct-form filter. SetFrames accepts one table per object, so
 * each case builds a new synthesiser.
 */
#include "dsp/filters/lpc_synthesizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Opens the frame table and the noise state to the tests.
class CFakeSynthesizer : public CLpcSynthesizer {
 public:
  using CLpcSynthesizer::CLpcSynthesizer;

  // A frame takes order + 2 values, F0 first and gain second: with order 2, frame 1 starts at
  // index 4 and its coefficients at 6.
  double F0(int frame) const { return m_frames[frame * (m_nOrder + 2)]; }
  double Gain(int frame) const { return m_frames[frame * (m_nOrder + 2) + 1]; }
  const double* Coefficients(int frame) const { return &m_frames[frame * (m_nOrder + 2) + 2]; }
  uint32_t Mode() const { return m_nMode; }
  uint32_t NoiseState() const { return m_nNoiseState; }
  size_t TableSize() const { return m_frames.size(); }
  // Has to follow SetFrames, which seeds the state from the clock.
  void SeedNoise(uint32_t state) { m_nNoiseState = state; }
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
  // The numbers are the mode flags added up. For 32 | 4 the roots 10, 14.14 and 20 are multiplied
  // by 4 / 20, giving 2, 2.83 and 4. With 32 | 16 the gains are only scaled, and with 32 | 8 the
  // parameter replaces them, so normalising has no effect in either. The null F0 row gets 90
  // without flag 1 being given.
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
  // The mode started at 0; the two null arrays added both flags.
  EXPECT_EQ(synthesizer.Mode(), CLpcSynthesizer::kF0FromParameter | CLpcSynthesizer::kGainFromParameter);
  // Three frames of 2 + 2 values.
  EXPECT_EQ(synthesizer.TableSize(), 12u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(synthesizer.Coefficients(k)[0], kCoefficients[2 * k]);
    EXPECT_EQ(synthesizer.Coefficients(k)[1], kCoefficients[2 * k + 1]);
  }
  // The seed comes from the clock, so only its range can be checked.
  EXPECT_LT(synthesizer.NoiseState(), 65536u);
  EXPECT_TRUE(synthesizer.IsLoaded());

  // A second call keeps the first table.
  const double other[] = {0.9, 0.9};
  // Refused although the arguments are usable, because a table is already loaded.
  EXPECT_FALSE(synthesizer.SetFrames(1, other, 2, nullptr, nullptr));
  EXPECT_EQ(synthesizer.TableSize(), 12u);
  EXPECT_EQ(synthesizer.Coefficients(0)[0], 0.1);
}

TEST(LpcSynthesizerTest, RefusesUnusableSettings) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double rate;
    int samplesPerFrame, frameCount;
    const double* coefficients;
    int order;
  };
  // Each row spoils one setting and keeps the others usable, so no refusal can hide behind
  // another.
  const Case cases[] = {
      {0.0, 80, 3, kCoefficients, 2},  {-8000.0, 80, 3, kCoefficients, 2}, {nan, 80, 3, kCoefficients, 2},
      {8000.0, 1, 3, kCoefficients, 2}, {8000.0, 80, 0, kCoefficients, 2},  {8000.0, 80, 3, nullptr, 2},
      {8000.0, 80, 3, kCoefficients, 1},
  };
  for (const Case& c : cases) {
    CFakeSynthesizer synthesizer(0, c.rate, c.samplesPerFrame, 1, 1);
    EXPECT_FALSE(synthesizer.SetFrames(c.frameCount, c.coefficients, c.order, nullptr, nullptr));
    EXPECT_FALSE(synthesizer.IsLoaded());
    // Both arrays are null, so a mode still at 0 shows that the refusal came before the flags were
    // added.
    EXPECT_EQ(synthesizer.Mode(), 0u);
    EXPECT_EQ(synthesizer.TableSize(), 0u);
  }
}

// The all-pole filter 1 / A(z) of the reflection coefficients, by the
// step-up recursion of the same sign convention: a_i = k_i, a_j += k_i a_(i-j).
std::vector<double> DirectFormAllPole(const std::vector<double>& k, const std::vector<float>& x, double gain) {
  std::vector<double> a = {1.0};
  for (double ki : k) {
    // Works on a copy because each new coefficient needs two old ones. For 0.5, -0.3, 0.2 the
    // polynomial grows from 1, 0.5 to 1, 0.35, -0.3 and then 1, 0.29, -0.23, 0.2.
    std::vector<double> next = a;
    next.push_back(ki);
    for (size_t j = 1; j < a.size(); ++j) next[j] = a[j] + ki * a[a.size() - j];
    a = next;
  }
  std::vector<double> y(x.size());
  for (size_t t = 0; t < x.size(); ++t) {
    double sum = x[t];
    // The limit i <= t treats outputs before the start as 0, matching a lattice that starts
    // cleared.
    for (size_t i = 1; i < a.size() && i <= t; ++i) sum -= a[i] * y[t - i];
    y[t] = sum;
  }
  // Scaling waits until the recursion is done, as fed-back values must not carry the gain.
  for (double& v : y) v *= gain;
  return y;
}

TEST(LpcSynthesizerTest, OneFrameIsTheAllPoleFilterHeldToItsEndThenSilence) {
  const std::vector<double> k = {0.5, -0.3, 0.2};
  CLpcSynthesizer synthesizer(CLpcSynthesizer::kF0FromParameter | CLpcSynthesizer::kGainFromParameter, 8000, 64,
                              0, 2.0);
  ASSERT_TRUE(synthesizer.SetFrames(1, k.data(), 3, nullptr, nullptr));
  std::vector<float> in(100), out(100);
  // The added 1 at t = 0 is an impulse, so the input excites all frequencies besides the sine's
  // own.
  for (int t = 0; t < 100; ++t) in[t] = static_cast<float>(std::sin(0.3 * t) + (t == 0));
  synthesizer.Filter(in.data(), out.data(), 100);
  const std::vector<double> expected = DirectFormAllPole(k, in, 2.0);
  // The lattice and the direct form round differently, so they agree only within a tolerance; the
  // silence below is exact, since the gain is 0.
  for (int t = 0; t < 64; ++t) EXPECT_NEAR(out[t], expected[t], 1e-5) << t;
  for (int t = 64; t < 100; ++t) EXPECT_EQ(out[t], 0.0f) << t;
}

// With an input of ones and zero coefficients the output is the gain. The step is (3 - 1) / 10 =
// 0.2, so the first frame ends at 2.8 and the second begins at 3.
TEST(LpcSynthesizerTest, GainsMoveLinearlyAcrossFrames) {
  const double zeros[] = {0, 0, 0, 0};
  const double gains[] = {1, 3};
  CLpcSynthesizer synthesizer(CLpcSynthesizer::kF0FromParameter, 8000, 10, 0, 1);
  ASSERT_TRUE(synthesizer.SetFrames(2, zeros, 2, nullptr, gains));
  std::vector<float> ones(25, 1.0f), out(25);
  synthesizer.Filter(ones.data(), out.data(), 25);
  for (int t = 0; t < 10; ++t) EXPECT_NEAR(out[t], 1 + 0.2 * t, 1e-6) << t;  // towards the next frame
  for (int t = 10; t < 20; ++t) EXPECT_NEAR(out[t], 3, 1e-6) << t;           // the last frame holds
  for (int t = 20; t < 25; ++t) EXPECT_EQ(out[t], 0.0f) << t;
}

TEST(LpcSynthesizerTest, VoicedExcitationPeriods) {
  const double zeros[] = {0, 0};
  // 100 Hz at 8 kHz: a period of 80 samples.
  CLpcSynthesizer impulses(CLpcSynthesizer::kF0FromParameter | CLpcSynthesizer::kGainFromParameter, 8000, 1000,
                           100, 1);
  ASSERT_TRUE(impulses.SetFrames(1, zeros, 2, nullptr, nullptr));
  std::vector<float> out(200);
  impulses.Generate(out.data(), 200);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_FLOAT_EQ(out[1], 1.0f / 79);  // one over the samples left, this one included
  EXPECT_FLOAT_EQ(out[79], 1.0f / 79);
  EXPECT_EQ(out[80], 1.0f);
  EXPECT_EQ(out[160], 1.0f);

  CLpcSynthesizer pulses(CLpcSynthesizer::kF0FromParameter | CLpcSynthesizer::kGainFromParameter |
                             CLpcSynthesizer::kPulseExcitation,
                         8000, 1000, 100, 1);
  ASSERT_TRUE(pulses.SetFrames(1, zeros, 2, nullptr, nullptr));
  pulses.Generate(out.data(), 200);
  // The ninth value lies past the pulse's eight entries, where the excitation stays 0 until the
  // next period.
  const float table[] = {0.0f, 0.8f, 0.1f, -0.2f, -0.05f, -0.02f, -0.01f, 0.0f, 0.0f};
  for (int t = 0; t < 9; ++t) {
    EXPECT_FLOAT_EQ(out[t], table[t]) << t;
    // The pulse has to start again from its first entry after 80 samples.
    EXPECT_FLOAT_EQ(out[80 + t], table[t]) << t;
  }
}

TEST(LpcSynthesizerTest, UnvoicedFramesMakeNoiseOnly) {
  const double zeros[] = {0, 0, 0, 0};
  const double f0[] = {0, 0};
  CFakeSynthesizer synthesizer(CLpcSynthesizer::kGainFromParameter, 8000, 500, 1, 1);
  ASSERT_TRUE(synthesizer.SetFrames(2, zeros, 2, f0, nullptr));
  // A fixed state makes the sequence, and so the statistics below, the same on every run.
  synthesizer.SeedNoise(12345);
  std::vector<float> out(1000);
  // Covers both frames of 500 samples, so the noise also has to carry on across the frame
  // boundary.
  synthesizer.Generate(out.data(), 1000);
  double sum = 0, squares = 0;
  for (float v : out) {
    // The noise spans a width of 1 / sqrt(3) centred on 0, so no sample exceeds about 0.289 in
    // size.
    EXPECT_LE(std::fabs(v), 0.5 / std::sqrt(3.0) + 1e-6);
    sum += v;
    squares += v * v;
  }
  EXPECT_NEAR(sum / 1000, 0, 0.02);
  // A uniform variable has a variance of its width squared over 12, here (1/3) / 12 = 1/36.
  EXPECT_NEAR(squares / 1000, 1.0 / 36, 0.005);  // uniform over +-0.5/sqrt(3)
}

TEST(LpcSynthesizerTest, NothingBeforeFramesAreSet) {
  CLpcSynthesizer synthesizer(0, 8000, 80, 100, 1);
  // The value 7 is a marker: both calls must return without writing, whereas silence would have
  // replaced it with zeros.
  std::vector<float> out(4, 7.0f);
  synthesizer.Generate(out.data(), 4);
  synthesizer.Filter(out.data(), out.data(), 4);
  EXPECT_EQ(out, std::vector<float>(4, 7.0f));
}

}  // namespace
