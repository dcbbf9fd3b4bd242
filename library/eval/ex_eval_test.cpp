/*
 * Drives the evaluator with short texts and checks the value or the exact error code, using a
 * small function table of its own and a fake resolver that supplies the named items and records
 * write-backs and reports. The test functions stay simple so that a result reveals how the
 * evaluator called them. Most cases run in a fresh evaluator, while tests of state carried from
 * one expression to the next keep a single one. Items set in the fake resolver last for one test
 * and are changed by write-backs, so the order of steps inside a test matters.
 */
#include "library/eval/ex_eval.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <stdexcept>

#include "library/eval/fake_eval_resolver.h"

namespace {

using EKind = CFakeEvalResolver::EKind;

// Handlers of a test function table; each knows only its own job.
int32_t g_nLastArgCount = -1;
// Set by Nothing on entry; a test must reset it first, or a value from an earlier run could pass
// for the new one.
bool g_bResultWasEmpty = false;

// Hands the argument count back as the value, so an expression can check how its argument list was
// split.
bool Count(CExEval&, int32_t argCount, CNumMatrix*, CNumMatrix& result) {
  g_nLastArgCount = argCount;
  return result.CreateFilled(argCount, 1, 1);
}
// Reads just the first element of each argument, so every argument needs at least one element.
bool Sum(CExEval&, int32_t argCount, CNumMatrix* args, CNumMatrix& result) {
  double sum = 0.0;
  for (int32_t k = 0; k < argCount; ++k) sum += args[k].GetAt(0, 0);
  return result.CreateFilled(sum, 1, 1);
}
// Succeeds without a value. The call itself raises no error; an operator that then meets the empty
// matrix fails with its own code, and if none does, the evaluation is false with code 0.
bool Nothing(CExEval&, int32_t, CNumMatrix*, CNumMatrix& result) {
  g_bResultWasEmpty = !result.IsValid();
  return true;
}
bool Refuse(CExEval&, int32_t, CNumMatrix*, CNumMatrix&) { return false; }
// Doubles the argument whose index the first argument gives, in place.
bool DoubleArg(CExEval&, int32_t argCount, CNumMatrix* args, CNumMatrix& result) {
  // The index counts from 0 and includes the index argument itself, so DoubleArg(0, u) changes its
  // own first argument.
  const int index = static_cast<int>(args[0].GetAt(0, 0));
  if (index < 0 || index >= argCount) return false;
  args[index].Multiply(CNumMatrix(2.0));
  // Without this flag the evaluator neither writes the argument back nor asks whether it is a
  // table.
  args[index].m_bChanged = true;
  return result.CreateFilled(0.0, 1, 1);
}
// The evaluator catches both exceptions at its top level: this one becomes code 1, the other code
// 18.
bool ThrowMemory(CExEval&, int32_t, CNumMatrix*, CNumMatrix&) { throw std::bad_alloc(); }
bool ThrowOther(CExEval&, int32_t, CNumMatrix*, CNumMatrix&) { throw std::runtime_error("x"); }
// Asks for more elements than a matrix may hold.
bool Huge(CExEval&, int32_t, CNumMatrix*, CNumMatrix& result) { return result.Create(1 << 16, 1 << 16); }

// "Sin" borrows Sum as its handler, since the tests need just its name, to be hidden by an item.
// The row with the null name ends the table.
const SBuiltinFunction kTestFunctions[] = {
    {L"Zero", Count, 0, 0},
    {L"Count", Count, 0, kOpenArgs},
    {L"Sum", Sum, 1, 2},
    {L"Nothing", Nothing, 0, 0},
    {L"Refuse", Refuse, 0, 1},
    {L"DoubleArg", DoubleArg, 2, kOpenArgs},
    {L"ThrowMemory", ThrowMemory, 0, 0},
    {L"ThrowOther", ThrowOther, 0, 0},
    {L"Huge", Huge, 0, 0},
    {L"Sin", Sum, 1, 1},
    {nullptr, nullptr, 0, 0},
};

class ExEvalTest : public ::testing::Test {
 protected:
  // Evaluators keep a reference to the map, so it must outlive them; the static local is built
  // once and shared by all tests.
  static const CFunctionNameMap& Functions() {
    static const CFunctionNameMap map(kTestFunctions);
    return map;
  }

