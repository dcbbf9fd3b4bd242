#include "library/eval/matrix_operators.h"

#include <cmath>
#include <limits>

#include "shell/values/num_matrix.h"

namespace {

// Both operands hold values of one shape: the element-wise forms apply.
bool SameValidShape(const CNumMatrix& left, const CNumMatrix& right) {
  return left.IsValid() && left.IsSameSize(right);
}

// Elements lie column after column in one block, so element-wise work over
// equal shapes is one pass over both blocks.
template <typename Op>
void CombineElements(CNumMatrix& left, const CNumMatrix& right, Op op) {
  double* x = left.GetColumnPtr(0);
  const double* y = right.GetColumnPtr(0);
  for (int i = 0, n = left.GetElementCount(); i < n; ++i) x[i] = op(x[i], y[i]);
}

double GuardedQuotient(double x, double y) {
  constexpr double kTiny = std::numeric_limits<float>::min();
  return (y > -kTiny && y < kTiny) ? std::numeric_limits<double>::max() : x / y;
}

}  // namespace

bool OpAdd(CNumMatrix& left, const CNumMatrix& right, bool) { return left.Add(right); }

bool OpSubtract(CNumMatrix& left, const CNumMatrix& right, bool) { return left.Subtract(right); }

bool OpMultiply(CNumMatrix& left, const CNumMatrix& right, bool marker) {
  if (marker && SameValidShape(left, right)) {
    CombineElements(left, right, [](double x, double y) { return x * y; });
    return true;
  }
  return left.Multiply(right);
}

bool OpDivide(CNumMatrix& left, const CNumMatrix& right, bool marker) {
  if (marker && SameValidShape(left, right)) {
    CombineElements(left, right, GuardedQuotient);
    return true;
  }
  if (marker && left.IsScalar() && right.IsValid()) {
    const double dividend = left.GetAt(0, 0);
    if (!left.Copy(right)) return false;
    CombineElements(left, right, [dividend](double, double y) { return GuardedQuotient(dividend, y); });
    return true;
  }
  return left.Divide(right);
}

bool OpModulus(CNumMatrix& left, const CNumMatrix& right, bool) {
  if (!left.IsValid() || !right.IsScalar()) return false;
  const double divisor = right.GetAt(0, 0);
  if (divisor == 0.0) return false;
  double* x = left.GetColumnPtr(0);
  for (int i = 0, n = left.GetElementCount(); i < n; ++i) x[i] = std::fmod(x[i], divisor);
  return true;
}

bool OpPower(CNumMatrix& left, const CNumMatrix& right, bool marker) {
  if (!marker || !left.IsValid() || !right.IsValid()) return left.PowerMatrix(right);
  if (left.IsScalar() && !left.CreateFilled(left.GetAt(0, 0), right.GetRows(), right.GetColumns())) return false;
  if (right.IsScalar()) {
    const double exponent = right.GetAt(0, 0);
    double* x = left.GetColumnPtr(0);
    for (int i = 0, n = left.GetElementCount(); i < n; ++i) x[i] = SafePow(x[i], exponent);
    return true;
  }
  if (left.IsSameSize(right)) {
    CombineElements(left, right, SafePow);
    return true;
  }
  return left.PowerMatrix(right);
}

bool OpAnd(CNumMatrix& left, const CNumMatrix& right, bool marker) { return !marker && left.LogicalAnd(&right); }

bool OpOr(CNumMatrix& left, const CNumMatrix& right, bool marker) { return !marker && left.LogicalOr(&right); }

bool OpEqual(CNumMatrix& left, const CNumMatrix& right, bool) { return left.IsEqual(&right); }

bool OpNotEqual(CNumMatrix& left, const CNumMatrix& right, bool) { return left.IsNotEqual(&right); }

bool OpGreater(CNumMatrix& left, const CNumMatrix& right, bool) { return left.IsGreater(&right); }

bool OpLess(CNumMatrix& left, const CNumMatrix& right, bool) { return left.IsLess(&right); }

bool OpGreaterOrEqual(CNumMatrix& left, const CNumMatrix& right, bool) { return left.IsGreaterOrEqual(&right); }

bool OpLessOrEqual(CNumMatrix& left, const CNumMatrix& right, bool) { return left.IsLessOrEqual(&right); }
