#include <cfloat>
#include <cmath>
#include <numbers>
#include <utility>

#include "shell/values/num_matrix.h"

namespace {

// Element k becomes op(k, element k), in one pass over the block the
// elements lie in, column after column. Elements other matrices hold too
// are read where they lie and the results written to a new block, instead
// of first being copied to be rewritten.
template <typename Op>
void Rewrite(CNumMatrix& matrix, Op op) {
  const int n = matrix.GetElementCount();
  if (!matrix.OwnsElements()) {
    CNumMatrix result;
    // Short of memory, the copy below throws as it would have.
    if (result.Allocate(matrix.GetRows(), matrix.GetColumns())) {
      const double* from = std::as_const(matrix).GetColumnPtr(0);
      double* to = result.GetColumnPtr(0);
      for (int i = 0; i < n; ++i) to[i] = op(i, from[i]);
      matrix = std::move(result);
      return;
    }
  }
  double* data = matrix.GetColumnPtr(0);
  for (int i = 0; i < n; ++i) data[i] = op(i, data[i]);
}

template <typename Op>
void Transform(CNumMatrix& matrix, Op op) {
  Rewrite(matrix, [&](int, double x) { return op(x); });
}

// Element-wise combination with a scalar on either side spread over the
// other operand's shape.
template <typename Op>
bool Combine(CNumMatrix& self, const CNumMatrix& other, Op op) {
  if (!self.IsValid() || !other.IsValid()) return false;
  if (other.IsScalar()) {
    double value = other.GetAt(0, 0);
    Transform(self, [&](double x) { return op(x, value); });
    return true;
  }
  const double* operand = other.GetColumnPtr(0);
  if (self.IsScalar()) {
    const double value = self.GetAt(0, 0);
    CNumMatrix result;
    if (!result.Allocate(other.GetRows(), other.GetColumns())) return false;
    double* to = result.GetColumnPtr(0);
    for (int i = 0, n = result.GetElementCount(); i < n; ++i) to[i] = op(value, operand[i]);
    self = std::move(result);
    return true;
  }
  if (!self.IsSameSize(other)) return false;
  Rewrite(self, [&](int i, double x) { return op(x, operand[i]); });
  return true;
}

}  // namespace

std::atomic<EPowGuard> g_powGuard{EPowGuard::kUnused};

double SafePow(double base, double exponent) {
  if (base == 0.0) return 0.0;
  if (exponent == 0.0) return 1.0;
  if (base < 0.0) {
    const double whole = std::trunc(exponent);
    if (std::isfinite(exponent) && whole != exponent && g_powGuard.load(std::memory_order_relaxed) == EPowGuard::kUnused) {
      EPowGuard unused = EPowGuard::kUnused;
      g_powGuard.compare_exchange_strong(unused, EPowGuard::kUsed, std::memory_order_relaxed);
    }
    return std::pow(base, whole);
  }
  return std::pow(base, exponent);
}

bool TakePowGuardNotice() {
  if (!PowGuardNoticeWaits()) return false;
  EPowGuard used = EPowGuard::kUsed;
  return g_powGuard.compare_exchange_strong(used, EPowGuard::kTold, std::memory_order_relaxed);
}

bool CNumMatrix::Add(const CNumMatrix& other) {
  return Combine(*this, other, [](double x, double y) { return x + y; });
}

bool CNumMatrix::Subtract(const CNumMatrix& other) {
  return Combine(*this, other, [](double x, double y) { return x - y; });
}

// Scalar times anything scales it; vector times vector is the dot product;
// a matrix takes the matrix product with anything of matching rows.
bool CNumMatrix::Multiply(const CNumMatrix& other) {
  if (!IsValid() || !other.IsValid()) return false;
  if (other.IsScalar()) {
    double factor = other.GetAt(0, 0);
    Transform(*this, [factor](double x) { return x * factor; });
    return true;
  }
  if (IsScalar()) {
    double factor = m_dValue;
    if (!Copy(other)) return false;
    Transform(*this, [factor](double x) { return x * factor; });
    return true;
  }
  if (IsVector()) {
    if (!IsSameSize(other)) return false;
    double sum = 0.0;
    const double* x = std::as_const(*this).Data();
    const double* y = other.GetColumnPtr(0);
    for (int i = 0; i < m_nRows; ++i) sum += x[i] * y[i];
    return CreateFilled(sum, 1, 1);
  }
  if (other.GetRows() != m_nColumns) return false;
  int columns = other.GetColumns();
  CNumMatrix product;
  if (!product.CreateFilled(0.0, m_nRows, columns)) return false;
  for (int j = 0; j < columns; ++j) {
    double* target = product.GetColumnPtr(j);
    const double* right = other.GetColumnPtr(j);
    for (int k = 0; k < m_nColumns; ++k) {
      const double* left = std::as_const(*this).GetColumnPtr(k);
      double factor = right[k];
      for (int i = 0; i < m_nRows; ++i) target[i] += left[i] * factor;
    }
  }
  *this = std::move(product);
  return true;
}

bool CNumMatrix::Divide(const CNumMatrix& other) {
  if (!IsValid() || !other.IsValid()) return false;
  if (other.IsScalar() && other.GetAt(0, 0) != 0.0) {
    double divisor = other.GetAt(0, 0);
    Transform(*this, [divisor](double x) { return x / divisor; });
    return true;
  }
  bool otherSquare = other.IsMatrix() && other.GetRows() == other.GetColumns();
  if (!otherSquare || !(IsScalar() || IsSameSize(other))) return false;
  CNumMatrix inverse(other);
  return inverse.InvertSquare() && Multiply(inverse);
}

bool CNumMatrix::Power(double exponent) {
  if (!IsValid()) return false;
  if (exponent == 0.0) {
    SetAll(1.0);
    return true;
  }
  if (exponent == -1.0) return Invert();
  if (exponent == 2.0) return Multiply(CNumMatrix(*this));
  if (exponent > 0.0 && m_nRows >= 10) {
    Transform(*this, [exponent](double x) { return std::pow(x, exponent); });
  } else {
    Transform(*this, [exponent](double x) { return SafePow(x, exponent); });
  }
  return true;
}

bool CNumMatrix::PowerMatrix(const CNumMatrix& other) {
  if (!IsValid() || !other.IsScalar()) return false;
  return Power(other.GetAt(0, 0));
}

bool CNumMatrix::Negate() {
  if (!IsValid()) return false;
  Transform(*this, [](double x) { return 0.0 - x; });
  return true;
}

// Zero and negative elements are first raised to the smallest normal double,
// so they give a large negative logarithm instead of -inf or NaN.
bool CNumMatrix::LogBase(double base) {
  if (!IsValid() || !(base > 1.0)) return false;
  double scale = base == std::numbers::e ? 1.0 : std::log(base);
  Transform(*this, [scale](double x) { return std::log(x < DBL_MIN ? DBL_MIN : x) / scale; });
  return true;
}

bool CNumMatrix::Abs() {
  if (IsScalar()) {
    m_dValue = std::fabs(m_dValue);
    return true;
  }
  if (IsVector()) {
    double sum = 0.0;
    const double* x = std::as_const(*this).Data();
    for (int i = 0; i < m_nRows; ++i) sum += x[i] * x[i];
    return CreateFilled(sum > 0.0 ? std::sqrt(sum) : 0.0, 1, 1);
  }
  double determinant = 0.0;
  if (Determinant(&determinant, false)) return CreateFilled(determinant, 1, 1);
  Free();
  return false;
}
