#include "library/functions/construction_functions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "dsp/kit/stop_check.h"
#include "dsp/numeric/running_sum_fill.h"
#include "dsp/numeric/window_sum.h"
#include "dsp/vec/pairwise_sum.h"
#include "library/eval/ex_eval.h"

namespace {

// The integer value of argument k when it is 1 x 1, else the fallback.
int32_t IntegerOr(int32_t argCount, const CNumMatrix* args, int32_t k, int32_t fallback) {
  return k < argCount && args[k].IsScalar() ? TruncatedOption(ScalarValue(args[k])) : fallback;
}

// A scalar, or a vector of n elements, read element by element.
struct SScalarOrVector {
  const double* m_pValues;
  int m_nStep;
  double operator[](int i) const { return m_pValues[i * m_nStep]; }
};

bool ScalarOrVectorOf(const CNumMatrix& m, int n, SScalarOrVector& out) {
  if (m.IsScalar()) {
    out = {Elements(m), 0};
    return true;
  }
  out = {Elements(m), 1};
  return m.IsVector() && m.GetRows() == n;
}

// The columns of the arguments side by side, when all have the same r >= 2
// rows and together fit a count; else 0.
int SideBySideColumns(int32_t argCount, const CNumMatrix* args) {
  const int rows = args[0].GetRows();
  int64_t columns = 0;
  for (int32_t k = 0; k < argCount; ++k) {
    if (rows < 2 || args[k].GetRows() != rows) return 0;
    columns += args[k].GetColumns();
  }
  return columns <= INT32_MAX ? static_cast<int>(columns) : 0;
}

// The arguments side by side as the columns of an r x (all columns) matrix.
bool JoinColumns(int32_t argCount, const CNumMatrix* args, CNumMatrix& result) {
  const int columns = SideBySideColumns(argCount, args);
  if (columns == 0 || !result.Allocate(args[0].GetRows(), columns)) return false;
  double* out = Elements(result);
  for (int32_t k = 0; k < argCount; ++k) out = std::copy_n(Elements(args[k]), args[k].GetElementCount(), out);
  return true;
}

// Rows firstRow to endRow - 1 of columns first to end - 1 of in (column
// order, rows long) into out, row r of column c at out[c + r stride], along
// the tile's longer side, so that the inner loop runs long. Not inlined:
// inside the block's loop the compiler reloads stride from the stack at
// every element.
[[gnu::noinline]] void TurnTile(const double* in, int64_t rows, int64_t first, int64_t end, int64_t firstRow,
                                int64_t endRow, double* out, int64_t stride) {
  if (endRow - firstRow >= end - first) {
    for (int64_t c = first; c < end; ++c) {
      const double* from = in + c * rows + firstRow;
      const double* const last = in + c * rows + endRow;
#pragma GCC unroll 4
      for (double* to = out + c + firstRow * stride; from < last; to += stride) *to = *from++;
    }
    return;
  }
  // Along rows, a run of columns at a time, which stays in the cache from
  // its first row to its last.
  constexpr int64_t kRun = 256;
  for (int64_t runStart = first; runStart < end; runStart += kRun) {
    const int64_t runEnd = std::min(end, runStart + kRun);
    for (int64_t r = firstRow; r < endRow; ++r) {
      const double* from = in + runStart * rows + r;
      double* to = out + r * stride + runStart;
      double* const last = out + r * stride + runEnd;
#pragma GCC unroll 4
      for (; to < last; from += rows) *to++ = *from;
    }
  }
}

// Writes the columns of parts (each of the given rows), side by side,
// turned into out, whose columns are stride (all the parts' columns) long:
// row r of column c goes to out[c + r stride]. A matrix of the most
// elements takes seconds to turn. Each block writes a band of out's columns:
// whole ones where they are short, else the same stretch of 8 of them. So
// out's memory, taken as it is first written, is taken a block at a time
// and not all by the first. False when stopped, with out partly written.
bool TurnInto(std::span<const CNumMatrix> parts, int rows, int stride, double* out, CStopCheck& stop) {
  const int64_t band = std::min<int64_t>(rows, std::max<int64_t>(8, CStopCheck::UnitsPerBlock(stride)));
  const int64_t span = std::min<int64_t>(stride, CStopCheck::UnitsPerBlock(band));
  const int64_t spans = (stride + span - 1) / span;
  return stop.ForEach(0, (rows + band - 1) / band * spans, 1, [&](int64_t block) {
    const int64_t firstRow = block / spans * band, endRow = std::min<int64_t>(rows, firstRow + band);
    const int64_t first = block % spans * span, end = std::min<int64_t>(stride, first + span);
    int64_t offset = 0;  // the part's first column among all
    for (const CNumMatrix& part : parts) {
      const int64_t columns = part.GetColumns();
      if (first < offset + columns && offset < end)
        TurnTile(Elements(part), rows, std::max<int64_t>(first - offset, 0), std::min(end - offset, columns),
                 firstRow, endRow, out + offset, stride);
      offset += columns;
    }
  });
}

}  // namespace

