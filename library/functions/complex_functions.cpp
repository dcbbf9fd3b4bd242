/*
 * Complex arithmetic on real matrices that hold each number as two consecutive rows, real part
 * above imaginary part, so n x m complex values take 2n x m doubles. Conversions and scalings run
 * a small function over the pairs, either keeping the shape or reducing each pair to one real
 * value. The products address elements by complex row and column instead, and none of them
 * conjugates an operand.
 */
#include "library/functions/complex_functions.h"

#include <cmath>
#include <complex>

namespace {

using Complex = std::complex<double>;

// An even row count is the only mark of a complex matrix; a real matrix with an even number of
// rows passes as well. A real scalar has one row and never does.
bool IsComplex(const CNumMatrix& m) { return m.IsValid() && m.GetRows() % 2 == 0; }

// Counted in complex elements.
int ComplexRows(const CNumMatrix& m) { return m.GetRows() / 2; }

Complex At(const CNumMatrix& m, int row, int column) {
  const double* p = m.GetElementPtr(2 * row, column);
  return {p[0], p[1]};
}

void Put(CNumMatrix& m, int row, int column, Complex z) {
  double* p = m.GetElementPtr(2 * row, column);
  p[0] = z.real();
  p[1] = z.imag();
}

// Rows are counted in complex elements, hence the doubling.
bool CreateComplex(CNumMatrix& m, int rows, int columns) { return m.CreateFilled(0.0, 2 * rows, columns); }

double Magnitude(double re, double im) {
  const double squares = re * re + im * im;
  // The comparison is also false for NaN, so a NaN part gives length 0 instead of spreading.
  return squares > 0.0 ? std::sqrt(squares) : 0.0;
}

// One value per complex element: a column of one complex number each gives
// a vector over the columns, taller ones a matrix of the element positions.
template <typename Value>
bool PerElement(const CNumMatrix& z, CNumMatrix& result, Value value) {
  if (!IsComplex(z)) return false;
  const int n = ComplexRows(z), m = z.GetColumns();
  // A 2 x 3 input holds one complex number per column and gives a vector of 3 values; a 4 x 3
  // input gives a 2 x 3 matrix.
  if (!(n == 1 ? result.Allocate(m, 1) : result.Allocate(n, m))) return false;
  double* out = Elements(result);
  const double* in = Elements(z);
  // Storage runs down the columns and every column has an even length, so a pair is always
  // adjacent and one running index covers the whole matrix.
  for (int k = 0; k < n * m; ++k) out[k] = value(in[2 * k], in[2 * k + 1]);
  return true;
}

// Every (a, b) pair replaced by map(a, b).
template <typename Map>
bool MapPairs(const CNumMatrix& z, CNumMatrix& result, Map map) {
  // The copy fixes the shape and lets the pairs be replaced in place, leaving the argument
  // untouched.
  if (!IsComplex(z) || !result.Copy(z)) return false;
  double* p = Elements(result);
  for (int k = 0; k < result.GetElementCount(); k += 2) {
    const Complex mapped = map(p[k], p[k + 1]);
    p[k] = mapped.real();
    p[k + 1] = mapped.imag();
  }
  return true;
}

// Without conjugation, and with the plain formula: the library product of
// std::complex handles infinities differently.
Complex Times(Complex a, Complex b) {
  return {a.real() * b.real() - a.imag() * b.imag(), a.imag() * b.real() + a.real() * b.imag()};
}

// At least two complex elements are required, so a single complex number is no vector, and a
// matrix with just one complex row is neither vector nor matrix.
bool IsComplexVector(const CNumMatrix& m) { return IsComplex(m) && m.GetColumns() == 1 && ComplexRows(m) >= 2; }
bool IsComplexMatrix(const CNumMatrix& m) { return IsComplex(m) && m.GetColumns() >= 2 && ComplexRows(m) >= 2; }

}  // namespace

ZEQ_BUILTIN(BuiltinCR2P) {
  return MapPairs(args[0], result, [](double re, double im) {
    const double length = Magnitude(re, im);
    // Length 0 gets phase 0 explicitly, because atan2 can return pi for signed zeros.
    return length > 0.0 ? Complex(length, std::atan2(im, re)) : Complex(0.0, 0.0);
  });
}

ZEQ_BUILTIN(BuiltinCP2R) {
  return MapPairs(args[0], result, [](double length, double phase) {
    return Complex(length * std::cos(phase), length * std::sin(phase));
  });
}

ZEQ_BUILTIN(BuiltinCR2Len) { return PerElement(args[0], result, Magnitude); }

ZEQ_BUILTIN(BuiltinCR2Phi) {
  // Phases are in radians from -pi to pi. Unlike BuiltinCR2P, zero numbers get whatever atan2
  // gives for the signs of their parts.
  return PerElement(args[0], result, [](double re, double im) { return std::atan2(im, re); });
}

ZEQ_BUILTIN(BuiltinCGet) {
  if (!args[1].IsScalar()) return false;
  const int32_t part = TruncatedOption(ScalarValue(args[1]));
  if (part != 0 && part != 1) return false;
  return PerElement(args[0], result, [part](double re, double im) { return part == 0 ? re : im; });
}

ZEQ_BUILTIN(BuiltinCSet) {
  const CNumMatrix &re = args[0], &im = args[1];
  // Both parts must have the same shape; two 3 x 2 inputs give a 6 x 2 result.
  if (!re.IsValid() || !re.IsSameSize(im) || !CreateComplex(result, re.GetRows(), re.GetColumns())) return false;
  for (int c = 0; c < re.GetColumns(); ++c) {
    for (int i = 0; i < re.GetRows(); ++i) Put(result, i, c, {re.GetAt(i, c), im.GetAt(i, c)});
  }
  return true;
}

