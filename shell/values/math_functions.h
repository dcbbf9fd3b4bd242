#pragma once

#include <cstdint>
#include <string_view>

// The functions that number texts may call (SIN, LOG, BIT, ...).
struct SMathFunction {
  int32_t m_nArguments;  // 0 or 1
  double (*m_pfnApply)(double);
};

inline constexpr int32_t kMathFunctionCount = 24;

// Null-terminated names, parallel to MathFunctionTable.
extern const wchar_t* const MathFunctionNames[kMathFunctionCount + 1];
extern const SMathFunction MathFunctionTable[kMathFunctionCount];

// The row of that name (exact, case-insensitive), or -1.
int32_t FindMathFunction(std::wstring_view name);
