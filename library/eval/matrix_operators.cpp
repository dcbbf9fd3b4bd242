/*
 * Computes the infix operators of expressions, once on matrices and once on plain doubles. Each
 * function overwrites left with the result and returns false where there is none. Marked products,
 * quotients and powers are worked out here element by element when the shapes allow; most other
 * matrix work goes to CNumMatrix methods. The scalar half must agree with the matrix half on 1 x 1
 * operands, so a change to one needs its match in the other.
 */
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
  // Each pair is read before its slot is written, so left and right may share a block.
  double* x = left.GetColumnPtr(0);
  const double* y = right.GetColumnPtr(0);
  for (int i = 0, n = left.GetElementCount(); i < n; ++i) x[i] = op(x[i], y[i]);
}

// The dividend plays no part near zero: -3 over 0 and 0 over 0 both give the largest positive
// double. A NaN divisor fails both tests and yields NaN through the division.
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
  // Marked operands of unequal shapes also end here and get the ordinary product.
  return left.Multiply(right);
}

bool OpDivide(CNumMatrix& left, const CNumMatrix& right, bool marker) {
  if (marker && SameValidShape(left, right)) {
    CombineElements(left, right, GuardedQuotient);
    return true;
  }
  if (marker && left.IsScalar() && right.IsValid()) {
    // Saved first, because the copy replaces left to give it right's shape. The copied values are
    // then ignored: 6 over (2, 3, 0) becomes 3, 2 and the largest double.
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
  // Refused up front, as fmod by zero would fill the matrix with NaN.
  if (divisor == 0.0) return false;
  double* x = left.GetColumnPtr(0);
  for (int i = 0, n = left.GetElementCount(); i < n; ++i) x[i] = std::fmod(x[i], divisor);
  return true;
}

bool OpPower(CNumMatrix& left, const CNumMatrix& right, bool marker) {
  if (!marker || !left.IsValid() || !right.IsValid()) return left.PowerMatrix(right);
  // A base of 2 over exponents (1, 2, 3) becomes (2, 2, 2), and the equal-shape branch below turns
  // it into (2, 4, 8).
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

// The marker is tested first, so a refused call leaves left as it was.
bool OpAnd(CNumMatrix& left, const CNumMatrix& right, bool marker) { return !marker && left.LogicalAnd(&right); }

bool OpOr(CNumMatrix& left, const CNumMatrix& right, bool marker) { return !marker && left.LogicalOr(&right); }

// Comparisons ignore the marker: "?==" gives the same single truth value as "==".
bool OpEqual(CNumMatrix& left, const CNumMatrix& right, bool) { return left.IsEqual(&right); }

bool OpNotEqual(CNumMatrix& left, const CNumMatrix& right, bool) { return left.IsNotEqual(&right); }

bool OpGreater(CNumMatrix& left, const CNumMatrix& right, bool) { return left.IsGreater(&right); }

bool OpLess(CNumMatrix& left, const CNumMatrix& right, bool) { return left.IsLess(&right); }

bool OpGreaterOrEqual(CNumMatrix& left, const CNumMatrix& right, bool) { return left.IsGreaterOrEqual(&right); }

bool OpLessOrEqual(CNumMatrix& left, const CNumMatrix& right, bool) { return left.IsLessOrEqual(&right); }

namespace {

// The truth values the logical and comparison operators give.
double Truth(bool value) { return value ? 1.0 : 0.0; }

}  // namespace

bool ScalarAdd(double& left, double right, bool) {
  left += right;
  return true;
}

bool ScalarSubtract(double& left, double right, bool) {
  left -= right;
  return true;
}

bool ScalarMultiply(double& left, double right, bool) {
  left *= right;
  return true;
}

// Unmarked, a zero divisor is a singular 1 x 1 matrix.
bool ScalarDivide(double& left, double right, bool marker) {
  if (marker) {
    left = GuardedQuotient(left, right);
    return true;
  }
  // Only an exact zero is refused here: 1 over 1e-40 is divided normally, while the marked form
  // gives the largest double.
  if (right == 0.0) return false;
  left /= right;
  return true;
}

bool ScalarModulus(double& left, double right, bool) {
  if (right == 0.0) return false;
  left = std::fmod(left, right);
  return true;
}

// Unmarked, the matrix power's special exponents apply: 0 gives 1, -1 the
// inverse (none of 0), 2 the product with itself.
bool ScalarPower(double& left, double right, bool marker) {
  // The marked form skips the special exponents below and leaves every case to SafePow.
  if (marker) {
    left = SafePow(left, right);
  } else if (right == 0.0) {
    left = 1.0;
  } else if (right == -1.0) {
    // Without this test 0 ^ -1 would give infinity instead of a failure.
    if (left == 0.0) return false;
    left = 1.0 / left;
  } else if (right == 2.0) {
    left *= left;
  } else {
    left = SafePow(left, right);
  }
  return true;
}

bool ScalarAnd(double& left, double right, bool marker) {
  if (marker) return false;
  // Any non-zero value counts as true, negatives and NaN included: 2 && -1 gives 1.
  left = Truth(left != 0.0 && right != 0.0);
  return true;
}

bool ScalarOr(double& left, double right, bool marker) {
  if (marker) return false;
  left = Truth(left != 0.0 || right != 0.0);
  return true;
}

// Equality is exact, with no tolerance: 0.1 + 0.2 == 0.3 gives 0. NaN does not equal even itself.
bool ScalarEqual(double& left, double right, bool) {
  left = Truth(left == right);
  return true;
}

bool ScalarNotEqual(double& left, double right, bool) {
  left = Truth(left != right);
  return true;
}

bool ScalarGreater(double& left, double right, bool) {
  left = Truth(left > right);
  return true;
}

bool ScalarLess(double& left, double right, bool) {
  left = Truth(left < right);
  return true;
}

// Not the opposite of ScalarLess: when either side is NaN, both give 0.
bool ScalarGreaterOrEqual(double& left, double right, bool) {
  left = Truth(left >= right);
  return true;
}

bool ScalarLessOrEqual(double& left, double right, bool) {
  left = Truth(left <= right);
  return true;
}
