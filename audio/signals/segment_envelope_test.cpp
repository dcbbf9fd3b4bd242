/*
 * Checks the envelope by building one from a few points, then either reading single gains or
 * multiplying blocks of ones, so that each sample left in the buffer is the gain itself. The cases
 * cover linear and cosine curves, block and channel layout, very long fades and the input that
 * Build refuses.
 */
#include "audio/signals/segment_envelope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::vector<float> Ones(int64_t n) { return std::vector<float>(static_cast<size_t>(n), 1.0f); }

TEST(SegmentEnvelope, LinearFadeOverTheSegment) {
  CSegmentEnvelope envelope;
  ASSERT_TRUE(envelope.Build({{0, 1.0}, {-1, 0.0}}, 1000, CSegmentEnvelope::kLinear));
  auto samples = Ones(1000);
  envelope.Apply(0, 1000, 1, samples.data());
  EXPECT_FLOAT_EQ(samples[0], 1.0f);
  // Position -1 is frame 999, so the fade has 999 steps and the last frame comes out at exactly 0.
  EXPECT_NEAR(samples[500], 1.0 - 500.0 / 999.0, 1e-6);
  EXPECT_FLOAT_EQ(samples[999], 0.0f);
}

TEST(SegmentEnvelope, SinglePointRisesAndFalls) {
  CSegmentEnvelope envelope;
  ASSERT_TRUE(envelope.Build({{500, 1.0}}, 1000, CSegmentEnvelope::kLinear));
  // With a single point the curve starts and ends at 0, so 250 of the 500 frames up gives 0.5.
  // Position 1000 is the length itself, one past the last frame.
  EXPECT_EQ(envelope.GainAt(0), 0.0);
  EXPECT_EQ(envelope.GainAt(250), 0.5);
  EXPECT_EQ(envelope.GainAt(500), 1.0);
  EXPECT_EQ(envelope.GainAt(1000), 0.0);
}

TEST(SegmentEnvelope, CosineShapeRunsFromValueToValue) {
  CSegmentEnvelope envelope;
  ASSERT_TRUE(envelope.Build({{0, 1.0}, {1000, 0.0}}, 1000, CSegmentEnvelope::kCosine));
  EXPECT_NEAR(envelope.GainAt(0), 1.0, 1e-12);
  EXPECT_NEAR(envelope.GainAt(500), 0.5, 1e-12);
  EXPECT_NEAR(envelope.GainAt(250), 0.5 + 0.5 * std::cos(3.14159265358979 / 4) , 1e-9);
}

TEST(SegmentEnvelope, BlocksAndChannelsAgreeWithOneCall) {
  CSegmentEnvelope envelope;
  ASSERT_TRUE(envelope.Build({{100, 1.0}, {300, 0.25}, {-1, 1.0}}, 1000, CSegmentEnvelope::kLinear));
  auto whole = Ones(2000);
  envelope.Apply(0, 1000, 2, whole.data());
  auto pieces = Ones(2000);
  // Fifteen blocks of 64 frames and a last one of 40; start * 2 skips whole two-channel frames.
  for (int64_t start = 0; start < 1000; start += 64)
    envelope.Apply(start, std::min<int64_t>(64, 1000 - start), 2, pieces.data() + start * 2);
  EXPECT_EQ(whole, pieces);
  EXPECT_EQ(whole[2 * 300], whole[2 * 300 + 1]);
  EXPECT_FLOAT_EQ(whole[2 * 300], 0.25f);
}

TEST(SegmentEnvelope, LongFadesKeepMovingToTheirEnd) {
  // Stepping a gain in single precision stalls over hundreds of millions of
  // frames; computing it from the position does not.
  const int64_t length = 400000000;
  CSegmentEnvelope envelope;
  ASSERT_TRUE(envelope.Build({{0, 1.0}, {-1, 0.0}}, length, CSegmentEnvelope::kLinear));
  float sample = 1.0f;
  envelope.Apply(length - 2, 1, 1, &sample);
  // The expected gain is about 2.5e-9, so a tolerance of 1e-9 still tells it from a fade that has
  // already reached 0.
  EXPECT_NEAR(sample, 1.0 / (length - 1), 1e-9);
}

TEST(SegmentEnvelope, Refusals) {
  CSegmentEnvelope envelope;
  EXPECT_FALSE(envelope.Build({{10, 1.0}, {10, 0.0}}, 100, CSegmentEnvelope::kLinear));
  EXPECT_FALSE(envelope.Build({{101, 1.0}}, 100, CSegmentEnvelope::kLinear));
  EXPECT_TRUE(envelope.Build({}, 100, CSegmentEnvelope::kLinear));
  EXPECT_TRUE(envelope.Empty());
  std::vector<std::pair<int64_t, double>> nine;
  for (int i = 0; i < 9; ++i) nine.push_back({i * 10, 1.0});
  nine.back() = {80, 1.0};  // a duplicate of the eighth's position... only as the ninth pair
  // If this pair were read, it would pull the gain down to 0.5 between the points at 0 and 10,
  // which both hold 1.0.
  nine[8] = {5, 0.5};
  EXPECT_TRUE(envelope.Build(nine, 100, CSegmentEnvelope::kLinear)) << "the ninth pair is not read";
  EXPECT_EQ(envelope.GainAt(5), 1.0);
}

}  // namespace
