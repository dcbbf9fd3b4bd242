/*
 * Checks the real function table from two sides. Some tests read its rows directly and through the
 * name map, comparing whole sets of names so that a changed bound shows up by name. The others
 * send text through an evaluator over a fake resolver and compare error codes: the evaluator
 * enforces the number of arguments before a handler runs, while the size of a requested matrix is
 * judged only once a handler has the values.
 */
#include "library/eval/builtin_function.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "library/eval/ex_eval.h"
#include "library/eval/fake_eval_resolver.h"
#include "library/eval/function_name_map.h"

namespace {

// Walks the rows up to the null name that ends the table. Returning a set makes the comparisons
// independent of row order. The parameter is a plain function pointer, so only lambdas without
// captures can be passed.
std::set<std::wstring> NamesWhere(bool (*test)(const SBuiltinFunction&)) {
  std::set<std::wstring> names;
  for (const SBuiltinFunction* row = BuiltinFunctionTable; row->m_pszName; ++row) {
    if (test(*row)) names.insert(row->m_pszName);
  }
  return names;
}

// The name must be in the table: Find gives null for an unknown one, and the result is
// dereferenced at once.
const SBuiltinFunction& Row(const wchar_t* name) { return *FunctionNameMap().Find(name); }

TEST(BuiltinFunctionTableTest, EveryNameFindsItsOwnRowInAnyCase) {
  EXPECT_EQ(FunctionNameMap().GetCount(), kBuiltinFunctionCount);
  EXPECT_EQ(BuiltinFunctionTable[kBuiltinFunctionCount].m_pszName, nullptr);
  // Comparing row addresses rather than names shows that no two rows differ in case alone, since
  // the map could return just one of them for that spelling.
  for (const SBuiltinFunction* row = BuiltinFunctionTable; row->m_pszName; ++row) {
    std::wstring lower = row->m_pszName, upper = row->m_pszName;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
    EXPECT_EQ(FunctionNameMap().Find(lower), row) << lower;
    EXPECT_EQ(FunctionNameMap().Find(upper), row) << upper;
    // kOpenArgs is -1 and so lies below every valid minimum; it needs its own branch beside the
    // ordinary order of the bounds.
    EXPECT_TRUE(row->m_nMinArgs >= 0 && (row->m_nMaxArgs == kOpenArgs || row->m_nMaxArgs >= row->m_nMinArgs)) << lower;
    EXPECT_LE(row->m_nMaxArgs, kMaxCallArgs) << lower;
  }
  // "Pi" is a row, so this proves that a name is matched as a whole and not by its beginning.
  EXPECT_EQ(FunctionNameMap().Find(L"Pis"), nullptr);
  EXPECT_EQ(FunctionNameMap().Find(L""), nullptr);
}

TEST(BuiltinFunctionTableTest, ArgumentBounds) {
  EXPECT_EQ(NamesWhere([](const SBuiltinFunction& row) { return row.m_nMaxArgs == 0; }),
            (std::set<std::wstring>{L"Pi", L"E"}));
  // These names may also stand without brackets, and their handlers then receive a null argument
  // array.
  EXPECT_EQ(NamesWhere([](const SBuiltinFunction& row) { return row.m_nMinArgs == 0; }),
            (std::set<std::wstring>{L"Pi", L"E", L"Rand", L"GRand", L"QRTK1", L"QRTK2", L"QRTK3", L"PGTEST"}));
  EXPECT_EQ(NamesWhere([](const SBuiltinFunction& row) { return row.m_nMaxArgs == kOpenArgs; }),
            (std::set<std::wstring>{L"Min",   L"Max",    L"Avr",      L"Avg",     L"VV",    L"VVCat",   L"VMCol",
                                    L"VMRow", L"Interp", L"LPC",      L"IIR1",    L"FIR1",  L"ASeg1",   L"Smooth",
                                    L"YDiff", L"YInt",   L"ModClust", L"HAClust", L"SVD",   L"SPPEAKS", L"FORMANTS",
                                    L"F0AC",  L"QRTK1",  L"QRTK2",    L"QRTK3",   L"PGTEST"}));
  const struct {
    const wchar_t* m_pszName;
    int32_t m_nMin, m_nMax;
  } kLargest[] = {{L"EM", 10, 10}, {L"Density", 7, 9}, {L"WSum", 4, 7}};
  for (const auto& c : kLargest) {
    EXPECT_EQ(Row(c.m_pszName).m_nMinArgs, c.m_nMin);
    EXPECT_EQ(Row(c.m_pszName).m_nMaxArgs, c.m_nMax);
  }
}

// Aliases are one function: whatever handler a family installs, both
// names reach it with the same bounds.
TEST(BuiltinFunctionTableTest, AliasesShareTheirRow) {
  const std::pair<const wchar_t*, const wchar_t*> kAliases[] = {
      {L"Cols", L"NCol"},  {L"Rows", L"NRow"}, {L"Avr", L"Avg"},   {L"StdDev", L"Dev"},
      {L"Log2Lin", L"dB"}, {L"SinX", L"SinC"},
  };
  for (const auto& [name, alias] : kAliases) {
    EXPECT_EQ(Row(name).m_pfnHandler, Row(alias).m_pfnHandler) << name;
    EXPECT_EQ(Row(name).m_nMinArgs, Row(alias).m_nMinArgs) << name;
    EXPECT_EQ(Row(name).m_nMaxArgs, Row(alias).m_nMaxArgs) << name;
  }
}

// The real table through the evaluator: the bounds are checked before a
// handler runs.
TEST(BuiltinFunctionTableTest, BoundsThroughTheEvaluator) {
  // One "1" and 63 times ",1" make exactly 64 arguments. The case below that appends one more ",1"
  // fails at that comma, before a 65th argument is read.
  std::wstring args64 = L"1";
  for (int k = 1; k < kMaxCallArgs; ++k) args64 += L",1";
  const struct {
    std::wstring m_strText;
    int32_t m_nCode;
  } kCases[] = {
      {L"Pi(1)", 3},
      {L"Sin", 2},
      {L"Sin(1,2)", 3},
      {L"Max(1;2)", 213},
      {L"Min(" + args64 + L",1)", 3},
      {L"EM(1,2,3,4,5,6,7,8,9)", 2},
      {L"NoSuchFunction(1)", 32},
  };
  CFakeEvalResolver resolver;
  CExEval eval(resolver);
  for (const auto& c : kCases) {
    eval.SetExpression(c.m_strText);
    EXPECT_FALSE(eval.Evaluate());
    EXPECT_EQ(eval.GetError(), c.m_nCode) << testing::PrintToString(c.m_strText);
  }
}

// A count beyond a matrix's 32-bit counts fails the call, as any refused
// count does, instead of being held to the largest count; a count within
// them but too large to hold fails with the memory code. Neither allocates.
TEST(BuiltinFunctionTableTest, CountsBeyondAMatrixFail) {
  CFakeEvalResolver resolver;
  resolver.Set(L"v", CFakeEvalResolver::EKind::kTable, MakeVector({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // Far above 2147483647, the largest 32-bit count, yet an ordinary number to the parser, so the
  // refusal comes from the function.
  const std::wstring kBeyond = L"62222222222225";
  const struct {
    std::wstring m_strText;
    // Code 33 also shows that no matrix allocation failed on the way, because the evaluator would
    // then have reported 1 instead. The border lies between Fill(2147483648), which gives 33, and
    // Fill(2147483647), which gives 1. In Init(65536, 32768) each count fits, but the product is
    // 2^31 elements, hence 1.
    int32_t m_nCode;
  } kCases[] = {
      {L"LPC(Sin(Fill(" + kBeyond + L",0,0.2)),4,0,1)", 33},
      {L"Fill(" + kBeyond + L")", 33},
      {L"Fill(2147483648)", 33},
      {L"Init(" + kBeyond + L")", 33},
      {L"Init(2, " + kBeyond + L")", 33},
      {L"VVGet(v, 0, 0, " + kBeyond + L")", 33},
      {L"VVSet(v, 1, 0, 0, " + kBeyond + L")", 33},
      {L"VSubN(v, 0, " + kBeyond + L")", 33},
      {L"Interp(v, " + kBeyond + L")", 33},
      {L"Smooth(v, 0, 1, " + kBeyond + L")", 33},
      {L"FIR1(0.1, 0.2, " + kBeyond + L")", 33},
      {L"Rand(1, " + kBeyond + L")", 33},
      {L"GRand(0, 1, 1, 2, " + kBeyond + L")", 33},
      {L"Sample(" + kBeyond + L", 2)", 33},
      {L"FFT(v, " + kBeyond + L")", 33},
      {L"DCT(v, " + kBeyond + L", 1)", 33},
      {L"LPC(v, 2, 0, 0, " + kBeyond + L")", 33},
      {L"WHanning(" + kBeyond + L")", 33},
      {L"CorrFun(v, " + kBeyond + L")", 33},
      {L"F0AC(v, 8000, 0.01, 75, 600, 3, " + kBeyond + L")", 33},
      {L"Fill(2147483647)", 1},
      {L"Init(65536, 32768)", 1},
      {L"Rand(1, 65536, 32768)", 1},
  };
  CExEval eval(resolver);
  for (const auto& c : kCases) {
    eval.SetExpression(c.m_strText);
    EXPECT_FALSE(eval.Evaluate()) << testing::PrintToString(c.m_strText);
    EXPECT_EQ(eval.GetError(), c.m_nCode) << testing::PrintToString(c.m_strText);
  }
}

}  // namespace
