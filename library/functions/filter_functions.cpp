#include "library/functions/filter_functions.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <span>
#include <string>
#include <vector>

#include "dsp/filters/fir_filter.h"
#include "dsp/filters/iir_filter.h"
#include "library/eval/ex_eval.h"

namespace {

// The decimation factor of argument k: used when 1 x 1 and at least 2.
int DecimationFactor(int32_t argCount, const CNumMatrix* args, int k) {
  return std::max(1, TruncatedOption(ScalarOr(argCount, args, k, 1.0)));
}

// How many of count outputs a factor keeps: those at 0, factor, 2 factor,
// ... (a factor near the largest integer keeps the first alone).
int DecimatedCount(int count, int factor) { return count > 0 ? (count - 1) / factor + 1 : 0; }

// Keeps the outputs at 0, factor, 2 factor, ... of the column result.
void Decimate(CNumMatrix& result, int factor) {
  if (factor < 2) return;
  const int kept = DecimatedCount(result.GetRows(), factor);
  CNumMatrix thinned;
  if (!thinned.Allocate(kept, 1)) return;
  for (int i = 0; i < kept; ++i) Elements(thinned)[i] = Elements(result)[i * factor];
  result = std::move(thinned);
}

// Every column of x through one filter in turn, its state running on from
// one column into the next; false when process says a column was not done.
// process writes every output of its column, so the result is not zeroed
// first: an hour of samples would take seconds that no stop test cuts.
template <typename F>
bool FilterColumns(const CNumMatrix& x, CNumMatrix& result, F process) {
  if (x.GetRows() < 2 || !result.Allocate(x.GetRows(), x.GetColumns())) return false;
  for (int c = 0; c < x.GetColumns(); ++c)
    if (!process(x.GetColumnPtr(c), result.GetColumnPtr(c), x.GetRows())) return false;
  return true;
}

}  // namespace

// (f1, f2 [, order [, ripple [, atten [, stop [, type [, X]]]]]]): the
// coefficients (numerator in column 0, denominator in column 1), or X with
// every column filtered.
ZEQ_BUILTIN(BuiltinIIR1) {
  const double f1 = ScalarOr(argCount, args, 0, 0.0), f2 = ScalarOr(argCount, args, 1, 0.0);
  const double order = ScalarOr(argCount, args, 2, 5.0);
  const double ripple = ScalarOr(argCount, args, 3, 0.5);
  const double attenuation = ScalarOr(argCount, args, 4, 40.0);
  const bool stop = ScalarOr(argCount, args, 5, 0.0) != 0.0;
  const int32_t type = TruncatedOption(ScalarOr(argCount, args, 6, 3.0));
  CIirFilter filter;
  if (!filter.Design(f1, f2, order, ripple, attenuation, stop, type)) return false;
  if (argCount > 7) {
    return FilterColumns(args[7], result, [&](const double* in, double* out, int n) {
      filter.Process(in, out, n, false);
      return true;
    });
  }
  const std::span<const double> b = filter.Numerator(), a = filter.Denominator();
  if (!result.Create(static_cast<int>(std::max(a.size(), b.size())), 2)) return false;
  std::copy(b.begin(), b.end(), result.GetColumnPtr(0));
  std::copy(a.begin(), a.end(), result.GetColumnPtr(1));
  return true;
}

// (C, S, x [, D]): x through the filter of C (numerator, denominator),
// continuing from the input and output histories in S, which is written back.
ZEQ_BUILTIN(BuiltinIIR2) {
  CNumMatrix &c = args[0], &state = args[1], &x = args[2];
  const int m = c.GetRows();
  if (m < 2 || c.GetColumns() != 2 || !state.IsSameSize(c) || x.GetColumns() != 1) return false;
  CIirFilter filter;
  const std::span<const double> b(c.GetColumnPtr(0), m), a(c.GetColumnPtr(1), m);
  if (!filter.SetCoefficients(a, b)) return false;
  std::copy_n(state.GetColumnPtr(0), m, filter.InputHistory().begin());
  std::copy_n(state.GetColumnPtr(1), m, filter.OutputHistory().begin());
  result = std::move(x);  // filtered in place
  filter.Process(Elements(result), Elements(result), result.GetRows(), false);
  std::copy_n(filter.InputHistory().begin(), m, state.GetColumnPtr(0));
  std::copy_n(filter.OutputHistory().begin(), m, state.GetColumnPtr(1));
  state.m_bChanged = true;  // the evaluator writes it back to its table
  Decimate(result, DecimationFactor(argCount, args, 3));
  return true;
}

// (f1, f2, N [, X]): the windowed-sinc coefficients of odd length, or X with
// every column filtered. A length that is no 1 x 1 is the argument count.
ZEQ_BUILTIN(BuiltinFIR1) {
  const double f1 = ScalarOr(argCount, args, 0, 0.0), f2 = ScalarOr(argCount, args, 1, 0.0);
  int32_t length = argCount;
  if (args[2].IsScalar() && !ReadCount(ScalarValue(args[2]), length)) return false;
  // The filter holds length + 1 taps at most, as a matrix holds its elements.
  if (!CNumMatrix::FitsStorage(static_cast<long long>(length) + 1)) {
    eval.Refuse(L"a filter of " + std::to_wstring(length) + L" taps is more than a matrix holds");
    return false;
  }
  // A long filter takes seconds to design, and longer to run over a signal.
  const std::function<bool()> stopped = eval.StopTest();
  CFirFilter filter;
  if (!filter.Design(f1, f2, length, stopped)) return false;
  if (argCount > 3) {
    return FilterColumns(args[3], result,
                         [&](const double* in, double* out, int n) { return filter.Process(in, out, n, stopped); });
  }
  const std::span<const double> coefficients = filter.Coefficients();
  if (!result.Allocate(filter.GetLength(), 1)) return false;
  std::copy(coefficients.begin(), coefficients.end(), Elements(result));
  return true;
}

// (B, S, x [, D]): x (one sample or a column) through the FIR filter B whose
// delay line S (the last inputs, oldest first) is written back. B's last
// coefficient weighs the newest sample.
ZEQ_BUILTIN(BuiltinFIR2) {
  const CNumMatrix& b = args[0];
  CNumMatrix& state = args[1];
  const CNumMatrix& x = args[2];
  const int m = b.GetRows();
  if (!b.IsVector() || !state.IsSameSize(b) || !(x.IsScalar() || x.IsVector())) return false;
  const int n = x.GetRows();
  const int factor = x.IsVector() ? DecimationFactor(argCount, args, 3) : 1;
  if (!result.Allocate(DecimatedCount(n, factor), 1)) return false;
  const double *coefficients = Elements(b), *in = Elements(x);
  double *delay = Elements(state), *out = Elements(result);
  for (int i = 0; i < n; ++i) {
    std::copy(delay + 1, delay + m, delay);
    delay[m - 1] = in[i];
    if (i % factor == 0) out[i / factor] = std::inner_product(delay, delay + m, coefficients, 0.0);
  }
  state.m_bChanged = true;  // the evaluator writes it back to its table
  return true;
}
