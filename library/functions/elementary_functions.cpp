/*
 * Elementary maths for the expression evaluator: each builtin reads its operands from args, writes
 * its answer to result and returns false when the input is refused. Element-wise functions hand a
 * vector routine to MapArray or a small lambda to MapElements, while logarithms, Abs and the
 * inverse copy the operand into result and change it there. Determinants go through one shared
 * helper, which Abs also uses for matrices. No state is kept between calls.
 */
#include "library/functions/elementary_functions.h"

#include <cmath>
#include <numbers>

#include "dsp/numeric/vector_math.h"

namespace {

// The operand x stays untouched because the operation works on the copy in result, and it runs
// only if the copy succeeded.
bool CopyThen(const CNumMatrix& x, CNumMatrix& result, bool (CNumMatrix::*operation)(double), double operand) {
  return result.Copy(x) && (result.*operation)(operand);
}

// The determinant of a square matrix; a singular one has the determinant 0.
bool SquareDeterminant(const CNumMatrix& x, bool nonZeroPivotsOnly, CNumMatrix& result) {
  if (!x.IsMatrix() || x.GetRows() != x.GetColumns()) return false;
  double determinant = 0.0;
  if (!x.Determinant(&determinant, nonZeroPivotsOnly)) determinant = 0.0;
  return result.CreateFilled(determinant, 1, 1);
}

// A scalar counts as its own determinant with its sign kept, so -3 gives -3 where Abs gives 3.
bool Determinant(const CNumMatrix& x, bool nonZeroPivotsOnly, CNumMatrix& result) {
  if (x.IsScalar()) return result.Copy(x);
  return SquareDeterminant(x, nonZeroPivotsOnly, result);
}

}  // namespace

ZEQ_BUILTIN(BuiltinSin) { return MapArray(args[0], result, VectorSin); }
ZEQ_BUILTIN(BuiltinASin) { return MapArray(args[0], result, VectorAsin); }
ZEQ_BUILTIN(BuiltinCos) { return MapArray(args[0], result, VectorCos); }
ZEQ_BUILTIN(BuiltinACos) { return MapArray(args[0], result, VectorAcos); }
ZEQ_BUILTIN(BuiltinTan) { return MapArray(args[0], result, VectorTan); }
ZEQ_BUILTIN(BuiltinATan) { return MapArray(args[0], result, VectorAtan); }
ZEQ_BUILTIN(BuiltinExp) { return MapArray(args[0], result, VectorExp); }

ZEQ_BUILTIN(BuiltinLog) {
  // Without this test ScalarOr would quietly replace a base that is not 1 x 1 with 10.
  if (argCount == 2 && !args[1].IsScalar()) return false;
  return CopyThen(args[0], result, &CNumMatrix::LogBase, ScalarOr(argCount, args, 1, 10.0));
}

ZEQ_BUILTIN(BuiltinLn) { return CopyThen(args[0], result, &CNumMatrix::LogBase, std::numbers::e); }

ZEQ_BUILTIN(BuiltinLd) { return CopyThen(args[0], result, &CNumMatrix::LogBase, 2.0); }

// A negative element has no real root: the whole call fails.
ZEQ_BUILTIN(BuiltinSqrt) {
  // The scan comes before the mapping, so a refused call leaves result unwritten. A NaN is not
  // below 0 and passes.
  const double* x = Elements(args[0]);
  for (int k = 0; k < args[0].GetElementCount(); ++k) {
    if (x[k] < 0.0) return false;
  }
  return MapArray(args[0], result, VectorSqrt);
}

// Absolute value of a scalar, length of a vector, determinant of a matrix.
ZEQ_BUILTIN(BuiltinAbs) {
  // The determinant keeps its sign here: a matrix may well give -36.
  if (args[0].IsMatrix()) return SquareDeterminant(args[0], false, result);
  return result.Copy(args[0]) && result.Abs();
}

ZEQ_BUILTIN(BuiltinDet) { return Determinant(args[0], false, result); }

ZEQ_BUILTIN(BuiltinQDet) { return Determinant(args[0], true, result); }

ZEQ_BUILTIN(BuiltinAbsv) { return MapElements(args[0], result, [](double x) { return std::fabs(x); }); }

ZEQ_BUILTIN(BuiltinPi) { return result.CreateFilled(2.0 * std::asin(1.0), 1, 1); }

ZEQ_BUILTIN(BuiltinE) { return result.CreateFilled(std::exp2(std::numbers::log2e), 1, 1); }

ZEQ_BUILTIN(BuiltinInv) { return result.Copy(args[0]) && result.Invert(); }

// Mode 1 rounds, mode 2 takes the floor, anything else truncates. Whole
// numbers beyond the 32-bit range stay as they are.
ZEQ_BUILTIN(BuiltinInt) {
  // A second argument that is not 1 x 1 is ignored and leaves mode 0, so -1.7 becomes -1; with
  // mode 2 it becomes -2.
  const int32_t mode = argCount == 2 && args[1].IsScalar() ? TruncatedOption(ScalarValue(args[1])) : 0;
  if (mode == 1) return MapArray(args[0], result, VectorRoundHalfUp);
  if (mode == 2) return MapArray(args[0], result, VectorFloor);
  return MapElements(args[0], result, [](double x) { return std::trunc(x); });
}

ZEQ_BUILTIN(BuiltinFloor) { return MapArray(args[0], result, VectorFloor); }

ZEQ_BUILTIN(BuiltinRound) { return MapArray(args[0], result, VectorRoundHalfUp); }

// Zero counts as positive, and a NaN gives -1 because its comparison fails.
ZEQ_BUILTIN(BuiltinSign) { return MapElements(args[0], result, [](double x) { return x >= 0.0 ? 1.0 : -1.0; }); }

ZEQ_BUILTIN(BuiltinSinX) {
  // At 0 the quotient would be 0 / 0, a NaN, so the limit 1 is returned instead.
  return MapElements(args[0], result, [](double x) { return x == 0.0 ? 1.0 : std::sin(x) / x; });
}

// Below lo becomes lo, then above hi becomes hi (so lo > hi gives all hi).
ZEQ_BUILTIN(BuiltinLimit) {
  if (!args[1].IsScalar() || !args[2].IsScalar()) return false;
  const double lo = ScalarValue(args[1]), hi = ScalarValue(args[2]);
  // A NaN fails both comparisons and comes through unchanged.
  return MapElements(args[0], result, [lo, hi](double x) {
    if (x < lo) x = lo;
    return x > hi ? hi : x;
  });
}

ZEQ_BUILTIN(BuiltinLimitLow) {
  if (!args[1].IsScalar()) return false;
  const double lo = ScalarValue(args[1]);
  return MapElements(args[0], result, [lo](double x) { return x < lo ? lo : x; });
}

ZEQ_BUILTIN(BuiltinLimitHigh) {
  if (!args[1].IsScalar()) return false;
  const double hi = ScalarValue(args[1]);
  return MapElements(args[0], result, [hi](double x) { return x > hi ? hi : x; });
}
