/*
 * Checks the span arithmetic for float and double. Tables pair each operation with a scalar
 * lambda, and seeded random inputs of several lengths go through both, with the results compared
 * within a few rounding errors. Separate tests use small exact values for copies, fills and ramps,
 * for the warnings of Sqrt and Ln, and for refused sizes.
 */
#include "dsp/vec/arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "dsp/vec/reference.h"
#include "dsp/vec/status.h"

namespace {

// Lengths around the vector widths, so that every loop tail runs.
const size_t kLengths[] = {1, 3, 7, 8, 9, 16, 17, 1001};

// The fixed seed makes a failure repeatable, and different seeds give the operands different
// values.
template <typename T>
std::vector<T> Random(size_t n, T low, T high, unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<T> distribution(low, high);
  std::vector<T> values(n);
  for (T& v : values) v = distribution(generator);
  return values;
}

// The tolerance is absolute near zero and relative for large values: an expected 3 allows 4 * (1 +
// 3) = 16 epsilons of T. The size check is an ASSERT because the loop indexes both vectors; it
// leaves only this helper, not the calling test.
template <typename T>
void ExpectClose(const std::vector<T>& actual, const std::vector<T>& expected, const char* name) {
  ASSERT_EQ(actual.size(), expected.size()) << name;
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i], expected[i], 4 * std::numeric_limits<T>::epsilon() * (1 + std::fabs(expected[i])))
        << name << " n " << actual.size() << " at " << i;
  }
}

// An empty fixture that only carries the type: each TYPED_TEST below runs once with TypeParam
// float and once with double.
template <typename T>
class VecArithmeticTest : public ::testing::Test {};
using Types = ::testing::Types<float, double>;
TYPED_TEST_SUITE(VecArithmeticTest, Types);

TYPED_TEST(VecArithmeticTest, ElementWiseMatchesTheReference) {
  using T = TypeParam;
  using Span = std::span<const T>;
  // std::function gives the library functions and the lambdas one type, so that they fit in a
  // table.
  struct Binary {
    const char* name;
    std::function<int(Span, Span, std::span<T>)> fast;
    std::function<T(T, T)> reference;
  };
  const Binary binaries[] = {
      {"Add", vec::Add<T>, [](T x, T y) { return x + y; }},
      {"Sub", vec::Sub<T>, [](T x, T y) { return x - y; }},
      {"Mul", vec::Mul<T>, [](T x, T y) { return x * y; }},
      {"Div", vec::Div<T>, [](T x, T y) { return x / y; }},
  };
  // Operations that take a constant are wrapped in a lambda that fixes it, which leaves the same
  // signature for every row. Rows without signedInput get positive values only, as Ln, Sqrt and
  // the power 1.5 need them.
  struct Unary {
    const char* name;
    std::function<int(Span, std::span<T>)> fast;
    std::function<T(T)> reference;
    bool signedInput = false;  // fed values around zero
  };
  const Unary unaries[] = {
      {"AddC", [](Span a, std::span<T> d) { return vec::AddC<T>(a, T(2.5), d); }, [](T x) { return x + T(2.5); }},
      {"MulC", [](Span a, std::span<T> d) { return vec::MulC<T>(a, T(-3), d); }, [](T x) { return x * T(-3); }},
      {"PowC", [](Span a, std::span<T> d) { return vec::PowC<T>(a, T(1.5), d); },
       [](T x) { return std::pow(x, T(1.5)); }},
      {"Sqr", vec::Sqr<T>, [](T x) { return x * x; }},
      {"Abs", vec::Abs<T>, [](T x) { return std::fabs(x); }, true},
      {"Exp", vec::Exp<T>, [](T x) { return std::exp(x); }},
      {"Sqrt", vec::Sqrt<T>, [](T x) { return std::sqrt(x); }},
      {"Ln", vec::Ln<T>, [](T x) { return std::log(x); }},
      {"ThresholdLT", [](Span a, std::span<T> d) { return vec::ThresholdLT<T>(a, T(1), d); },
       [](T x) { return x < 1 ? T(1) : x; }, true},
      {"ThresholdGT", [](Span a, std::span<T> d) { return vec::ThresholdGT<T>(a, T(1), d); },
       [](T x) { return x > 1 ? T(1) : x; }, true},
  };
  for (size_t n : kLengths) {
    // Starting at 0.1 keeps divisors away from zero and spares Sqrt and Ln the warnings that would
    // fail the kOk assertions below.
    const std::vector<T> a = Random<T>(n, T(0.1), T(2), 1);
    const std::vector<T> b = Random<T>(n, T(0.1), T(2), 2);
    for (const Binary& op : binaries) {
      std::vector<T> out(n);
      ASSERT_EQ(op.fast(a, b, out), vec::kOk) << op.name;
      ExpectClose(out, vec::reference::Map2(a, b, op.reference), op.name);
      std::vector<T> inPlace = a;  // the output may be the first input
      ASSERT_EQ(op.fast(inPlace, b, inPlace), vec::kOk) << op.name;
      // out has already been compared with the reference, so it can serve as the expected value
      // here.
      ExpectClose(inPlace, out, op.name);
    }
    for (const Unary& op : unaries) {
      std::vector<T> out(n);
      // Subtracting 1 moves the range 0.1 .. 2 to -0.9 .. 1, so that Abs meets both signs.
      const std::vector<T> input = op.signedInput ? vec::reference::Map(a, [](T x) { return x - T(1); }) : a;
      ASSERT_EQ(op.fast(input, out), vec::kOk) << op.name;
      ExpectClose(out, vec::reference::Map(input, op.reference), op.name);
    }
  }
}

