#pragma once

#include <cstdint>

class CExEval;
class CNumMatrix;

// A built-in function of expressions. It gets the evaluator as its context,
// the argument count, the argument array (one slot per admissible argument,
// the slots after the count empty; null when the name was written without
// brackets) and the matrix that receives its value. It returns false when it
// refuses its arguments or computes nothing, and then never leaves an earlier
// value behind as its answer. An argument whose new value is to reach the
// caller's table is changed in place and gets m_bChanged.
using BuiltinHandler = bool (*)(CExEval& eval, int32_t argCount, CNumMatrix* args, CNumMatrix& result);

// One row of the function table.
struct SBuiltinFunction {
  const wchar_t* m_pszName;  // as macros write it; matched case-insensitively
  BuiltinHandler m_pfnHandler;
  int32_t m_nMinArgs;
  int32_t m_nMaxArgs;  // 0 admits none; kOpenArgs has no bound but the evaluator's
};

constexpr int32_t kOpenArgs = -1;
// The most arguments a call with an open maximum takes.
constexpr int32_t kMaxCallArgs = 64;
constexpr int32_t kBuiltinFunctionCount = 135;

// The functions in their fixed order, ended by a row with a null name.
extern const SBuiltinFunction BuiltinFunctionTable[kBuiltinFunctionCount + 1];