ZEQ_BUILTIN(BuiltinFill) {
  const CNumMatrix& countArg = args[0];
  if (!countArg.IsVector() && !countArg.IsScalar()) return false;
  int32_t count = countArg.GetRows();
  if (countArg.IsScalar() && !ReadCount(ScalarValue(countArg), count)) return false;
  if (count < 1) return false;
  if ((argCount > 1 && !args[1].IsScalar()) || (argCount > 2 && !args[2].IsScalar())) return false;
  const double step = ScalarOr(argCount, args, 2, 0.0);
  if (!result.Allocate(count, 1)) return false;
  double* out = Elements(result);
  const double start = ScalarOr(argCount, args, 1, 0.0);
  // The most elements take seconds to fill.
  const std::function<bool()> stopped = eval.StopTest();
  CStopCheck stop(stopped);
  const auto units = static_cast<int32_t>(CStopCheck::UnitsPerBlock(1));
  for (int32_t first = 0; first < count;) {
    if (stop()) return false;
    const int32_t end = count - first > units ? first + units : count;
    RunningSumFill(out, first, end, count, start, step);
    first = end;
  }
  return true;
}

ZEQ_BUILTIN(BuiltinInit) {
  if (!args[0].IsScalar() || (argCount > 1 && !args[1].IsScalar())) return false;
  int32_t rows = 0, columns = 0;
  if (!ReadCount(ScalarValue(args[0]), rows) || !CountOr(argCount, args, 1, 1, columns)) return false;
  return rows >= 1 && columns >= 1 && result.CreateFilled(ScalarOr(argCount, args, 2, 0.0), rows, columns);
}

// (v, mode, a [, b] [, source]): the source rows whose v is below a (mode
// 0), above a (mode 1) or strictly between a and b (mode 2).
ZEQ_BUILTIN(BuiltinVSubC) {
  const CNumMatrix& v = args[0];
  if (!v.IsVector() || !args[1].IsScalar() || !args[2].IsScalar()) return false;
  const int32_t mode = TruncatedOption(ScalarValue(args[1]));
  const double a = ScalarValue(args[2]);
  double b = 0.0;
  int32_t sourceIndex = 3;
  if (mode == 2) {
    if (argCount < 4 || !args[3].IsScalar() || !(ScalarValue(args[3]) > a)) return false;
    b = ScalarValue(args[3]);
    sourceIndex = 4;
  } else if (mode != 0 && mode != 1) {
    return false;
  }
  const CNumMatrix& source = sourceIndex < argCount ? args[sourceIndex] : v;
  const int n = v.GetRows();
  if (source.GetRows() != n) return false;
  std::vector<int> selected;
  const double* x = Elements(v);
  for (int i = 0; i < n; ++i) {
    if (mode == 0 ? x[i] < a : mode == 1 ? x[i] > a : (a < x[i] && x[i] < b)) selected.push_back(i);
  }
  const int count = static_cast<int>(selected.size());
  if (count == 0 || !result.Allocate(count, source.GetColumns())) return false;
  for (int c = 0; c < source.GetColumns(); ++c) {
    const double* in = source.GetColumnPtr(c);
    double* out = count == 1 ? Elements(result) + c : result.GetColumnPtr(c);
    for (int j = 0; j < count; ++j) out[j] = in[selected[j]];
  }
  return true;
}

