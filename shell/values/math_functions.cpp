/*
 * Turns a function name into a row number and that row into a callable with its argument count.
 * The name list and the function table run in parallel, so the index found in one is used in the
 * other, once -1 has been ruled out. Small wrappers bring the functions to the one signature the
 * table holds.
 */
#include "shell/values/math_functions.h"

#include <cmath>
#include <cstdint>

#include "dsp/numeric/bark_scale.h"
#include "dsp/numeric/round_half_up.h"
#include "shell/core/keyword_table.h"
#include "shell/values/uniform_random.h"

namespace {

// The argument is ignored here and in the next function; it only makes them fit the table's
// pointer type.
double SignedRandom(double) { return NextSignedRandom(); }
double UniformRandom(double) { return NextUniformRandom(); }
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double Asin(double x) { return std::asin(x); }
double Acos(double x) { return std::acos(x); }
double Atan(double x) { return std::atan(x); }
double Exp(double x) { return std::exp(x); }
double Log10(double x) { return std::log10(x); }
double Ln(double x) { return std::log(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Abs(double x) { return std::fabs(x); }
double TruncateToInteger(double x) { return std::trunc(x); }
double DbToLinear(double x) { return std::pow(10.0, x / 20); }
double SinXOverX(double x) { return x == 0 ? 1.0 : std::sin(x) / x; }
double SignOf(double x) { return x < 0 ? -1.0 : 1.0; }
double BarkToHzOf(double x) { return BarkToHz(x); }
// The fraction is dropped first, so 3.9 gives 1 << 3 = 8. The range test keeps the shift inside 32
// bits and turns NaN into 0.0; being unsigned, bit 31 gives 2147483648 and not a negative number.
double PowerOfTwoBit(double x) {
  const double n = std::trunc(x);
  return (n >= 0 && n <= 31) ? static_cast<double>(uint32_t{1} << static_cast<int>(n)) : 0.0;
}
double FloorOf(double x) { return std::floor(x); }

}  // namespace

const wchar_t* const MathFunctionNames[kMathFunctionCount + 1] = {
    L"RAND", L"LRAN", L"SETLRAN", L"SIN",  L"COS",  L"TAN",  L"ASIN", L"ACOS",    L"ATAN",    L"EXP", L"LOG",   L"LN",
    L"SQRT", L"ABS",  L"INT",     L"ROUND", L"DB",  L"SINX", L"SINC", L"SIGN",    L"HZ2BARK", L"BARK2HZ", L"BIT", L"FLOOR",
    nullptr};

// Row i belongs to name i, so a new function goes into both lists at the same place. SINX and
// SINC, rows 17 and 18, share one function.
const SMathFunction MathFunctionTable[kMathFunctionCount] = {
    {0, SignedRandom}, {0, UniformRandom}, {1, SeedUniformRandom}, {1, Sin},      {1, Cos},
    {1, Tan},          {1, Asin},          {1, Acos},              {1, Atan},     {1, Exp},
    {1, Log10},        {1, Ln},            {1, Sqrt},              {1, Abs},      {1, TruncateToInteger},
    {1, RoundHalfUp},  {1, DbToLinear},    {1, SinXOverX},         {1, SinXOverX}, {1, SignOf},
    {1, HzToBark},     {1, BarkToHzOf},    {1, PowerOfTwoBit},     {1, FloorOf}};

int32_t FindMathFunction(std::wstring_view name) {
  static const KeywordTable table(MathFunctionNames);
  return table.FindExact(name);
}
