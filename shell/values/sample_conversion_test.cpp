/*
 * Checks both width conversions in their two forms, into a separate destination and in place,
 * against the same expected values. Widening is compared exactly, since a double can hold every
 * float value; narrowing is checked for saturation, underflow and NaN.
 */
#include "shell/values/sample_conversion.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace {

const std::vector<float> kFloats = {0.0f, -1.5f, 3.25f, 1e-30f, -FLT_MAX, 0.1f, 7.0f};

TEST(SampleConversionTest, FloatsWidenIntoADestinationAndInPlace) {
  std::vector<float> source = kFloats;
  std::vector<double> destination(kFloats.size());
  ConvertFloatToDouble(source.data(), static_cast<int>(source.size()), destination.data());
  for (size_t i = 0; i < kFloats.size(); ++i) EXPECT_EQ(destination[i], static_cast<double>(kFloats[i]));

  // In place the buffer needs room for the doubles, so the storage is made of doubles and the
  // seven floats fill the first 28 of its 56 bytes.
  std::vector<double> storage(kFloats.size(), 0.0);
  auto* buffer = reinterpret_cast<float*>(storage.data());
  std::copy(kFloats.begin(), kFloats.end(), buffer);
  ConvertFloatToDouble(buffer, static_cast<int>(kFloats.size()));
  for (size_t i = 0; i < kFloats.size(); ++i) EXPECT_EQ(storage[i], static_cast<double>(kFloats[i]));
}

TEST(SampleConversionTest, DoublesNarrowWithSaturation) {
  const double inf = std::numeric_limits<double>::infinity();
  // 3.4e38 lies just under FLT_MAX and is only rounded, while 1e-50 is too small for a float and
  // becomes 0.
  const std::vector<double> values = {1e300, -1e300, inf, -inf, 0.5, -2.0, 1e-50, 3.4e38};
  const std::vector<float> expected = {FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, 0.5f, -2.0f, 0.0f, 3.4e38f};
  std::vector<double> source = values;
  std::vector<float> destination(values.size());
  ConvertDoubleToFloat(source.data(), static_cast<int>(source.size()), destination.data());
  EXPECT_EQ(destination, expected);

  ConvertDoubleToFloat(source.data(), static_cast<int>(source.size()));
  const auto* narrowed = reinterpret_cast<const float*>(source.data());
  EXPECT_EQ(std::vector<float>(narrowed, narrowed + values.size()), expected);

  // Both comparisons of the clamp are false for NaN, so it passes through unsaturated.
  double nan = std::numeric_limits<double>::quiet_NaN();
  float out = 0.0f;
  ConvertDoubleToFloat(&nan, 1, &out);
  EXPECT_TRUE(std::isnan(out));
}

}  // namespace