// The steps share one vector, so their order matters: Reverse and Copy work on what the step
// before left.
TYPED_TEST(VecArithmeticTest, CopiesFillsAndRamps) {
  using T = TypeParam;
  std::vector<T> data = {1, 2, 3, 4, 5};
  // Moves the first four elements onto the last four. A copy that ran forward without regard to
  // the overlap would leave five ones.
  ASSERT_EQ(vec::Move<T>(std::span<const T>(data.data(), 4), std::span<T>(data.data() + 1, 4)), vec::kOk);
  EXPECT_EQ(data, (std::vector<T>{1, 1, 2, 3, 4}));
  ASSERT_EQ(vec::Reverse<T>(data), vec::kOk);
  EXPECT_EQ(data, (std::vector<T>{4, 3, 2, 1, 1}));
  std::vector<T> copy(5);
  ASSERT_EQ(vec::Copy<T>(data, copy), vec::kOk);
  EXPECT_EQ(copy, data);
  ASSERT_EQ(vec::Ramp<T>(data, T(1), T(0.5)), vec::kOk);
  // These values are exact in binary for both types, so equality can be tested without a
  // tolerance.
  EXPECT_EQ(data, (std::vector<T>{1, 1.5, 2, 2.5, 3}));
  ASSERT_EQ(vec::Set<T>(T(7), data), vec::kOk);
  EXPECT_EQ(data, std::vector<T>(5, 7));
  ASSERT_EQ(vec::Zero<T>(data), vec::kOk);
  EXPECT_EQ(data, std::vector<T>(5, 0));
}

TYPED_TEST(VecArithmeticTest, DomainWarningsComeAfterTheResults) {
  using T = TypeParam;
  struct Case {
    std::vector<T> input;
    int sqrtStatus, lnStatus;
  };
  // The last row holds a negative and a zero, which shows that Ln reports the negative first.
  const Case cases[] = {
      {{1, 4, 9}, vec::kOk, vec::kOk},
      {{1, 0, 9}, vec::kOk, vec::kLogZero},
      {{1, -4, 9}, vec::kSqrtNegative, vec::kLogNegative},
      {{-1, 0, 9}, vec::kSqrtNegative, vec::kLogNegative},
  };
  for (const Case& c : cases) {
    std::vector<T> out(3);
    EXPECT_EQ(vec::Sqrt<T>(c.input, out), c.sqrtStatus);
    // Every input ends in 9, behind any bad value, so a correct last element proves that the loop
    // went on after the warning.
    EXPECT_EQ(out[2], T(3));
    EXPECT_EQ(vec::Ln<T>(c.input, out), c.lnStatus);
    EXPECT_NEAR(out[2], std::log(T(9)), 1e-6);
  }
}

TYPED_TEST(VecArithmeticTest, RefusesEmptyAndMismatchedSpans) {
  using T = TypeParam;
  // The vector three is also the output of the first refused Add. Had that call written 1 + 1, the
  // final comparison with untouched would fail.
  std::vector<T> three(3, 1), two(2, 1), none;
  const std::vector<T> untouched = three;
  EXPECT_EQ(vec::Add<T>(three, two, three), vec::kSizeError);
  EXPECT_EQ(vec::Add<T>(three, three, std::span<T>(two)), vec::kSizeError);
  EXPECT_EQ(vec::Sqrt<T>(three, std::span<T>(two)), vec::kSizeError);
  EXPECT_EQ(vec::Copy<T>(none, none), vec::kSizeError);
  EXPECT_EQ(vec::Set<T>(T(2), none), vec::kSizeError);
  EXPECT_EQ(vec::Ramp<T>(none, T(0), T(1)), vec::kSizeError);
  EXPECT_EQ(three, untouched);
}

}  // namespace
