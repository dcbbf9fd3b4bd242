/*
 * Compares RunningSumFill bit for bit with a plain loop of rounded additions, for starts and steps
 * on both sides of the point where sums begin to round. Each table row also fixes the answer of
 * RunningSumsAreExact, so a wrong choice of path shows even where the values agree.
 */
#include "dsp/numeric/running_sum_fill.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace running_sum_fill_test {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The running addition itself, one rounded addition after another.
std::vector<double> Reference(int32_t count, double start, double step) {
  std::vector<double> x(static_cast<size_t>(count));
  double value = start;
  for (double& v : x) {
    v = value;
    value += step;
  }
  return x;
}

std::vector<double> Filled(int32_t count, double start, double step, int32_t block) {
  // The filler makes an element that is never written fail the comparison.
  std::vector<double> x(static_cast<size_t>(count), 12345.0);
  // Blocks must run in ascending order, since each one after the first continues from the element
  // before it. With count 1000 and block 7 the last call writes 994 to 999.
  for (int32_t first = 0; first < count; first += block)
    RunningSumFill(x.data(), first, std::min(count, first + block), count, start, step);
  return x;
}

struct SCase {
  const char* name;
  int32_t count;
  double start, step;
  bool exact;
};

// Every element bit for bit as the running addition gives it, whole or a
// block at a time, on either side of the bound past which sums round.
TEST(RunningSumFill, GivesTheBitsOfTheRunningAddition) {
  // Eleven elements from 2^53 - 11 end at 2^53 - 1, under the strict bound; a twelfth reaches 2^53
  // and turns the answer false. The bound is cautious: one element needs no addition, yet 0.1 puts
  // the grid at 2^-55, where 2.5 is already past 2^53 units.
  const SCase cases[] = {
      {"whole numbers", 1000, 0.0, 1.0, true},
      {"falling whole numbers", 1000, 7.0, -3.0, true},
      {"quarters", 1000, -100.25, 0.75, true},
      {"tenths round", 1000, 0.0, 0.1, false},
      {"third steps round", 1000, 1.0, 1.0 / 3.0, false},
      {"last sum below 2^53", 11, 0x1p53 - 11.0, 1.0, true},
      {"last sum reaches 2^53", 12, 0x1p53 - 11.0, 1.0, false},
      {"sums past 2^53 round", 14, 0x1p53 - 11.0, 1.0, false},
      {"large start swallows the step", 50, 1e300, 1.0, false},
      {"negative zero with zero step", 5, -0.0, 0.0, true},
      {"negative zero with negative zero step", 5, -0.0, -0.0, true},
      {"negative zero start", 5, -0.0, 2.0, true},
      {"zero step", 5, 3.5, 0.0, true},
      {"subnormal step", 100, 0.0, 4.9406564584124654e-324, true},
      {"subnormal step beside a normal start", 100, 1.0, 4.9406564584124654e-324, false},
      {"infinite step", 5, 1.0, kInf, false},
      {"infinities cancel to NaN", 5, kInf, -kInf, false},
      {"one element", 1, 2.5, 0.1, false},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(RunningSumsAreExact(c.count, c.start, c.step), c.exact);
    const std::vector<double> want = Reference(c.count, c.start, c.step);
    for (const int32_t block : {c.count, 7, 1}) {
      const std::vector<double> got = Filled(c.count, c.start, c.step, block);
      // Comparing bits tells -0.0 from 0.0 and lets equal NaNs match.
      for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(std::bit_cast<uint64_t>(got[i]), std::bit_cast<uint64_t>(want[i]))
            << "element " << i << " in blocks of " << block << ": " << got[i] << " for " << want[i];
    }
  }
}

}  // namespace running_sum_fill_test