ZEQ_BUILTIN(BuiltinVSubN) {
  const CNumMatrix& m = args[0];
  const int rows = m.GetRows();
  if (rows < 2) return false;
  const int32_t offset = IntegerOr(argCount, args, 1, 0);
  if (offset < 0 || offset > rows) return false;
  int32_t count = 0;
  if (!CountOr(argCount, args, 2, rows - offset, count)) return false;
  if (count < 2 || count > rows - offset || !result.Allocate(count, m.GetColumns())) return false;
  for (int c = 0; c < m.GetColumns(); ++c) std::copy_n(m.GetColumnPtr(c) + offset, count, result.GetColumnPtr(c));
  return true;
}

// A vector or a number stays as it is.
ZEQ_BUILTIN(BuiltinTrn) {
  const CNumMatrix& m = args[0];
  if (!m.IsMatrix()) return result.Copy(m);
  const std::function<bool()> stopped = eval.StopTest();
  CStopCheck stop(stopped);
  return result.Allocate(m.GetColumns(), m.GetRows()) &&
         TurnInto(std::span(&m, 1), m.GetRows(), m.GetColumns(), Elements(result), stop);
}

ZEQ_BUILTIN(BuiltinMul) {
  const CNumMatrix &a = args[0], &b = args[1];
  if (!a.IsVector() || !b.IsVector()) return result.Copy(a) && result.Multiply(b);
  const int n = a.GetRows(), m = b.GetRows();
  if (!result.Allocate(n, m)) return false;
  for (int j = 0; j < m; ++j) {
    double* out = result.GetColumnPtr(j);
    for (int i = 0; i < n; ++i) out[i] = Elements(a)[i] * Elements(b)[j];
  }
  return true;
}

ZEQ_BUILTIN(BuiltinVVGet) {
  const CNumMatrix& v = args[0];
  if (!v.IsVector()) return false;
  const long long n = v.GetRows();
  const long long start = IntegerOr(argCount, args, 1, 0), step = IntegerOr(argCount, args, 2, 1);
  int32_t count = 0;
  if (!CountOr(argCount, args, 3, static_cast<int32_t>(n), count) || count < 1 || step == 0) return false;
  const long long last = start + (count - 1) * step;
  if (start < 0 || start >= n || last < 0 || last >= n || !result.Allocate(count, 1)) return false;
  for (int j = 0; j < count; ++j) Elements(result)[j] = Elements(v)[start + j * step];
  return true;
}

ZEQ_BUILTIN(BuiltinVVSet) {
  const CNumMatrix &v = args[0], &values = args[1];
  if (!v.IsVector() || !(values.IsVector() || values.IsScalar())) return false;
  const long long n = v.GetRows();
  const long long start = IntegerOr(argCount, args, 2, 0), step = IntegerOr(argCount, args, 3, 1);
  int32_t count = values.GetRows();
  if (!values.IsVector() && !CountOr(argCount, args, 4, static_cast<int32_t>(n), count)) return false;
  if (step == 0 || count < 1) return false;
  const long long last = start + (count - 1) * step;
  if (start < 0 || start >= n || last < 0 || last >= n || !result.Copy(v)) return false;
  const int valueStep = values.IsVector() ? 1 : 0;
  for (int j = 0; j < count; ++j) Elements(result)[start + j * step] = Elements(values)[j * valueStep];
  return true;
}

ZEQ_BUILTIN(BuiltinVV) {
  long long total = 0;
  for (int32_t k = 0; k < argCount; ++k) {
    if (!args[k].IsScalar() && !args[k].IsVector()) return false;
    total += args[k].GetRows();
  }
  if (total > INT32_MAX || !result.Allocate(static_cast<int>(total), 1)) return false;
  double* out = Elements(result);
  for (int32_t k = 0; k < argCount; ++k) out = std::copy_n(Elements(args[k]), args[k].GetRows(), out);
  return true;
}

