/*
 * Tests the shell language's text helpers: wildcard matching, blank trimming, name checks and word
 * lookups. The pattern and item name rules run from tables whose last field is the expected
 * result. Elsewhere a string is changed in place by the helper and then compared, so the order of
 * those statements matters.
 */
#include <gtest/gtest.h>

#include "shell/language/name_check.h"
#include "shell/language/text_trim.h"
#include "shell/language/wildcard_match.h"
#include "shell/language/word_lists.h"

namespace {

TEST(WildcardMatch, Patterns) {
  // In the last row the first star has to take one "a" before both "ab" parts fit "aabab". "*?"
  // fails on empty text because the question mark needs a character.
  const std::tuple<const wchar_t*, const wchar_t*, bool, bool> cases[] = {
      {L"*a", L"aba", true, true},     {L"a*", L"abc", true, true},     {L"*", L"", true, true},
      {L"?", L"", true, false},        {L"?", L"x", true, true},        {L"a?c", L"abc", true, true},
      {L"a*c*e", L"abcde", true, true}, {L"a*c*e", L"abcd", true, false}, {L"*.wav", L"x.WAV", false, true},
      {L"*.wav", L"x.WAV", true, false}, {L"ab", L"abc", true, false},   {L"*?", L"", true, false},
      {L"**b", L"aab", true, true},    {L"*ab*ab", L"aabab", true, true},
  };
  for (auto& [pattern, text, caseSensitive, expected] : cases)
    EXPECT_EQ(WildcardMatch(pattern, text, caseSensitive), expected) << pattern << L" / " << text;
}

// Without a "b" in the text the match must fail. A matcher that tried every split between the
// stars would hang here instead of failing an expectation.
TEST(WildcardMatch, NoBlowUpOnManyStars) {
  const std::wstring text(5000, L'a');
  EXPECT_FALSE(WildcardMatch(L"*a*a*a*a*a*a*a*a*a*a*a*b", text, true));
}

TEST(TrimBlanks, BothEnds) {
  std::wstring text = L"\t a b \r\n";
  TrimBlanks(text);
  EXPECT_EQ(text, L"a b");
  std::wstring blank = L"  ";
  TrimBlanks(blank);
  EXPECT_EQ(blank, L"");
}

TEST(IsValidItemName, Rules) {
  // The second field is the wildcards argument, which makes "a." and "t*" valid. The last name is
  // split into two literals because the hex escape would otherwise swallow the "a".
  const std::tuple<const wchar_t*, bool, bool> cases[] = {
      {L"table1", false, true}, {L"a.b", false, true},  {L"a.", false, false}, {L"a.", true, true},
      {L"t*", false, false},    {L"t*", true, true},    {L"1a", false, false}, {L"", true, false},
      {L"a-b", true, false},    {L"a_b", true, false},  {L"a b", true, false}, {L"a<", true, false},
      {L"\x01" L"a", true, false},
  };
  for (auto& [name, wildcards, expected] : cases) EXPECT_EQ(IsValidItemName(name, wildcards), expected) << name;
}

TEST(CheckIdentifier, ValidatesAndRepairs) {
  std::wstring text = L"ab_1";
  EXPECT_FALSE(CheckIdentifier(text, 0, false));
  EXPECT_TRUE(CheckIdentifier(text, kIdentifierDotted, false));
  // Repair puts an "x" in place of the unfit character and reports success; the empty string below
  // has nothing to replace and still fails.
  EXPECT_TRUE(CheckIdentifier(text, 0, true));
  EXPECT_EQ(text, L"abx1");
  text = L"9a";
  EXPECT_FALSE(CheckIdentifier(text, 0, false));
  EXPECT_TRUE(CheckIdentifier(text, 0, true));
  EXPECT_EQ(text, L"xa");
  text = L"";
  EXPECT_FALSE(CheckIdentifier(text, 0, true));
}

const wchar_t* const kList[] = {L"alpha", L"Beta", L"ALPHABET", nullptr};

TEST(WordLists, ModesAndNumbers) {
  EXPECT_EQ(FindStringExact(L"BETA", kList, kMatchNoCase), 1);
  EXPECT_EQ(FindStringExact(L"BETA", kList, kMatchCase), -1);
  // Lowered, "ALPHA" equals entry 0; raised, "alphabet" equals entry 2.
  EXPECT_EQ(FindStringExact(L"ALPHA", kList, kMatchLower), 0);
  EXPECT_EQ(FindStringExact(L"alphabet", kList, kMatchUpper), 2);
  EXPECT_EQ(FindStringExact(L"beta", kList, 4), -1);
  EXPECT_EQ(FindStringExact(L"", kList, kMatchNoCase), -1);

  // A length of 5 compares "alpha" alone, so the "X" is ignored and "alp" is too short; with 0,
  // "alp" matches as a prefix.
  EXPECT_EQ(FindStringInList(L"alphaX", kList, kMatchNoCase, 5), 0);
  EXPECT_EQ(FindStringInList(L"alp", kList, kMatchNoCase, 5), -1);
  EXPECT_EQ(FindStringInList(L"alp", kList, kMatchNoCase, 0), 0);

  EXPECT_EQ(FindKeywordIndex(L"alphab", kList, kMatchNoCase), 2);
  // A number is taken as a zero-based index, so 5 lies beyond the three entries.
  EXPECT_EQ(FindKeywordIndex(L"2", kList, kMatchNoCase), 2);
  EXPECT_EQ(FindKeywordIndex(L"5", kList, kMatchNoCase), -1);
  EXPECT_EQ(FindKeywordIndex(L"x", kList, kMatchNoCase), -1);

  const std::vector<CommandWord> words{{CommandWord::kPlain, L"one"}, {CommandWord::kQuoted, L"two"}};
  EXPECT_EQ(FindWordIndex(L"TW", words, kMatchNoCase), 1);
  EXPECT_EQ(FindWordIndex(L"1", words, kMatchNoCase), 1);
  EXPECT_EQ(FindWordIndex(L"2", words, kMatchNoCase), -1);
}

}  // namespace
