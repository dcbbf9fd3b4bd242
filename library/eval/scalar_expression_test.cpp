/*
 * Holds the compiled scalar expressions against CExEval, which serves as the reference for both
 * values and return codes. One test builds texts from operator forms and number spellings and
 * compares the two routes bit for bit. Others cover slot values, very long and very deep texts,
 * and texts the compiler must refuse because a number written in place of a slot could change how
 * they read. The last one checks ReadOperandText, which decides whether an operand's text is a
 * single number.
 */
#include "library/eval/scalar_expression.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "library/eval/ex_eval.h"
#include "library/eval/expression_syntax.h"
#include "library/eval/fake_eval_resolver.h"

namespace {

// Slot characters lie in the private use range and would be unreadable in a failure message.
std::wstring Printable(std::wstring text) {
  for (wchar_t& c : text)
    if (CScalarExpression::IsSlotChar(c)) c = L'S';
  return text;
}

// What CExEval makes of the text: 0 with the value, or the code.
int32_t Evaluated(const std::wstring& text, double& value) {
  CFakeEvalResolver resolver;
  CExEval eval(resolver);
  eval.SetExpression(text);
  if (!eval.Evaluate()) return eval.GetError();
  value = eval.GetResult()->GetAt(0, 0);
  return 0;
}

// Comparing bytes tells 0 from -0, which == would not. Two NaNs pass whatever their bits, since
// only being NaN matters.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

// Every operator and unary form over numbers that meet its special cases
// (zero divisors, the exponents 0, -1 and 2, infinities, the marker).
TEST(ScalarExpression, ComputesWhatTheEvaluatorComputes) {
  const wchar_t* const kNumbers[] = {L"0", L"-0", L"2", L"-2", L"0.5", L"-1", L"1e999", L"-1e999", L"3.7"};
  const wchar_t* const kForms[] = {
      L"x + y",  L"x - y",  L"x * y",  L"x / y",  L"x % y",  L"x ^ y",  L"x ?* y", L"x ?/ y", L"x ?^ y",
      L"x ?% y", L"x && y", L"x || y", L"x ?&& y", L"x ?|| y", L"x == y", L"x != y", L"x <> y", L"x < y",
      L"x <= y", L"x > y",  L"x >= y", L"-x - y", L"!x + !y", L"|x| * |y|", L"x ? y : 3", L"(x) ^ (y)",
  };
  for (const wchar_t* form : kForms)
    for (const wchar_t* x : kNumbers)
      for (const wchar_t* y : kNumbers) {
        std::wstring text;
        // The number's text is pasted in as it stands, so "x - y" with 2 and -2 becomes "2 - -2"
        // and "-x - y" may begin with two signs. This exercises the unary minus along with the
        // operator.
        for (const wchar_t* c = form; *c; ++c) text += *c == L'x' ? x : *c == L'y' ? y : std::wstring(1, *c);
        CScalarExpression expression;
        ASSERT_TRUE(expression.Compile(text)) << testing::PrintToString(text);
        double want = 0.0, got = 0.0;
        const int32_t wantCode = Evaluated(text, want);
        EXPECT_EQ(expression.Evaluate({}, got), wantCode) << testing::PrintToString(text);
        // After a failure neither side has written a value, so there is nothing to compare.
        if (wantCode == 0) {
          EXPECT_TRUE(SameBits(got, want)) << testing::PrintToString(text) << ": " << got << " / " << want;
        }
      }
}

TEST(ScalarExpression, SlotsTakeTheirValues) {
  const std::wstring text = std::wstring(1, CScalarExpression::SlotChar(2)) + L" - " + CScalarExpression::SlotChar(0);
  CScalarExpression expression;
  ASSERT_TRUE(expression.Compile(text));
  EXPECT_EQ(expression.GetSlotCount(), 3);
  // The 99 belongs to slot 1, which the text does not use; the result must be 4 - 1.5 = 2.5.
  const double operands[] = {1.5, 99.0, 4.0};
  double value = 0.0;
  EXPECT_EQ(expression.Evaluate(operands, value), 0);
  EXPECT_EQ(value, 2.5);
}

// A long sum compiles to one step per character and keeps its value.
TEST(ScalarExpression, LongExpressionsCompile) {
  // Gives 200000 numbers and 199999 additions, as many steps as characters. The sum groups from
  // the left, so no more than two values ever wait and the stack limit is not met.
  const int kTerms = 200000;
  std::wstring text = L"1";
  for (int k = 1; k < kTerms; ++k) text += L"+1";
  CScalarExpression expression;
  ASSERT_TRUE(expression.Compile(text));
  double value = 0.0;
  EXPECT_EQ(expression.Evaluate({}, value), 0);
  // Exact comparison holds because every partial sum is a whole number that a double represents.
  EXPECT_EQ(value, kTerms);
  // The depth limit has to stop this before the recursion uses up the thread's stack. The object
  // had compiled before, so this also covers reuse.
  EXPECT_FALSE(expression.Compile(std::wstring(100000, L'(') + L"1" + std::wstring(100000, L')')));
}

// Whatever CExEval would read otherwise, or could read differently once a
// number stands for a slot, stays with CExEval.
TEST(ScalarExpression, RefusesWhatIsNotAScalarExpression) {
  const std::wstring S(1, CScalarExpression::SlotChar(0));
  // With 3 in the slot, "1" and a slot would read as 13, a slot and ".5" as 3.5, and a slot and
  // "e2" as 300. A compiled slot could not follow such readings, so these texts are refused.
  const std::wstring kTexts[] = {
      L"",           L"a + 1",      L"sin(1)",     L"1 2",         L"(1",         L"1 +",
      L"1 ? 2",      L"|1",         L"1 )",        L"+1",          L"1 ?+",       S + L"?" + S + L":1",
      S + S,         L"1" + S,      S + L".5",     S + L"e2",      L"." + S,      S + L" 1",
      L"1e" + S,     S + L"#",      L"1 ?" + S,    std::wstring(300, L'(') + L"1" + std::wstring(300, L')'),
  };
  for (const std::wstring& text : kTexts) {
    CScalarExpression expression;
    EXPECT_FALSE(expression.Compile(text)) << testing::PrintToString(Printable(text));
    double value = 0.0;
    // A refused expression must report a code, not return 0 with a value nobody computed.
    EXPECT_NE(expression.Evaluate({}, value), 0);
  }
}

TEST(ScalarExpression, OperandTextsReadAsOneNumber) {
  const struct {
    const wchar_t* text;
    bool bNumber;
    double value;
  } kCases[] = {
      {L"12", true, 12},     {L"-2.5", true, -2.5}, {L".5", true, 0.5},   {L"5.", true, 5},
      {L"1e3", true, 1000},  {L"-0", true, 0},      {L"", false, 0},      {L"-", false, 0},
      {L"+1", false, 0},     {L"--1", false, 0},    {L" 1", false, 0},    {L"1 ", false, 0},
      {L"1e", false, 0},     {L".", false, 0},      {L"-.", false, 0},    {L"0x1", false, 0},
      {L"inf", false, 0},    {L"1,5", false, 0},
  };
  for (const auto& c : kCases) {
    // A value that no case expects, so an accepted text that leaves the output unwritten is
    // noticed.
    double value = -99.0;
    EXPECT_EQ(ReadOperandText(c.text, value), c.bNumber) << testing::PrintToString(std::wstring(c.text));
    if (c.bNumber) {
      // Bitwise, so "-0" must read as +0, the same as the evaluator's 0.0 - 0.
      EXPECT_TRUE(SameBits(value, c.value)) << testing::PrintToString(std::wstring(c.text));
    }
  }
}

}  // namespace