ZEQ_BUILTIN(BuiltinVVCat) {
  const int n = args[0].GetRows();
  for (int32_t k = 0; k < argCount; ++k) {
    if (!args[k].IsVector() || args[k].GetRows() != n) return false;
  }
  if (static_cast<long long>(n) * argCount > INT32_MAX || !result.Allocate(n * argCount, 1)) return false;
  double* out = Elements(result);
  for (int i = 0; i < n; ++i) {
    for (int32_t k = 0; k < argCount; ++k) *out++ = Elements(args[k])[i];
  }
  return true;
}

ZEQ_BUILTIN(BuiltinVMCol) { return JoinColumns(argCount, args, result); }

// The arguments' columns as the rows of the result; one vector stays a column.
ZEQ_BUILTIN(BuiltinVMRow) {
  const int rows = args[0].GetRows(), columns = SideBySideColumns(argCount, args);
  if (columns == 1) return result.Copy(args[0]);
  if (columns == 0 || !result.Allocate(columns, rows)) return false;
  const std::function<bool()> stopped = eval.StopTest();
  CStopCheck stop(stopped);
  return TurnInto(std::span(args, argCount), rows, columns, Elements(result), stop);
}

// (v, m [, ignored] [, invalid]): v resampled linearly to m points; next to
// an invalid marker the nearer sample is taken, so the marker spreads over
// the nearer half of the gap.
ZEQ_BUILTIN(BuiltinInterp) {
  const CNumMatrix& v = args[0];
  if (!v.IsVector() || !args[1].IsScalar()) return false;
  const int n = v.GetRows();
  int32_t m = 0;
  if (!ReadCount(ScalarValue(args[1]), m) || m < 2 || !result.Allocate(m, 1)) return false;
  const double* in = Elements(v);
  double* out = Elements(result);
  if (m == n) return std::copy_n(in, n, out), true;
  const bool marked = argCount > 3;
  const double marker = marked ? args[3].GetAt(0, 0) : 0.0;
  const double step = static_cast<double>(n - 1) / (m - 1);
  out[0] = in[0];
  out[m - 1] = in[n - 1];
  double p = 0.0;
  for (int j = 1; j < m - 1; ++j) {
    p += step;
    const int i = std::min(static_cast<int>(p), n - 2);
    const double f = p - i;
    if (f == 0.0) {
      out[j] = in[i];
    } else if (marked && (in[i] == marker || in[i + 1] == marker)) {
      out[j] = f < 0.5 ? in[i] : in[i + 1];
    } else {
      out[j] = in[i] + (in[i + 1] - in[i]) * f;
    }
  }
  return true;
}

ZEQ_BUILTIN(BuiltinSelect) {
  const CNumMatrix& x = args[0];
  if (!x.IsVector()) return false;
  const int n = x.GetRows();
  SScalarOrVector t, a, b;
  if (!ScalarOrVectorOf(args[1], n, t) || !ScalarOrVectorOf(args[2], n, a) || !ScalarOrVectorOf(args[3], n, b)) {
    return false;
  }
  if (!result.Allocate(n, 1)) return false;
  const double* in = Elements(x);
  for (int i = 0; i < n; ++i) Elements(result)[i] = (in[i] <= t[i] || std::isnan(in[i])) ? a[i] : b[i];
  return true;
}

// Coefficients in ascending powers, evaluated by Horner's scheme.
ZEQ_BUILTIN(BuiltinRPoly) {
  const CNumMatrix& c = args[0];
  if (c.GetColumns() != 1) return false;
  const double* coefficients = Elements(c);
  const int count = c.GetRows();
  return MapElements(args[1], result, [coefficients, count](double x) {
    double sum = coefficients[count - 1];
    for (int i = count - 2; i >= 0; --i) sum = sum * x + coefficients[i];
    return sum;
  });
}

