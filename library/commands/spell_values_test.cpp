/*
 * Checks SpellValues on tables of texts, option letters and expected results, with no shell
 * needed. Options turns a string of letters into flags by way of ReadSpellOptions, so the tables
 * test the letters as well as the spelling. Failing inputs are checked by code alone, since their
 * result is incomplete.
 */
#include "library/commands/spell_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each letter becomes an option entry with an empty value; an empty string gives no entries and so
// leaves the flags false.
SSpellOptions Options(const wchar_t* letters) {
  std::vector<OptionEntry> entries;
  for (const wchar_t* p = letters; *p; ++p) entries.push_back({*p, L""});
  return ReadSpellOptions(entries);
}

TEST(SpellValues, Results) {
  const struct {
    std::vector<std::wstring> texts;
    const wchar_t* options;
    const wchar_t* expected;
  } cases[] = {
      {{}, L"", L""},
      {{}, L"a", L" "},
      {{L"21"}, L"", L"twenty-one"},
      {{L"2000000"}, L"", L"two millions"},
      {{L"1001", L"40"}, L"", L"one thousand one fourty"},
      {{L"0", L"3"}, L"NZ", L"0 (no) 3 (three)"},
      {{L"0"}, L"", L"zero"},
      {{L"1", L"5"}, L"T", L" five"},            // a skipped first argument leaves its blank
      {{L"5", L"1", L"-3", L"2"}, L"t", L"five two"},  // T skips negatives before they can fail
      {{L"2*50", L"0x10"}, L"nA", L"100 (one hundred) 16 (sixteen) "},
      {{L"0"}, L"vszna", L"0 (no) "},
  };
  for (const auto& c : cases) {
    // The old content shows that the call clears the result first, even for an empty list of
    // texts.
    std::wstring result = L"old";
    EXPECT_EQ(SpellValues(c.texts, Options(c.options), result), 0) << c.expected;
    EXPECT_EQ(result, c.expected);
  }
}

TEST(SpellValues, FailureCodes) {
  const std::wstring bad = L"x";
  const struct {
    std::vector<std::wstring> texts;
    const wchar_t* options;
    int32_t code;
  } cases[] = {
      {{L"-1"}, L"", 481},
      {{L"3", L"-1"}, L"S", 482},
      {{L"3", bad, L"-1"}, L"", 65},  // stops at the first bad argument
      {{bad}, L"s", 363},
      {{L"1.5"}, L"", 64},
      {{L"1", L"2", L"3", L"4", L"5", L"6", L"7", bad}, L"S", 370},
      {{L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", bad}, L"S", 4},
  };
  for (const auto& c : cases) {
    std::wstring result;
    EXPECT_EQ(SpellValues(c.texts, Options(c.options), result), c.code) << c.texts.size() << c.code;
  }
  // The argument codes run out after thirty: index 29 gives 64 + 29 = 93, index 30 falls to 4.
  std::vector<std::wstring> many(31, L"1");
  many[29] = bad;
  std::wstring result;
  EXPECT_EQ(SpellValues(many, {}, result), 93);
  many[29] = L"1";
  many[30] = bad;
  EXPECT_EQ(SpellValues(many, {}, result), 4);
}

TEST(SpellValues, OptionLetters) {
  const SSpellOptions all = Options(L"vStZnA");
  EXPECT_TRUE(all.m_bVariables && all.m_bStrict && all.m_bSkipBelowTwo && all.m_bZeroAsNo && all.m_bWithNumber &&
              all.m_bTrailingBlank);
  // Letters that ReadSpellOptions does not know set no flag and raise no error.
  const SSpellOptions none = Options(L"xq");
  EXPECT_FALSE(none.m_bVariables || none.m_bStrict || none.m_bSkipBelowTwo || none.m_bZeroAsNo ||
               none.m_bWithNumber || none.m_bTrailingBlank);
}

}  // namespace
