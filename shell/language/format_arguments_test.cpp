/*
 * Checks the formatter through tables of formats with their expected text or return code, and then
 * the single-value mode and the field limits on their own. The tables call FormatArguments once
 * per row, so a new case is one more row.
 */
#include "shell/language/format_arguments.h"

#include <gtest/gtest.h>

#include <vector>

namespace format_arguments_test {

// Builds unquoted words. FormatArguments receives them as a span, so the vector has to outlive the
// call.
std::vector<CommandWord> Words(std::initializer_list<const wchar_t*> texts) {
  std::vector<CommandWord> words;
  for (const wchar_t* text : texts) words.push_back({CommandWord::kPlain, text});
  return words;
}

// Each row holds the format, the first argument, the decimal character and the expected text.
TEST(FormatArguments, Conversions) {
  const std::tuple<const wchar_t*, const wchar_t*, wchar_t, const wchar_t*> cases[] = {
      {L"%5.2f", L"3.14159", L',', L" 3,14"},
      {L"x=%g!", L"2*3", L'.', L"x=6!"},
      // Every digit the precision asks for, as written.
      {L"%.20lg", L"0.1", L'.', L"0.10000000000000000555"},
      {L"%.18g", L"0.1", L'.', L"0.100000000000000006"},
      {L"%.20lg", L"1/3", L',', L"0,33333333333333331483"},
      {L"%9.18g|", L"-0.5", L'.', L"     -0.5|"},
      {L"%09.20lg", L"-0.5", L'.', L"-000000.5"},
      {L"%.17g", L"0.1", L'.', L"0.10000000000000001"},
      {L"%.3g", L"0.1", L'.', L"0.1"},
      {L"%d", L"-2.9", L'.', L"-2"},
      {L"%x", L"-2.9", L'.', L"fffffffe"},
      {L"%X", L"255", L'.', L"FF"},
      {L"%D", L"4000000000", L'.', L"4000000000"},
      {L"%-4d|", L"7", L'.', L"7   |"},
      {L"%04d", L"42", L'.', L"0042"},
      {L"%03x", L"10", L'.', L"00a"},
      {L"%-04d|", L"7", L'.', L"7   |"},
      {L"%06.2f", L"3.14159", L'.', L"003.14"},
      {L"%.3s|%5s|%-5s|", L"abcdef", L'.', L"abc|    b|c    |"},
      {L"%%%n%T%t", L"", L'.', L"%\n\t        "},
      {L"%-9h", L"59", L'.', L"       59"},
      {L"%-9h", L"61", L'.', L"     1:01"},
      {L"%-9h", L"3661", L'.', L"  1:01:01"},
      {L"%9h", L"59", L'.', L"  0:00:59"},
      {L"%h", L"-59.6", L'.', L"-0:01:00"},
      {L"%1.0h", L"61.25", L',', L"0"},
      {L"%0.0h", L"61.25", L',', L"0:01:01,250"},
      {L"%2h", L"36000", L'.', L"10"},
      {L"%0.0h", L"10^30", L'.', L"2562047788015215:30:07.000"},  // clamped, no fraction from the clamp
      {L"", L"1", L'.', L""},
      {L"no conversions", L"", L'.', L"no conversions"},
  };
  for (auto& [format, argument, decimal, expected] : cases) {
    std::wstring out;
    // Starting from -1 shows that success sets the code to 0 rather than leaving it alone.
    int code = -1;
    // The row with three %s needs all three words; the other rows leave some over, which is no
    // error.
    const auto words = Words({argument, L"b", L"c"});
    EXPECT_TRUE(FormatArguments(words, format, out, code, false, 0, decimal)) << format << L" code " << code;
    EXPECT_EQ(out, expected) << format;
    EXPECT_EQ(code, 0);
  }
}

TEST(FormatArguments, Errors) {
  // In the last row the first conversion succeeds and the second meets "b", so the empty output
  // shows that finished text is dropped too.
  const std::tuple<const wchar_t*, std::vector<CommandWord>, int> cases[] = {
      {L"abc%", Words({L"1"}), 117},  {L"%5", Words({L"1"}), 117},     {L"%1.2.3f", Words({L"1"}), 118},
      {L"%llf", Words({L"1"}), 119},  {L"%q", Words({L"1"}), 120},     {L"%d", Words({}), 121},
      {L"%s %s", Words({L"1"}), 121}, {L"%f", Words({L"x"}), 122},     {L"%h", Words({L"x"}), 123},
      {L"%.h", Words({L"1"}), 123},   {L"%h", Words({L"1/0"}), 123},  {L"%d|%x", Words({L"1", L"b"}), 122},
  };
  for (auto& [format, words, expected] : cases) {
    // The old content must be gone after a failure as well.
    std::wstring out = L"old";
    int code = 0;
    EXPECT_FALSE(FormatArguments(words, format, out, code)) << format;
    EXPECT_EQ(code, expected) << format;
    EXPECT_EQ(out, L"") << format;
  }
  std::wstring out;
  int code = 0;
  EXPECT_FALSE(FormatArguments({}, nullptr, out, code));
  EXPECT_EQ(code, 116);
}

TEST(FormatArguments, SingleValueAndCappedFields) {
  std::wstring out;
  int code = 0;
  // 2.25 is exact in binary and lies halfway, and printf rounds such a tie to the even digit,
  // hence 2.2.
  ASSERT_TRUE(FormatArguments({}, L"%.1f", out, code, true, 2.25));
  EXPECT_EQ(out, L"2.2");
  EXPECT_FALSE(FormatArguments({}, L"%.1f %s", out, code, true, 2.25));  // exactly one argument
  EXPECT_EQ(code, 121);
  ASSERT_TRUE(FormatArguments({}, L"[%s]", out, code, true, 0.1));
  EXPECT_EQ(out, L"[0.1]");
  const auto words = Words({L"1"});
  ASSERT_TRUE(FormatArguments(words, L"%99999999999d", out, code));
  // The width is cut to 1024, and the padding fills the text to that size.
  EXPECT_EQ(out.size(), 1024u);
  ASSERT_TRUE(FormatArguments(words, L"%.99999999f", out, code));
  // One digit, the point and 1024 decimals make 1026.
  EXPECT_EQ(out.size(), 1026u);
}

}  // namespace