// The least-squares line through y over x (default 0, 1, ...): (intercept,
// slope). Abscissae that are all equal have no line.
ZEQ_BUILTIN(BuiltinRPolyReg) {
  const CNumMatrix& y = args[1];
  if (!args[0].IsScalar() || TruncatedOption(ScalarValue(args[0])) != 1 || !y.IsVector() || y.GetRows() <= 2) {
    return false;
  }
  const int n = y.GetRows();
  const bool given = argCount > 2 && args[2].IsSameSize(y);
  const double* abscissae = given ? Elements(args[2]) : nullptr;
  auto xAt = [abscissae](size_t i) { return abscissae ? abscissae[i] : static_cast<double>(i); };
  const double* values = Elements(y);
  const auto count = static_cast<size_t>(n);
  const double mx = vec::PairwiseSum<double>(count, xAt) / n;
  const double my = vec::PairwiseSum(values, count) / n;
  const double sxx = vec::PairwiseSum<double>(count, [&](size_t i) { return (xAt(i) - mx) * (xAt(i) - mx); });
  const double sxy = vec::PairwiseSum<double>(count, [&](size_t i) { return (xAt(i) - mx) * (values[i] - my); });
  if (!(sxx > 0.0) || !result.Allocate(2, 1)) return false;
  const double slope = sxy / sxx;
  Elements(result)[0] = my - slope * mx;
  Elements(result)[1] = slope;
  return true;
}

// (v [, mode [, half width [, step]]]): means over windows of 2 w + 1
// samples (clipped at the ends), one every step samples.
ZEQ_BUILTIN(BuiltinSmooth) {
  const CNumMatrix& v = args[0];
  if (!v.IsVector()) return false;
  if (argCount > 1 && args[1].IsScalar() && TruncatedOption(ScalarValue(args[1])) != 0) return false;
  const int n = v.GetRows();
  int32_t w = 0, step = 0;
  if (!CountOr(argCount, args, 2, 1, w) || !CountOr(argCount, args, 3, 1, step)) return false;
  if (w < 1 || w > n / 2 || step < 1 || step > n / 2 || !result.Allocate(n / step, 1)) return false;
  WindowMeans(Elements(v), n, w, w, step, Elements(result), n / step);
  return true;
}

ZEQ_BUILTIN(BuiltinYDiff) {
  const CNumMatrix& y = args[0];
  if (!y.IsVector()) return false;
  const int n = y.GetRows();
  if (!result.Allocate(n - 1, 1)) return false;
  const double* in = Elements(y);
  double* out = Elements(result);
  if (argCount > 1 && args[1].IsSameSize(y)) {
    const double* x = Elements(args[1]);
    for (int i = 0; i + 1 < n; ++i) {
      const double dx = x[i + 1] - x[i];
      out[i] = dx > 0.0 ? (in[i + 1] - in[i]) / dx : 0.0;
    }
    return true;
  }
  double dt = ScalarOr(argCount, args, 1, 1.0);
  if (!(dt > 0.0)) dt = 1.0;
  for (int i = 0; i + 1 < n; ++i) out[i] = (in[i + 1] - in[i]) / dt;
  return true;
}

ZEQ_BUILTIN(BuiltinYInt) {
  const CNumMatrix& y = args[0];
  if (!y.IsVector()) return false;
  const int n = y.GetRows();
  if (!result.Allocate(n + 1, 1)) return false;
  const double* in = Elements(y);
  double* out = Elements(result);
  out[0] = ScalarOr(argCount, args, 2, 0.0);
  const bool edges = argCount > 1 && args[1].IsVector() && args[1].GetRows() == n + 1;
  const double dt = ScalarOr(argCount, args, 1, 1.0);
  for (int i = 0; i < n; ++i) {
    const double width = edges ? Elements(args[1])[i + 1] - Elements(args[1])[i] : dt;
    out[i + 1] = out[i] + width * in[i];
  }
  return true;
}
