#include "shell/values/number_text.h"

#include <gtest/gtest.h>

#include <limits>

TEST(FormatNumber, RoundTripFormWithSeventeenDigits) {
  const std::pair<double, const wchar_t*> cases[] = {
      {0.1, L"0.10000000000000001"},
      {3, L"3"},
      {-2.5, L"-2.5"},
      {1e300, L"1.0000000000000001e+300"},
      {0, L"0"},
      {4294967295.0, L"4294967295"},
      {1e-7, L"9.9999999999999995e-08"},
      {-0.0, L"-0"},
      {1e16, L"10000000000000000"},
      {1.5e17, L"1.5e+17"},
      {1e-5, L"1.0000000000000001e-05"},
      {-std::numeric_limits<double>::infinity(), L"-inf"},
      {std::numeric_limits<double>::denorm_min(), L"4.9406564584124654e-324"},
      {9007199254740993.0, L"9007199254740992"},
      {-123456789012345.0, L"-123456789012345"},
      {98765432109876544.0, L"98765432109876544"},
      {-1e16, L"-10000000000000000"},
      {1e17, L"1e+17"},
      {9223372036854775808.0, L"9.2233720368547758e+18"},
      {-2.5e-8, L"-2.4999999999999999e-08"},
  };
  for (auto& [value, text] : cases) EXPECT_EQ(FormatNumber(value), text) << value;
  EXPECT_EQ(FormatNumber(std::numeric_limits<double>::infinity()), L"inf");
  std::wstring text = L"x=";
  AppendNumber(-7, text);
  AppendNumber(0.5, text);
  EXPECT_EQ(text, L"x=-70.5");
}
