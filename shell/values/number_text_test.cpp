/*
 * Pins down the text that FormatNumber makes of a double and that AppendNumber adds to a string. A
 * table fixes exact texts for chosen values, then a run over random bit patterns checks that
 * finite values survive the way to text and back. SignificantDigits serves that second run, which
 * needs a text's digit count to try one digit fewer.
 */
#include "shell/values/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

namespace number_text_test {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(FormatNumber, ShortestTextThatReadsBack) {
  // Whole numbers such as 1e16 and 98765432109876544 are written out in full, while 1e17 already
  // takes an exponent. The literal 9007199254740993 lies between two doubles and rounds to the
  // even one, so its text ends in 992.
  const std::pair<double, const wchar_t*> cases[] = {
      {0.6, L"0.6"},
      {0.1, L"0.1"},
      {0.1 + 0.2, L"0.30000000000000004"},
      {1.0 / 3, L"0.3333333333333333"},
      {2.0 / 3, L"0.6666666666666666"},
      {1e-7, L"1e-07"},
      {1e-5, L"1e-05"},
      {1.5e-4, L"0.00015"},
      {-2.5e-8, L"-2.5e-08"},
      {1e21, L"1e+21"},
      {1e300, L"1e+300"},
      {1.5e17, L"1.5e+17"},
      {1e17, L"1e+17"},
      {9223372036854775808.0, L"9.223372036854776e+18"},
      {123.456, L"123.456"},
      {-2.5, L"-2.5"},
      {4503599627370495.5, L"4503599627370495.5"},
      {-0.0, L"-0"},
      {0, L"0"},
      {3, L"3"},
      {4294967295.0, L"4294967295"},
      {1e16, L"10000000000000000"},
      {-1e16, L"-10000000000000000"},
      {98765432109876544.0, L"98765432109876544"},
      {9007199254740993.0, L"9007199254740992"},
      {std::numeric_limits<double>::denorm_min(), L"5e-324"},
      {std::numeric_limits<double>::max(), L"1.7976931348623157e+308"},
      {kInf, L"inf"},
      {-kInf, L"-inf"},
      {std::nan(""), L"nan"},
      {-std::nan(""), L"nan"},  // the sign bit set, as inf - inf leaves it
  };
  for (auto& [value, text] : cases) EXPECT_EQ(FormatNumber(value), text) << value;
  std::wstring text = L"x=";
  // No separator is added, so -7 and 0.5 run together behind "x=".
  AppendNumber(-7, text);
  AppendNumber(0.5, text);
  EXPECT_EQ(text, L"x=-70.5");
}

// The significant digits of a "%g" text: those before any exponent, less
// the leading zeros.
int SignificantDigits(const std::wstring& text) {
  const std::wstring mantissa = text.substr(0, text.find(L'e'));
  std::wstring digits;
  // The sign and the point are no digits, and a zero counts only after a nonzero digit: "0.00015"
  // gives 2.
  for (wchar_t c : mantissa)
    if (std::iswdigit(c) && (c != L'0' || !digits.empty())) digits += c;
  return static_cast<int>(digits.size());
}

// Random bit patterns over the whole range: each text reads back to the
// value it was made from, and no shorter "%g" text would.
TEST(FormatNumber, EveryFiniteValueReadsBack) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const uint64_t bits = random();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::wstring text = FormatNumber(value);
    ASSERT_EQ(std::wcstod(text.c_str(), nullptr), value) << text;
    const int nDigits = SignificantDigits(text);
    // A one-digit text cannot lose a digit, and a whole number may be written longer than it need
    // be: 10000000000000000 has 17 digits where 1e+16 reads back as well.
    if (nDigits < 2 || value == std::trunc(value)) continue;
    char shorter[400];
    std::snprintf(shorter, sizeof shorter, "%.*g", nDigits - 1, value);
    EXPECT_NE(std::strtod(shorter, nullptr), value) << text;
  }
}

}  // namespace number_text_test
