/*
 * Checks a fractional step, whole steps and zero, which has no finite logarithm.
 */
#include "graph/decimal_places.h"

#include <gtest/gtest.h>

namespace {

TEST(DecimalPlacesTest, DecimalsShowTheStep) {
  EXPECT_EQ(GetDecimalPlaces(0.05), 2);
  EXPECT_EQ(GetDecimalPlaces(3), 0);
  EXPECT_EQ(GetDecimalPlaces(250), 0);
  EXPECT_EQ(GetDecimalPlaces(0), 0);
}

}  // namespace