ZEQ_BUILTIN(BuiltinConj) {
  return MapPairs(args[0], result, [](double re, double im) { return Complex(re, -im); });
}

ZEQ_BUILTIN(BuiltinCTrn) {
  const CNumMatrix& z = args[0];
  // Shapes swap in complex elements, not in doubles: 2 x 3 complex values stored as 4 x 3 become 3
  // x 2 stored as 6 x 2. The pairs stay upright, which a plain transpose of the storage would
  // break.
  if (!IsComplexMatrix(z) || !CreateComplex(result, z.GetColumns(), ComplexRows(z))) return false;
  for (int c = 0; c < z.GetColumns(); ++c) {
    for (int i = 0; i < ComplexRows(z); ++i) Put(result, c, i, At(z, i, c));
  }
  return true;
}

ZEQ_BUILTIN(BuiltinCDot) {
  const CNumMatrix& a = args[0];
  // With one argument the vector is multiplied by itself. As nothing is conjugated, this is not
  // the squared length: 1 + i alone gives 2i.
  const CNumMatrix& b = argCount > 1 ? args[1] : a;
  if (!IsComplex(a) || a.GetColumns() != 1 || !b.IsSameSize(a)) return false;
  Complex sum;
  for (int k = 0; k < ComplexRows(a); ++k) sum += Times(At(a, k, 0), At(b, k, 0));
  return CreateComplex(result, 1, 1) && (Put(result, 0, 0, sum), true);
}

// A real scalar or one complex number times every element of a complex
// matrix, or the element-wise product of two of the same shape.
ZEQ_BUILTIN(BuiltinCMul) {
  const CNumMatrix &a = args[0], &b = args[1];
  const bool complexA = IsComplex(a), complexB = IsComplex(b);
  // Exactly one operand is a real scalar here. As a scalar is never complex, the complex one is
  // the other, and the factor scales both parts of each pair.
  if (a.IsScalar() != b.IsScalar() && (complexA || complexB)) {
    const double factor = ScalarValue(a.IsScalar() ? a : b);
    return MapPairs(complexA ? a : b, result, [factor](double re, double im) { return Complex(re, im) * factor; });
  }
  if (!complexA || !complexB) return false;
  const bool singleA = a.GetRows() == 2 && a.GetColumns() == 1, singleB = b.GetRows() == 2 && b.GetColumns() == 1;
  // One complex number is a 2 x 1 matrix. If both operands are single, the element-wise branch
  // below handles them as equal shapes: 1 + 2i times 3 + 4i gives 3 - 8 = -5 and 6 + 4 = 10, so -5
  // + 10i.
  if (singleA != singleB) {
    const Complex factor = At(singleA ? a : b, 0, 0);
    return MapPairs(singleA ? b : a, result, [factor](double re, double im) { return Times({re, im}, factor); });
  }
  if (!a.IsSameSize(b) || !result.Copy(a)) return false;
  const double* q = Elements(b);
  double* p = Elements(result);
  for (int k = 0; k < result.GetElementCount(); k += 2) {
    // Both parts of p are read into the product before either is overwritten.
    const Complex product = Times({p[k], p[k + 1]}, {q[k], q[k + 1]});
    p[k] = product.real();
    p[k + 1] = product.imag();
  }
  return true;
}

// Outer product of two complex vectors, vector times matrix, matrix times
// vector, or the product of two complex matrices whose inner dimensions agree.
ZEQ_BUILTIN(BuiltinCMulV) {
  const CNumMatrix &a = args[0], &b = args[1];
  if (IsComplexVector(a) && IsComplexVector(b)) {
    const int n = ComplexRows(a);
    // The outer product is built only for vectors of equal length.
    if (ComplexRows(b) != n || !CreateComplex(result, n, n)) return false;
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) Put(result, i, j, Times(At(a, i, 0), At(b, j, 0)));
    }
    return true;
  }
  if (IsComplexVector(a) && IsComplexMatrix(b)) {
    const int n = ComplexRows(a), m = b.GetColumns();
    // The vector acts as a row from the left, but its product is stored as a column with one
    // complex element per column of b.
    if (ComplexRows(b) != n || !CreateComplex(result, m, 1)) return false;
    for (int c = 0; c < m; ++c) {
      Complex sum;
      for (int k = 0; k < n; ++k) sum += Times(At(a, k, 0), At(b, k, c));
      Put(result, c, 0, sum);
    }
    return true;
  }
  // A vector b has one column, so p = 1 below and matrix times vector needs no branch of its own.
  if (!IsComplexMatrix(a) || !(IsComplexVector(b) || IsComplexMatrix(b))) return false;
  const int n = ComplexRows(a), inner = a.GetColumns(), p = b.GetColumns();
  // Inner dimensions compare complex rows of b with columns of a: a stored as 4 x 3 needs b with 6
  // stored rows.
  if (ComplexRows(b) != inner || !CreateComplex(result, n, p)) return false;
  for (int j = 0; j < p; ++j) {
    for (int i = 0; i < n; ++i) {
      Complex sum;
      for (int k = 0; k < inner; ++k) sum += Times(At(a, i, k), At(b, k, j));
      Put(result, i, j, sum);
    }
  }
  return true;
}
