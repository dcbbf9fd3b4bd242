/*
 * Runs the number reader over texts that start with a number and texts that do not, checking the
 * return, the value and where pos ends up, since a caller goes on parsing from pos.
 */
#include "shell/values/decimal_text.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ReadDecimalNumber, ReadsTheNumberAndStopsBehindIt) {
  struct Case {
    const wchar_t* text;
    double value;
    size_t end;
  };
  const Case cases[] = {
      {L"123", 123, 3},
      {L"+7 rest", 7, 2},
      {L"-42)", -42, 3},
      {L"999999999999999", 999999999999999.0, 15},
      {L"12345678901234567", 12345678901234567.0, 17},  // beyond exact integers
      {L"12.5", 12.5, 4},
      {L"1e3x", 1000, 3},
      {L"2e", 2, 1},  // an exponent needs digits
      {L".5", 0.5, 2},
      {L"1e999", HUGE_VAL, 5},
      {L"-1e-999", -0.0, 7},
  };
  for (const Case& c : cases) {
    size_t pos = 0;
    double value = 0;
    ASSERT_TRUE(ReadDecimalNumber(c.text, pos, value)) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(pos, c.end) << c.text;
  }
  size_t pos = 0;
  double value = 0;
  // EXPECT_EQ finds -0.0 equal to 0.0, so the table above cannot show that a zero keeps its sign;
  // signbit can.
  ASSERT_TRUE(ReadDecimalNumber(L"-0", pos, value));
  EXPECT_TRUE(std::signbit(value));
  for (const wchar_t* text : {L"", L"-", L".", L"+e5", L"x1"}) {
    pos = 0;
    EXPECT_FALSE(ReadDecimalNumber(text, pos, value)) << text;
    EXPECT_EQ(pos, 0u) << text;
  }
}
