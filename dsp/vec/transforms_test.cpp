/*
 * Checks the Fourier, cosine and autocorrelation transforms against their defining sums, evaluated
 * directly in long double. Inputs come from seeded generators, so a failing length can be run
 * again with the same data. Forward results are compared with the sums, and inverses either with a
 * sum of their own or with the original input times the factor the scaling mode leaves. The last
 * test walks objects through calls made before, after and between set-ups, so its statements
 * depend on their order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "dsp/vec/autocorrelation.h"
#include "dsp/vec/dct.h"
#include "dsp/vec/dft.h"
#include "dsp/vec/fft.h"
#include "dsp/vec/status.h"

namespace {

using vec::Complex;
using LongComplex = std::complex<long double>;

std::vector<Complex> RandomComplex(size_t n, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<double> distribution(-1, 1);
  std::vector<Complex> x(n);
  // Braces evaluate their items from left to right, so the real part always takes the first draw;
  // function arguments would leave the order open.
  for (Complex& v : x) v = {distribution(generator), distribution(generator)};
  return x;
}

std::vector<double> RandomReal(size_t n, unsigned seed) {
  std::vector<double> x;
  // The imaginary draws are discarded, so these values equal the real parts of RandomComplex for
  // the same seed.
  for (const Complex& v : RandomComplex(n, seed)) x.push_back(v.real());
  return x;
}

// The defining sum with the sign of the exponent given, in long double.
std::vector<Complex> NaiveDft(const std::vector<Complex>& x, int sign) {
  const size_t n = x.size();
  std::vector<LongComplex> roots(n);
  // All n roots are computed once, each from its own angle, so no error builds up from repeated
  // multiplication.
  for (size_t q = 0; q < n; ++q) roots[q] = std::polar(1.0L, sign * 2 * std::numbers::pi_v<long double> * q / n);
  std::vector<Complex> out(n);
  for (size_t k = 0; k < n; ++k) {
    LongComplex sum = 0;
    // q follows j k mod n by addition alone, which keeps it inside the table: for n = 4 and k = 3
    // it runs 0, 3, 2, 1.
    for (size_t j = 0, q = 0; j < n; ++j, q = (q + k) % n) sum += LongComplex(x[j].real(), x[j].imag()) * roots[q];
    out[k] = {static_cast<double>(sum.real()), static_cast<double>(sum.imag())};
  }
  return out;
}

// Largest error relative to the largest expected magnitude.
double RelativeError(const std::vector<Complex>& actual, const std::vector<Complex>& expected) {
  double error = 0, scale = 0;
  for (size_t i = 0; i < actual.size(); ++i) {
    error = std::max(error, std::abs(actual[i] - expected[i]));
    scale = std::max(scale, std::abs(expected[i]));
  }
  return error / scale;
}

TEST(VecTransformsTest, ComplexFftOfEveryOrderAgreesWithTheSums) {
  for (int order = 0; order <= 12; ++order) {
    const size_t n = size_t{1} << order;
    const std::vector<Complex> x = RandomComplex(n, order);
    vec::ComplexFft fft;
    ASSERT_EQ(fft.Init(order), vec::kOk);
    std::vector<Complex> spectrum(n), back(n);
    ASSERT_EQ(fft.Forward(x, spectrum), vec::kOk);
    EXPECT_LT(RelativeError(spectrum, NaiveDft(x, -1)), 1e-14) << n;
    ASSERT_EQ(fft.Inverse(spectrum, back), vec::kOk);
    // Without a scaling mode a forward and inverse pair multiplies by n, which is divided out
    // here.
    for (Complex& v : back) v /= static_cast<double>(n);
    EXPECT_LT(RelativeError(back, x), 1e-14) << n;
  }
}

TEST(VecTransformsTest, RealFftInTheCcsLayout) {
  for (int order = 0; order <= 12; ++order) {
    const size_t n = size_t{1} << order;
    const std::vector<double> x = RandomReal(n, order + 100);
    vec::RealFft fft;
    ASSERT_EQ(fft.Init(order), vec::kOk);
    // The layout holds n / 2 + 1 complex bins as pairs, hence n + 2 values for even n. The fill of
    // -1 makes the zero checks below prove that those places were written.
    std::vector<double> ccs(n + 2, -1), back(n);
    ASSERT_EQ(fft.Forward(x, ccs), vec::kOk);
    const std::vector<Complex> expected = NaiveDft(std::vector<Complex>(x.begin(), x.end()), -1);
    std::vector<Complex> actual(n / 2 + 1), reference(expected.begin(), expected.begin() + n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k) actual[k] = {ccs[2 * k], ccs[2 * k + 1]};
    EXPECT_LT(RelativeError(actual, reference), 1e-14) << n;
    // For real input, bin 0 and, for even n, bin n / 2 have no imaginary part; with n = 8 these
    // are ccs[1] and ccs[9]. They must be exactly zero, not merely small.
    EXPECT_EQ(ccs[1], 0);
    EXPECT_EQ(ccs[n + 1], 0);
    ASSERT_EQ(fft.Inverse(ccs, back), vec::kOk);
    for (size_t j = 0; j < n; ++j) EXPECT_NEAR(back[j], n * x[j], 1e-13 * n) << n;
  }
}

TEST(VecTransformsTest, ScalingModes) {
  struct Case {
    vec::FftScaling scaling;
    double forward, inverse;  // what each direction multiplies by for n = 16
  };
  const Case cases[] = {
      {vec::FftScaling::kNone, 1, 1},
      {vec::FftScaling::kForward, 1.0 / 16, 1},
      {vec::FftScaling::kInverse, 1, 1.0 / 16},
      {vec::FftScaling::kBoth, 0.25, 0.25},
  };
  // An unscaled transform of the same input is the reference, so the loop tests only the factors.
  const std::vector<double> x = RandomReal(16, 5);
  vec::RealFft plain;
  plain.Init(4);
  std::vector<double> reference(18);
  plain.Forward(x, reference);
  for (const Case& c : cases) {
    vec::RealFft fft;
    ASSERT_EQ(fft.Init(4, c.scaling), vec::kOk);
    std::vector<double> ccs(18), back(16);
    fft.Forward(x, ccs);
    for (size_t i = 0; i < ccs.size(); ++i) EXPECT_NEAR(ccs[i], reference[i] * c.forward, 1e-14);
    fft.Inverse(ccs, back);
    // The unscaled round trip gives 16 x: kBoth brings it to 16 * 0.25 * 0.25 = 1 times x, and
    // kNone leaves 16.
    for (size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(back[j], x[j] * 16 * c.forward * c.inverse, 1e-13);
    vec::Dft dft;
    // Length 12 is no power of two, so the scaling is also checked where an order could not
    // express the length.
    ASSERT_EQ(dft.Init(12, c.scaling), vec::kOk);
    const std::vector<Complex> z = RandomComplex(12, 6);
    std::vector<Complex> spectrum(12), again(12);
    dft.Forward(z, spectrum);
    dft.Inverse(spectrum, again);
    const double factor = c.scaling == vec::FftScaling::kNone ? 12 : 1;  // every other mode divides by n once
    for (size_t j = 0; j < z.size(); ++j) EXPECT_NEAR(std::abs(again[j] - z[j] * factor), 0, 1e-13);
  }
}

TEST(VecTransformsTest, DftOfAnyLength) {
  // The lengths mix powers of two, products of small primes such as 1001 = 7 * 11 * 13, and large
  // primes alone or doubled, such as 1009 and 2018.
  for (size_t n : {1, 2, 3, 5, 6, 7, 12, 64, 100, 127, 338, 1000, 1001, 1009, 2018, 4096}) {
    const std::vector<Complex> x = RandomComplex(n, static_cast<unsigned>(n));
    vec::Dft dft;
    ASSERT_EQ(dft.Init(n), vec::kOk);
    std::vector<Complex> spectrum = x, back(n);
    ASSERT_EQ(dft.Forward(spectrum, spectrum), vec::kOk);  // in place
    EXPECT_LT(RelativeError(spectrum, NaiveDft(x, -1)), 1e-12) << n;
    // The inverse gets x rather than the spectrum, so it is judged on its own and an error in
    // Forward cannot cancel out.
    ASSERT_EQ(dft.Inverse(x, back), vec::kOk);
    EXPECT_LT(RelativeError(back, NaiveDft(x, 1)), 1e-12) << n;
  }
}

TEST(VecTransformsTest, OrthonormalDct) {
  for (size_t n : {1, 2, 3, 8, 15, 16, 100, 509}) {
    const std::vector<double> x = RandomReal(n, static_cast<unsigned>(n) + 7);
    vec::Dct dct;
    ASSERT_EQ(dct.Init(n), vec::kOk);
    std::vector<double> c(n), back(n);
    ASSERT_EQ(dct.Forward(x, c), vec::kOk);
    for (size_t k = 0; k < n; ++k) {
      long double sum = 0;
      for (size_t j = 0; j < n; ++j) sum += x[j] * std::cos(std::numbers::pi_v<long double> * (2 * j + 1) * k / (2 * n));
      // The smaller factor for k = 0 makes every basis vector unit length, so Inverse returns x
      // without a further factor. For n = 8 the factors are sqrt(1/8) and 1/2.
      const long double s = std::sqrt((k == 0 ? 1.0L : 2.0L) / n);
      EXPECT_NEAR(c[k], static_cast<double>(s * sum), 1e-13) << n << " k " << k;
    }
    ASSERT_EQ(dct.Inverse(c, back), vec::kOk);
    for (size_t j = 0; j < n; ++j) EXPECT_NEAR(back[j], x[j], 1e-13) << n;
  }
}

TEST(VecTransformsTest, AutocorrelationLagsAndScaling) {
  const std::vector<double> x = RandomReal(37, 9);
  // 40 lags for 37 samples: lags 37 to 39 have no overlap and must come out as zero.
  std::vector<double> plain(40), byLength(40), byOverlap(40);
  ASSERT_EQ(vec::AutoCorr<double>(x, plain), vec::kOk);
  ASSERT_EQ(vec::AutoCorr<double>(x, byLength, vec::AutoCorrScaling::kByLength), vec::kOk);
  ASSERT_EQ(vec::AutoCorr<double>(x, byOverlap, vec::AutoCorrScaling::kByOverlap), vec::kOk);
  for (size_t lag = 0; lag < plain.size(); ++lag) {
    long double sum = 0;
    // Writing the bound as i + lag avoids the unsigned wrap that size minus lag would give for the
    // lags past the end.
    for (size_t i = 0; i + lag < x.size(); ++i) sum += x[i] * x[i + lag];
    EXPECT_NEAR(plain[lag], static_cast<double>(sum), 1e-13) << lag;
    EXPECT_NEAR(byLength[lag], static_cast<double>(sum / 37), 1e-14) << lag;
    // The condition keeps 37 - lag from being zero at lag 37 and from wrapping beyond it.
    EXPECT_NEAR(byOverlap[lag], lag < 37 ? static_cast<double>(sum / (37 - lag)) : 0.0, 1e-14) << lag;
  }
}

TEST(VecTransformsTest, RefusedCalls) {
  vec::ComplexFft fft;
  std::vector<Complex> four(4), eight(8);
  EXPECT_EQ(fft.Forward(four, four), vec::kSetupError);
  EXPECT_EQ(fft.Init(-1), vec::kOrderError);
  EXPECT_EQ(fft.Init(31), vec::kOrderError);
  ASSERT_EQ(fft.Init(2), vec::kOk);
  EXPECT_EQ(fft.Forward(four, eight), vec::kSizeError);
  EXPECT_EQ(fft.InitLength(17), vec::kSizeError);  // a prime above the largest radix
  EXPECT_EQ(fft.InitLength(0), vec::kSizeError);
  // The failed InitLength calls have also discarded the set-up of Init(2), which would otherwise
  // accept these spans.
  EXPECT_EQ(fft.Forward(four, four), vec::kSetupError);
  vec::RealFft real;
  std::vector<double> eightReals(8), tenReals(10);
  // Both spans have the right sizes for length 8, so only the absent set-up can be the cause.
  EXPECT_EQ(real.Inverse(tenReals, eightReals), vec::kSetupError);
  ASSERT_EQ(real.Init(3), vec::kOk);
  // Order 3 needs 8 + 2 output values, so an output as long as the input is refused.
  EXPECT_EQ(real.Forward(eightReals, eightReals), vec::kSizeError);
  vec::Dft dft;
  EXPECT_EQ(dft.Init(0), vec::kSizeError);
  EXPECT_EQ(dft.Forward(four, four), vec::kSetupError);
  vec::Dct dct;
  EXPECT_EQ(dct.Init(0), vec::kSizeError);
  EXPECT_EQ(dct.Forward(eightReals, eightReals), vec::kSetupError);
  std::vector<double> none;
  EXPECT_EQ(vec::AutoCorr<double>(none, eightReals), vec::kSizeError);
}

}  // namespace
