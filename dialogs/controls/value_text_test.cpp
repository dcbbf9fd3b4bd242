/*
 * Checks how port values are formatted, how variable text reads as numbers and how list text is
 * split. The format cases share one table, whose expected text shows either the applied format or
 * the plain number used instead.
 */
#include "dialogs/controls/value_text.h"

#include <gtest/gtest.h>

#include <array>

#include "dialogs/controls/list_text.h"

namespace dialogs {
namespace {

TEST(PortValueFormat, OneNumberConversionFormatsElseTheNumberRule) {
  const struct {
    const wchar_t* m_pszFormat;
    double m_dValue;
    const wchar_t* m_pszExpected;
  } cases[] = {
      {L"%.2f dB", 1.234, L"1.23 dB"},
      {L"level %g%%", 0.5, L"level 0.5%"},
      {L"%d", 7.9, L"7"},
      {L"", 0.25, L"0.25"},
      {L"plain text", 2, L"2"},
      // More than one argument, or a text conversion, would read arguments
      // that are not there: the value shows by the number rule.
      {L"%f %f", 1.5, L"1.5"},
      {L"%s", 1.5, L"1.5"},
      {L"%", 1.5, L"1.5"},
      {L"%q", 1.5, L"1.5"},
      {L"%.2f%n", 0.1, L"0.10\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatPortValue(c.m_pszFormat, c.m_dValue), c.m_pszExpected) << testing::PrintToString(c.m_pszFormat);
}

TEST(ValueText, NumbersAsVariablesGetThem) {
  EXPECT_EQ(FormatPortValue(L"", 0.6), L"0.6");  // as macros write numbers
  std::array<double, 3> values = {-1, -2, -3};
  // The scan stops at x, so the 4 is not reached and the third field keeps its -3.
  EXPECT_EQ(ScanNumbers(L" 1.5  2e1 x 4", values), 2u);
  EXPECT_EQ(values, (std::array<double, 3>{1.5, 20, -3}));
  EXPECT_EQ(ScanNumbers(L"", values), 0u);
  EXPECT_EQ(ParseIndex(L"3"), 3);
  // An index must be whole: 2.5 is refused, not cut to 2.
  EXPECT_EQ(ParseIndex(L"2.5"), std::nullopt);
  // The number rules accept a quotient.
  EXPECT_EQ(ParseValue(L"1/4"), 0.25);
  EXPECT_EQ(ParseValue(L"abc"), std::nullopt);
}

TEST(ListText, CutAtTheDelimiterOrSplitIntoWords) {
  // Empty pieces at the ends and between delimiters are dropped.
  EXPECT_EQ(SplitListText(L";a;;b;", L';'), (std::vector<std::wstring>{L"a", L"b"}));
  // Only the given delimiter cuts here, so the blank stays inside the second piece.
  EXPECT_EQ(SplitListText(L"one,two words", L','), (std::vector<std::wstring>{L"one", L"two words"}));
  EXPECT_EQ(SplitListText(L"  red green  blue ", L' '), (std::vector<std::wstring>{L"red", L"green", L"blue"}));
  EXPECT_TRUE(SplitListText(L"", L';').empty());
}

}  // namespace
}  // namespace dialogs
