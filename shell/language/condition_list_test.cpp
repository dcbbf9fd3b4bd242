/*
 * Checks the evaluation of condition lists on words built directly, without the macro parser. A
 * small helper splits lines at blanks; the cases then cover results, return codes and operands
 * that contain blanks themselves.
 */
#include "shell/language/condition_list.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Every word comes out plain, and an operand cannot contain a blank; such words have to be built
// by hand.
std::vector<CommandWord> Words(const std::wstring& line) {
  std::vector<CommandWord> words;
  std::wistringstream in(line);
  std::wstring word;
  while (in >> word) words.push_back({CommandWord::kPlain, word});
  return words;
}

// The mixed case shows the missing precedence: (1 == 1 OR 1 == 2) is true, and AND 1 == 3 makes it
// false. Were AND to bind tighter, the result would be true.
TEST(ConditionList, ComparesAndCombinesLeftToRight) {
  struct {
    const wchar_t* pszWords;
    bool bResult;
  } cases[] = {
      {L"10 < 9.5", false},        {L"abc < abd", true},     {L"10 < abc", true},
      {L"2 == 2.0", true},         {L"ABC == abc", true},    {L"3 >= 4", false},
      {L"5 != 5", false},          {L"5 > x4", false},       {L"0x10 == 16", true},
      {L"1 == 1 OR 1 == 2 AND 1 == 3", false},               {L"1 == 2 and 1 == 3 || 2 == 2", true},
      {L"a =SI A*", true},         {L"a =sr A*", false},     {L"a !SR A*", true},
      {L"x-y =NI *", false},       {L"x-y !NI *", true},     {L"abc =NR a?c", true},
      {L"abc =NI a*", true},       {L"1 == 1 && 1 =SI ?", true},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected value, so a result that is never written fails the
    // test.
    bool bResult = !c.bResult;
    size_t nConsumed = 0;
    auto words = Words(c.pszWords);
    ASSERT_EQ(EvaluateConditionList(words, bResult, nConsumed), 0) << c.pszWords;
    EXPECT_EQ(bResult, c.bResult) << c.pszWords;
    EXPECT_EQ(nConsumed, words.size());
  }
}

TEST(ConditionList, RefusesIllFormedLists) {
  struct {
    const wchar_t* pszWords;
    int32_t nCode;
  } cases[] = {
      {L"", 2}, {L"1 ==", 2}, {L"1 == 1 OR", 2}, {L"1 == 1 OR 2", 2},
      {L"1 == 1 XOR 2 == 2", 12}, {L"1 =X 1", 12}, {L"1 == 1 OR 2 ~ 2", 12},
  };
  // Code 2 is decided by the word count alone. The last case has a valid count of seven and fails
  // only at the operator of its second comparison.
  for (const auto& c : cases) {
    bool bResult = false;
    size_t nConsumed = 0;
    EXPECT_EQ(EvaluateConditionList(Words(c.pszWords), bResult, nConsumed), c.nCode) << c.pszWords;
  }
}

TEST(ConditionList, QuotedWordsCompareAsText) {
  std::vector<CommandWord> words = {{CommandWord::kQuoted, L"a b"}, {CommandWord::kPlain, L"=="}, {CommandWord::kQuoted, L"A B"}};
  bool bResult = false;
  size_t nConsumed = 0;
  ASSERT_EQ(EvaluateConditionList(words, bResult, nConsumed), 0);
  EXPECT_TRUE(bResult);
}

}  // namespace