  // The value of a 1 x 1 result; the error code as a failure otherwise.
  ::testing::AssertionResult Gives(const std::wstring& text, double expected) {
    CExEval eval(m_resolver, Functions());
    eval.SetExpression(text);
    if (!eval.Evaluate()) return ::testing::AssertionFailure() << "error " << eval.GetError();
    const CNumMatrix* result = eval.GetResult();
    // The comparison is exact, without tolerance, so expected values must be ones that doubles
    // compute without rounding.
    if (!result->IsScalar() || result->GetAt(0, 0) != expected) {
      return ::testing::AssertionFailure()
             << result->GetRows() << " x " << result->GetColumns() << ", first " << result->GetAt(0, 0);
    }
    return ::testing::AssertionSuccess();
  }

  int32_t ErrorOf(const std::wstring& text) {
    CExEval eval(m_resolver, Functions());
    eval.SetExpression(text);
    EXPECT_FALSE(eval.Evaluate()) << "no failure for it";
    EXPECT_EQ(eval.GetResult(), nullptr);
    return eval.GetError();
  }

  CFakeEvalResolver m_resolver;
};

TEST_F(ExEvalTest, GrammarValues) {
  m_resolver.Set(L"t", EKind::kTable, CNumMatrix(5.0));
  // Unary minus is read as part of the operand and binds tighter than "^", so -2^2 is (-2)^2 = 4.
  // Equal levels group to the left: 2^3^2 is 8^2 = 64. The remainder takes the sign of its left
  // side, so -7 % 3 is -1.
  const struct {
    const wchar_t* m_pszText;
    double m_dValue;
  } kCases[] = {
      {L"1 + 2", 3},
      {L"1+2", 3},
      {L" \t 1 \t\t +   2\t", 3},
      {L"-2^2", 4},
      {L"2^3^2", 64},
      {L"--2", 2},
      {L"2 - 3 - 4", -5},
      {L"12 / 3 / 2", 2},
      {L"1 + 2 * 3", 7},
      {L"(1 + 2) * 3", 9},
      {L"2 * 3 ^ 2", 18},
      {L"1 + 2 * 3 - 4", 3},
      {L"1 - 2 ^ 2 * 3 + 1", -10},
      {L"8 / 2 ^ 2 * 3", 6},
      {L"1 < 2 + 3 * 0 && 4 - 1 == 3 || 0", 1},
      {L"7 % 3", 1},
      {L"-7 % 3", -1},
      {L".5 + 1.5e1", 15.5},
      {L"1 ? 2 : 3", 2},
      {L"1?2:3", 2},
      {L"1?(2):3", 2},
      {L"0 ? 1 : (2 ? 3 : 4)", 3},
      {L"0 ? 1 : 2", 2},
      {L"|-3|", 3},
      {L"|2 - 5| + 1", 4},
      {L"!0", 1},
      {L"!5", 0},
      {L"1 == 1", 1},
      {L"1 <> 2", 1},
      {L"1 != 2", 1},
      {L"1 < 2 == 1", 1},
      {L"2 <= 1", 0},
      {L"2 >= 2", 1},
      {L"1 && 0 || 1", 1},
      {L"1 > 2 || 3 < 2", 0},
      {L"t * 2", 10},
      {L"T + t", 10},
      {L"2 ?^ 0", 1},
      {L"1 ?+ 2", 3},
  };
  for (const auto& c : kCases)
    EXPECT_TRUE(Gives(c.m_pszText, c.m_dValue)) << "for " << testing::PrintToString(std::wstring(c.m_pszText));
}

TEST_F(ExEvalTest, GrammarErrors) {
  // In "1?-2:3" the "?" marks the minus as element-wise: 1 - 2 is computed and ":3" is left over,
  // code 17. An else part cannot hold a bare conditional, so a second "?" is left over too. Blank
  // text gives 34, not 16, because an expression was set, if an empty one.
  const struct {
    const wchar_t* m_pszText;
    int32_t m_nCode;
  } kCases[] = {
      {L"1 2", 17},      {L"", 34},         {L"  \t ", 34},     {L"1 +", 34},
      {L"1+*2", 300},    {L"1 = 1", 17},    {L"1?-2:3", 17},    {L"0 ? 1 : 2 ? 3 : 4", 17},
      {L"1 ? 2 3", 161}, {L"1 ?", 17},      {L"|-3", 27},       {L"(1 + 2", 28},
      {L"#", 300},       {L"1 / 0", 22},    {L"7 % 0", 23},     {L"1 ?&& 1", 354},
      {L"1 ?|| 1", 355}, {L"-Nothing", 25}, {L"!Nothing", 353}, {L"1 + Nothing", 19},
      {L"unknown", 32},  {L"my_tab", 32},   {L"1 2 3", 17},     {L"(1))", 17},
      {L"1 != ", 34},    {L"!=1", 300},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(ErrorOf(c.m_pszText), c.m_nCode) << testing::PrintToString(std::wstring(c.m_pszText));
}

TEST_F(ExEvalTest, EvaluationStates) {
  CExEval eval(m_resolver, Functions());
  // No text was ever set, which has a code of its own, different from that of an empty text.
  EXPECT_FALSE(eval.Evaluate());
  EXPECT_EQ(eval.GetError(), 16);

  // A function that computes nothing gives an empty value: false, code 0.
  eval.SetExpression(L"Nothing");
  // False together with code 0 is a legal outcome, so a caller cannot rely on GetError() alone to
  // detect a missing result.
  EXPECT_FALSE(eval.Evaluate());
  EXPECT_EQ(eval.GetError(), 0);

  // The same evaluator takes one expression after another.
  eval.SetExpression(L"1 +");
  EXPECT_FALSE(eval.Evaluate());
  EXPECT_EQ(eval.GetError(), 34);
  eval.SetExpression(L"4 * 2");
  ASSERT_TRUE(eval.Evaluate());
  EXPECT_EQ(eval.GetError(), 0);
  EXPECT_EQ(eval.GetResult()->GetAt(0, 0), 8.0);

  // An embedded null character is text left over, not the end.
  eval.SetExpression(
      std::wstring(L"1\0"
                   L"2",
                   3));
  // The string holds three characters. The parser stops at the null after "1", which is not the
  // end of the stored text.
  EXPECT_FALSE(eval.Evaluate());
  EXPECT_EQ(eval.GetError(), 17);
}

TEST_F(ExEvalTest, NestingIsBoundedInsteadOfOverflowingTheStack) {
  // Each bracket or sign counts as one operand level, so 100 of them plus the number reach depth
  // 101, still within the limit. The sign count is even, which leaves 1 positive.
  const int kDeep = 100;
  EXPECT_TRUE(Gives(std::wstring(kDeep, L'(') + L"1" + std::wstring(kDeep, L')'), 1));
  EXPECT_TRUE(Gives(std::wstring(kDeep, L'-') + L"1", 1));
  EXPECT_EQ(ErrorOf(std::wstring(100000, L'(') + L"1" + std::wstring(100000, L')')), 211);
  // A prefix operator calls the operand parser directly rather than through the bracket path, so
  // the limit must hold on this route as well.
  EXPECT_EQ(ErrorOf(std::wstring(100000, L'!') + L"1"), 211);
}

TEST_F(ExEvalTest, LongExpressionsKeepTheirValue) {
  const int kTerms = 200000;
  std::wstring sum = L"1";
  std::wstring nested = L"2";
  // Odd k adds 1.5, 100000 times, and even k takes off 0.5, 99999 times: 1 + 150000 - 49999.5 =
  // 100001.5, exact in halves. Each bracket in the product closes before the next opens, so depth
  // stays at 2 however long the text grows.
  for (int k = 1; k < kTerms; ++k) {
    sum += k % 2 ? L" + 1.5" : L"-0.5";
    nested += L"*(1)";
  }
  EXPECT_TRUE(Gives(sum, 1 + (kTerms / 2) * 1.5 - (kTerms / 2 - 1) * 0.5));
  EXPECT_TRUE(Gives(nested, 2));
}

TEST_F(ExEvalTest, ElementWiseMarkerOverVectors) {
  m_resolver.Set(L"a", EKind::kTemporary, MakeVector({1, 2}));
  m_resolver.Set(L"b", EKind::kPort, MakeVector({3, 4}));
  CExEval eval(m_resolver, Functions());
  // With a = (1, 2) and b = (3, 4), the marked product is (3, 8) and the plain one 1*3 + 2*4 = 11.
  // As a condition, (3, 8) holds because some element is not zero.
  const struct {
    const wchar_t* m_pszText;
    CNumMatrix m_Expected;
  } kCases[] = {
      {L"a ?* b", MakeVector({3, 8})},  {L"a * b", CNumMatrix(11.0)},         {L"2 ?/ a", MakeVector({2, 1})},
      {L"2 ?^ b", MakeVector({8, 16})}, {L"a ?* b ? 1 : 2", CNumMatrix(1.0)}, {L"(a + b) ?^ 2", MakeVector({16, 36})},
  };
  for (const auto& c : kCases) {
    eval.SetExpression(c.m_pszText);
    ASSERT_TRUE(eval.Evaluate()) << eval.GetError();
    const CNumMatrix* result = eval.GetResult();
    // Must stop the test on a mismatch, since the loop indexes the expected matrix by the result's
    // rows.
    ASSERT_TRUE(result->IsSameSize(c.m_Expected));
    for (int k = 0; k < result->GetRows(); ++k) EXPECT_EQ(result->GetAt(k, 0), c.m_Expected.GetAt(k, 0));
  }
}

TEST_F(ExEvalTest, NamesResolveAsItemsBeforeFunctions) {
  m_resolver.Set(L"T#0", EKind::kTable, CNumMatrix(2.0));
  m_resolver.Set(L"a.b", EKind::kTemporary, CNumMatrix(3.0));
  m_resolver.Set(L"Sum", EKind::kTable, CNumMatrix());  // its load fails
  // "#" and "." belong to item names but not to function names, so both texts are looked up whole.
  EXPECT_TRUE(Gives(L"T#0 + a.b", 5));
  EXPECT_TRUE(Gives(L"Sum(1, 2)", 3));

  // The underscore ends a name: only "my" is looked up.
  EXPECT_EQ(ErrorOf(L"my_tab"), 32);
  EXPECT_EQ(m_resolver.m_strLastLookup, L"my");

  // An item named like a function shadows it whenever its cells load.
  m_resolver.Set(L"sin", EKind::kTable, CNumMatrix(7.0));
  EXPECT_TRUE(Gives(L"SIN", 7));
  // The item is taken as a complete operand, and "(1)" remains as left-over text instead of
  // becoming an argument list.
  EXPECT_EQ(ErrorOf(L"Sin(1)"), 17);
}

TEST_F(ExEvalTest, CallingConvention) {
  EXPECT_TRUE(Gives(L"Zero", 0));
  EXPECT_TRUE(Gives(L"zero()", 0));
  EXPECT_TRUE(Gives(L"ZERO ( )", 0));
  EXPECT_EQ(ErrorOf(L"Zero(1)"), 3);
  EXPECT_TRUE(Gives(L"Count", 0));
  EXPECT_TRUE(Gives(L"Count()", 0));
  EXPECT_TRUE(Gives(L"Count( 1 , 2 ? 3 : 4 , (5) )", 3));
  EXPECT_EQ(ErrorOf(L"Sum"), 2);
  EXPECT_EQ(ErrorOf(L"Sum()"), 2);
  EXPECT_EQ(ErrorOf(L"Sum(1, 2, 3)"), 3);
  EXPECT_EQ(ErrorOf(L"Sum(1;2)"), 213);
  // Inside an argument list the missing bracket is reported as a missing comma, 213, not as the 28
  // of a plain bracket.
  EXPECT_EQ(ErrorOf(L"Sum(1, 2"), 213);
  EXPECT_EQ(ErrorOf(L"Sum(1,"), 34);
  EXPECT_EQ(ErrorOf(L"Refuse"), 33);
  EXPECT_EQ(ErrorOf(L"Sum(1 +)"), 300);  // the argument's own code wins
  EXPECT_EQ(ErrorOf(L"ThrowMemory"), 1);
  EXPECT_EQ(ErrorOf(L"ThrowOther"), 18);
  // A matrix that cannot be allocated is a memory failure, not a refusal,
  // whichever level sees it fail.
  EXPECT_EQ(ErrorOf(L"Huge"), 1);
  EXPECT_EQ(ErrorOf(L"1 + Huge"), 1);
  // The count of failed allocations is read afresh when each evaluation begins, so the failures
  // above do not turn this refusal into code 1.
  EXPECT_EQ(ErrorOf(L"Refuse"), 33);

  // An open maximum takes 64 arguments; the comma after the 64th fails.
  std::wstring args = L"1";
  for (int k = 1; k < kMaxCallArgs; ++k) args += L",1";
  EXPECT_TRUE(Gives(L"Count(" + args + L")", kMaxCallArgs));
  EXPECT_EQ(ErrorOf(L"Count(" + args + L",1)"), 3);
}

// 1 + 2 + F must never give 3 + an earlier value of the temporary: the
// receiving matrix is empty when the function starts.
TEST_F(ExEvalTest, FunctionStartsWithAnEmptyResult) {
  g_bResultWasEmpty = false;
  // The right-hand matrix is reused along the chain and still holds 2 when Nothing is called;
  // unless emptied, it would give 3 + 2 = 5. Code 19 is the plus refusing an empty operand.
  EXPECT_EQ(ErrorOf(L"1 + 2 + Nothing"), 19);
  EXPECT_TRUE(g_bResultWasEmpty);
  EXPECT_EQ(ErrorOf(L"1 + 2 + Refuse"), 33);
  EXPECT_EQ(ErrorOf(L"2 * Sum(3) + Nothing()"), 19);
}

TEST_F(ExEvalTest, ChangedArgumentsAreWrittenBack) {
  m_resolver.Set(L"t", EKind::kTable, MakeVector({1, 2}));
  m_resolver.Set(L"u", EKind::kTable, CNumMatrix(5.0));
  m_resolver.Set(L"tmp", EKind::kTemporary, CNumMatrix(5.0));

  EXPECT_TRUE(Gives(L"DoubleArg(1, t)", 0));
  EXPECT_EQ(m_resolver.Get(L"t").GetAt(1, 0), 4.0);
  EXPECT_TRUE(Gives(L"DoubleArg(1, (u))", 0));  // brackets keep the table
  EXPECT_EQ(m_resolver.Get(L"u").GetAt(0, 0), 10.0);
  EXPECT_EQ(m_resolver.m_nWriteBacks, 2);

  // Anything but a plain table name fails with the code of its position.
  const struct {
    const wchar_t* m_pszText;
    // Positions 0 to 7 give 36 plus the position, so index 1 gives 37 and index 7 gives 43; from
    // index 8 on the code is 44. An operator, a conditional or bars drop the table's node even if
    // the value is unchanged, and a temporary has none.
    int32_t m_nCode;
  } kCases[] = {
      {L"DoubleArg(0, u)", 36},
      {L"DoubleArg(1, u + 0)", 37},
      {L"DoubleArg(1, tmp)", 37},
      {L"DoubleArg(1, 1 ? u : u)", 37},
      {L"DoubleArg(1, |u|)", 37},
      {L"DoubleArg(7, 0,0,0,0,0,0, 5)", 43},
      {L"DoubleArg(8, 0,0,0,0,0,0,0, 5)", 44},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(ErrorOf(c.m_pszText), c.m_nCode) << testing::PrintToString(std::wstring(c.m_pszText));
  // The value and the counter stand where they were, so the failed calls wrote nothing back.
  EXPECT_EQ(m_resolver.Get(L"u").GetAt(0, 0), 10.0);
  EXPECT_EQ(m_resolver.m_nWriteBacks, 2);

  // A refused write-back fails with the resolver's code.
  m_resolver.m_nWriteBackCode = 1;
  EXPECT_EQ(ErrorOf(L"DoubleArg(1, u)"), 1);
}

TEST_F(ExEvalTest, ShellDeathIsReported) {
  CExEval eval(m_resolver, Functions());
  eval.SetExpression(L" 1 +  2 ");
  // The pointer is only printed, never followed, so null will do here.
  eval.OnShellDeath(nullptr);
  ASSERT_EQ(m_resolver.m_reports.size(), 1u);
  const std::wstring& text = m_resolver.m_reports[0];
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. The printed pointers are left out of the checks because their text differs between runs
  // and platforms.
  EXPECT_EQ(text.rfind(L"Internal error in CExEval ", 0), 0u);
  EXPECT_NE(text.find(L"(current expression \"1 + 2\"): shell "), std::wstring::npos);
  EXPECT_NE(text.find(L" is reporting its premature death (my shell is "), std::wstring::npos);
}

}  // namespace
