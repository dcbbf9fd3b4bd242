/*
 * Tests abbreviated, exact, marked and numbered look-ups on small lists. Expected values are
 * positions in the list as written, not in the sorted order: in kOnOff "Off" is 0 and "On" is 1,
 * though "On" sorts first.
 */
#include "shell/core/keyword_table.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const wchar_t* const kOnOff[] = {L"Off", L"On", nullptr};
const wchar_t* const kEqualLengths[] = {L"ax", L"b", L"ay", L"e", nullptr};
const wchar_t* const kWithStar[] = {L"*", L"all", nullptr};

TEST(KeywordTable, AbbreviationsPreferTheShortestWord) {
  KeywordTable table(kOnOff);
  // "o" fits both words and gives the shorter, "On". "2" is refused because it equals the word
  // count, and "offx" because it is neither the start of a word nor an integer.
  const std::tuple<const wchar_t*, bool, int32_t> cases[] = {
      {L"o", false, 1},  {L"of", false, 0}, {L"OFF", false, 0}, {L"x", false, -1},
      {L"offx", false, -1}, {L"offx", true, -1}, {L"1", true, 1},  {L"2", true, -1},
      {L"1", false, -1}, {L"", true, -1},     {L"-1", true, -1},
  };
  for (auto& [word, number, expected] : cases) EXPECT_EQ(table.Lookup(word, number), expected) << word << number;
  EXPECT_EQ(table.GetCount(), 2);
}

// "b" swaps with "ax" first, then "e" swaps with "ax", which leaves "ax" behind "ay"; so "a" finds
// "ay", position 2.
TEST(KeywordTable, EqualLengthsFollowTheExchangeSort) {
  KeywordTable table(kEqualLengths);  // entries end up b, e, ay, ax
  EXPECT_EQ(table.Lookup(L"a", false), 2);
  EXPECT_EQ(table.Lookup(L"ax", false), 0);
  EXPECT_EQ(table.FindExact(L"AX"), 0);
  EXPECT_EQ(table.FindExact(L"e"), 3);
}

TEST(KeywordTable, ExactLookup) {
  KeywordTable table(kOnOff);
  EXPECT_EQ(table.FindExact(L"on"), 1);
  EXPECT_EQ(table.FindExact(L"o"), -1);
  EXPECT_EQ(table.FindExact(L"offf"), -1);
  EXPECT_EQ(table.FindExact(L""), -1);
  // No terminator follows "on" here: the look-up must go by the view's length.
  std::wstring_view text = L"onward";
  EXPECT_EQ(table.FindExact(text.substr(0, 2)), 1);
}

TEST(KeywordTable, StarNeverMatches) {
  KeywordTable table(kWithStar);
  EXPECT_EQ(table.Lookup(L"*", false), -1);
  EXPECT_EQ(table.FindExact(L"*"), -1);
  EXPECT_EQ(table.Lookup(L"a", false), 1);
}

TEST(KeywordTable, MarkedWords) {
  KeywordTable table(kOnOff);
  EXPECT_EQ(table.LookupMarked(L"!of", false), 0);
  EXPECT_EQ(table.LookupMarked(L"!1", true), -1);
  EXPECT_EQ(table.LookupMarked(L"of", true), -1);
  EXPECT_EQ(table.LookupMarked(L"1", true), 1);
  EXPECT_EQ(table.LookupMarked(L"1", false), -1);
}

TEST(KeywordTable, UnusableListsGiveAnEmptyTable) {
  const wchar_t* const empty[] = {nullptr};
  // 128 characters reach the limit, and one such word empties the whole table, so "a" fails as
  // well.
  const std::wstring longWord(128, L'w');
  const wchar_t* const tooLong[] = {L"a", longWord.c_str(), nullptr};
  const wchar_t* const onlyEmpty[] = {L"", nullptr};
  for (auto list : {empty, tooLong, onlyEmpty}) {
    KeywordTable table(list);
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_EQ(table.Lookup(L"a", true), -1);
    EXPECT_EQ(table.Lookup(L"0", true), -1);
    EXPECT_EQ(table.FindExact(L"a"), -1);
  }
}

}  // namespace
