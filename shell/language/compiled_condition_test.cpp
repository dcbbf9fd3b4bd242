#include "shell/language/compiled_condition.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/language/command_words.h"
#include "shell/language/macro_markers.h"
#include "shell/values/number_parser.h"

namespace {

using Values = std::map<std::wstring, std::wstring>;

// A condition statement as the loader makes it.
MacroStatement ParseCondition(std::wstring source) {
  EncodeSpecialChars(source);
  MacroStatement statement;
  statement.m_nType = kStatementJumpIfFalse;
  std::wstring message;
  EXPECT_TRUE(ParseCommandLine(statement, source, message)) << message;
  return statement;
}

struct SOutcome {
  int32_t m_nCode = 0;
  bool m_bResult = false;
  bool operator==(const SOutcome&) const = default;
};

// What the executor does without a compiled form: expand, split, evaluate.
SOutcome EvaluateText(const MacroWordList& words, const Values& values) {
  std::wstring text;
  for (const MacroWord& word : words)
    text += word.m_nKind == MacroWord::kVariable ? values.at(word.m_strText) : word.m_strText;
  std::vector<CommandWord> split;
  SplitCommandWords(text, split);
  SOutcome outcome;
  size_t nConsumed = 0;
  outcome.m_nCode = EvaluateConditionList(split, outcome.m_bResult, nConsumed);
  if (outcome.m_nCode != 0) outcome.m_bResult = false;
  return outcome;
}

// The compiled form where it takes the values, the text where it does not;
// used tells which.
SOutcome EvaluateCompiled(const CCompiledCondition& condition, const MacroWordList& words, const Values& values,
                          bool& bUsed) {
  std::vector<std::wstring_view> views;
  for (const std::wstring& name : condition.GetVariables()) views.push_back(values.at(name));
  SOutcome outcome;
  bUsed = condition.Evaluate(views, outcome.m_bResult);
  return bUsed ? outcome : EvaluateText(words, values);
}

// A value the split keeps as one plain word: the compiled form must take it.
bool IsOneWord(std::wstring_view value) {
  if (value.empty()) return false;
  for (wchar_t c : value)
    if (c == kMarkerQuote || IsBlankChar(c)) return false;
  return true;
}

TEST(CompiledCondition, GivesTheTextualResultForEveryValue) {
  const wchar_t* const conditions[] = {
      L"'$#a' != 'xxxxxxxxxx'",
      L"$#a < 10",
      L"$#a == $#b",
      L"$#a <= '$#b'",
      L"'$#a' >= $#b",
      L"'$#a'=='$#b'",
      L"$#a'>'$#b",
      L"$#a == '$#a'",
      L"'x$#a' =SI 'X$#b*'",
      L"'$#a $#b' == 'x 1'",
      L"'$#a$#b' > ''",
      L"$#a =NI a* OR $#b !SR ?",
      L"$#b =nr $#a and $#a !NI x*",
      L"$#a > 1 and $#b < 2 || $#a == $#b && pi == $#a",
      L"$#a < 1e5 OR $#a > -2 AND $#b != 0x10",
      L"$#a >= sin(0) && 'sqrt(4)' == $#b",
      L"$#a < lran OR lran > $#b",
      L"'1 + 1' == $#a",
      L"  $#a    ==   ' $#b '  ",
      L"a`'b == $#a",
      L"$#a == '1 ",  // an unclosed quote runs to the end
  };
  const wchar_t* const values[] = {L"",      L" ",     L"\t",  L"x",   L"X",    L"abc", L"a b",  L" a",
                                   L"\x01",  L"a\x01", L"1",   L"10",  L"9.5",  L"0x10", L"-3",  L"pi",
                                   L"1+1",   L"1 + 1", L"==",  L"OR",  L"a*",   L"?",    L"x-y", L"xxxxxxxxxx",
                                   L"\x02z", L"a'b",   L"lran", L"e"};
  for (const wchar_t* pszCondition : conditions) {
    MacroStatement statement = ParseCondition(pszCondition);
    const MacroWordList& words = statement.m_words;
    const CCompiledCondition* pCondition = statement.m_pCondition.get();
    ASSERT_TRUE(pCondition) << pszCondition;
    for (const wchar_t* pszA : values) {
      for (const wchar_t* pszB : values) {
        Values variables = {{L"#a", pszA}, {L"#b", pszB}};
        // Both ways start from one seed and must draw the same numbers.
        double dSeed = 0, dNextAfterText = 0, dNextAfterCompiled = 0;
        ASSERT_TRUE(ParseNumber(L"setlran(0.25)", dSeed));
        SOutcome text = EvaluateText(words, variables);
        ASSERT_TRUE(ParseNumber(L"lran", dNextAfterText));
        ASSERT_TRUE(ParseNumber(L"setlran(0.25)", dSeed));
        bool bUsed = false;
        SOutcome compiled = EvaluateCompiled(*pCondition, words, variables, bUsed);
        ASSERT_TRUE(ParseNumber(L"lran", dNextAfterCompiled));
        std::wstring context = std::wstring(pszCondition) + L" with #a='" + pszA + L"' #b='" + pszB + L"'";
        ASSERT_EQ(compiled, text) << context;
        ASSERT_EQ(dNextAfterCompiled, dNextAfterText) << context;
        EXPECT_TRUE(bUsed || !IsOneWord(pszA) || !IsOneWord(pszB)) << context;
      }
    }
  }
}

TEST(CompiledCondition, LeavesValueDependentWordsToTheText) {
  const wchar_t* const conditions[] = {
      L"$#a",                    // too few words: code 2 from the text
      L"$#a == 1 OR",            // code 2
      L"$#a =X 1",               // code 12
      L"$#a == 1 XOR 1 == 1",    // code 12
      L"$#a $#b 1",              // the operator is a value
      L"1 == 1 $#b 1 == 1",      // the logical operator is a value
      L"$#a$#b == 1",            // a plain word of two values
      L"x$#a == 1",              // a plain word of text and a value
      L"$#a ==$#b",              // the same with an operator
      L"$(GetValue) == 1",       // an inline command
      L"[item] == 1",            // an item reference
      L"'~item' == 1",
  };
  for (const wchar_t* pszCondition : conditions) {
    EXPECT_FALSE(ParseCondition(pszCondition).m_pCondition) << pszCondition;
  }
}

}  // namespace
