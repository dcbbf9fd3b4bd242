#pragma once

#include <cstdint>
#include <limits>
#include <utility>

#include "shell/values/num_matrix.h"

class CExEval;

// The shape every built-in function handler has (see BuiltinHandler).
#define ZEQ_BUILTIN(name)                                                                          \
  bool name([[maybe_unused]] CExEval& eval, [[maybe_unused]] int32_t argCount, [[maybe_unused]] CNumMatrix* args, \
            CNumMatrix& result)

// A count, mode or flag read from a number: truncated toward zero and held to
// the 32-bit range; NaN reads as 0.
inline int32_t TruncatedOption(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// The element of a 1 x 1 matrix (callers check the shape).
inline double ScalarValue(const CNumMatrix& m) { return *m.GetElementPtr(0, 0); }

// A size or count read from a number, truncated toward zero like an option;
// false when it is NaN or above what a matrix's 32-bit counts hold, so that a
// mistyped count fails the call instead of being held to the largest count
// and allocating gigabytes. Each caller still checks its own lower bound.
inline bool ReadCount(double value, int32_t& count) {
  if (!(value < 2147483648.0)) return false;
  count = TruncatedOption(value);
  return true;
}

// The count of argument k when it is 1 x 1 (false when ReadCount refuses
// it), else the fallback.
inline bool CountOr(int32_t argCount, const CNumMatrix* args, int32_t k, int32_t fallback, int32_t& count) {
  if (k >= argCount || !args[k].IsScalar()) {
    count = fallback;
    return true;
  }
  return ReadCount(ScalarValue(args[k]), count);
}

// Argument k when it exists and is 1 x 1, else the fallback.
inline double ScalarOr(int32_t argCount, const CNumMatrix* args, int32_t k, double fallback) {
  return k < argCount && args[k].IsScalar() ? ScalarValue(args[k]) : fallback;
}

// The elements of a valid matrix lie in one block, column after column; an
// empty one has none.
inline double* Elements(CNumMatrix& m) { return m.IsValid() ? m.GetElementPtr(0, 0) : nullptr; }
inline const double* Elements(const CNumMatrix& m) { return m.IsValid() ? m.GetElementPtr(0, 0) : nullptr; }

// An output argument receives its value only when it held one at the call;
// the evaluator then writes it back to the table the argument names.
inline void HandBack(CNumMatrix& arg, CNumMatrix value) {
  if (!arg.IsValid()) return;
  arg = std::move(value);
  arg.m_bChanged = true;
}

// Element-wise results are computed in the storage of their argument: the
// evaluator holds the arguments for the time of the call only, so a handler
// may take one over instead of allocating and filling a new matrix.

// The result becomes x with f applied to every element, and x is left empty;
// false (and no result) for an empty x.
template <typename F>
bool MapElements(CNumMatrix& x, CNumMatrix& result, F f) {
  if (!x.IsValid()) return false;
  result = std::move(x);
  double* p = Elements(result);
  const int n = result.GetElementCount();
  for (int k = 0; k < n; ++k) p[k] = f(p[k]);
  return true;
}

// The same with a function over whole arrays (that may work in place).
inline bool MapArray(CNumMatrix& x, CNumMatrix& result, void (*f)(const double*, double*, int)) {
  if (!x.IsValid()) return false;
  result = std::move(x);
  f(Elements(result), Elements(result), result.GetElementCount());
  return true;
}

// A scalar conversion with two parameters applied to every element of the
// first argument; the parameters come from 1 x 1 second and third arguments,
// else from the defaults (an option of another shape is ignored).
template <typename F>
bool MapWithParams(int32_t argCount, CNumMatrix* args, CNumMatrix& result, F f, double p1, double p2) {
  p1 = ScalarOr(argCount, args, 1, p1);
  p2 = ScalarOr(argCount, args, 2, p2);
  return MapElements(args[0], result, [&](double x) { return f(x, p1, p2); });
}
