/*
 * Checks the conversions on small hand-made values: narrowing and widening, strided copies at and
 * just past the ends of their spans, and complex numbers taken through polar form, a product and a
 * split.
 */
#include "dsp/vec/conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <vector>

#include "dsp/vec/status.h"

namespace {

TEST(VecConversionTest, FloatAndDoubleRoundTrip) {
  // 0.1 has to be rounded to fit a float, -2.5 is exact in both types, and 1e300 exceeds the float
  // range.
  const std::vector<double> values = {0.1, -2.5, 1e300, 3.0};
  std::vector<float> narrow(4);
  ASSERT_EQ(vec::Convert(values, narrow), vec::kOk);
  EXPECT_EQ(narrow[0], 0.1f);
  EXPECT_EQ(narrow[2], std::numeric_limits<float>::infinity());
  std::vector<double> wide(4);
  ASSERT_EQ(vec::Convert(narrow, wide), vec::kOk);
  EXPECT_EQ(wide[1], -2.5);
  EXPECT_EQ(wide[0], static_cast<double>(0.1f));
  EXPECT_EQ(vec::Convert(values, std::span<float>(narrow).first(3)), vec::kSizeError);
}

TEST(VecConversionTest, StridedCopyStaysInsideBothSpans) {
  const std::vector<double> src = {0, 1, 2, 3, 4, 5, 6};
  struct Case {
    size_t srcStride, dstSize, dstStride, count;
    int status;
    std::vector<double> expected;
  };
  // In the fourth row the last source index would be 3 * 3 = 9, and in the fifth the last target
  // index would be 2 * 2 = 4.
  const Case cases[] = {
      {3, 3, 1, 3, vec::kOk, {0, 3, 6}},        // a column of a 3-wide matrix
      {1, 5, 2, 3, vec::kOk, {0, -1, 1, -1, 2}},
      {2, 4, 1, 4, vec::kOk, {0, 2, 4, 6}},
      {3, 4, 1, 4, vec::kSizeError, {-1, -1, -1, -1}},  // the source ends at 6
      {1, 4, 2, 3, vec::kSizeError, {-1, -1, -1, -1}},  // the target ends at 3
      {0, 2, 1, 2, vec::kSizeError, {-1, -1}},
      {1, 2, 1, 0, vec::kSizeError, {-1, -1}},
  };
  for (const Case& c : cases) {
    // The -1 fill reveals stray writes, both in the gaps of a strided target and after a refused
    // call.
    std::vector<double> dst(c.dstSize, -1);
    EXPECT_EQ(vec::CopyStrided<double>(src, c.srcStride, dst, c.dstStride, c.count), c.status);
    EXPECT_EQ(dst, c.expected);
  }
}

TEST(VecConversionTest, ComplexPartsPolarAndProducts) {
  using C = std::complex<double>;
  // The values are 3 + 4i, 2i and -1, with magnitudes 5, 2 and 1; the last two lie on the axes,
  // where the phase is known exactly.
  const std::vector<double> re = {3, 0, -1}, im = {4, 2, 0};
  std::vector<C> z(3);
  ASSERT_EQ(vec::MakeComplex<double>(re, im, z), vec::kOk);
  std::vector<double> magnitude(3), phase(3);
  ASSERT_EQ(vec::Magnitude<double>(z, magnitude), vec::kOk);
  ASSERT_EQ(vec::Phase<double>(z, phase), vec::kOk);
  EXPECT_EQ(magnitude, (std::vector<double>{5, 2, 1}));
  EXPECT_DOUBLE_EQ(phase[1], std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(phase[2], std::numbers::pi);
  std::vector<C> back(3);
  ASSERT_EQ(vec::FromPolar<double>(magnitude, phase, back), vec::kOk);
  std::vector<C> product(3);
  ASSERT_EQ(vec::MulComplex<double>(z, back, product), vec::kOk);
  // back equals z only up to rounding, so product is close to z squared. Its tolerance is wider
  // because the values grow, up to magnitude 25.
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(std::abs(back[i] - z[i]), 0, 1e-15);
    EXPECT_NEAR(std::abs(product[i] - z[i] * z[i]), 0, 1e-14);
  }
  std::vector<double> outRe(3), outIm(3);
  ASSERT_EQ(vec::SplitComplex<double>(z, outRe, outIm), vec::kOk);
  // Splitting only copies the parts, so exact equality holds.
  EXPECT_EQ(outRe, re);
  EXPECT_EQ(outIm, im);
  EXPECT_EQ(vec::MulComplex<double>(z, std::span<const C>(back).first(2), product), vec::kSizeError);
}

}  // namespace
