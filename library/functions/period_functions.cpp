/*
 * Lets an expression fold a periodic signal through the combined operations of CPeriodFoldBuffer.
 * The mode in the first argument picks the operation and settles what the fourth and fifth
 * arguments mean, so these are read differently per mode. Options and shapes are checked before
 * the samples are used, and a check that fails returns false with the result untouched. The buffer
 * fills local vectors, which are copied into the result once it has succeeded.
 */
#include "library/functions/period_functions.h"

#include <algorithm>
#include <vector>

#include "library/functions/period_fold_buffer.h"

namespace {

// A template: at least 2 rows of mean and deviation.
bool IsTemplate(const CNumMatrix& m) { return m.GetRows() >= 2 && m.GetColumns() == 2; }

bool ColumnResult(const std::vector<double>& values, CNumMatrix& result) {
  if (!result.Allocate(static_cast<int>(values.size()), 1)) return false;
  std::copy(values.begin(), values.end(), Elements(result));
  return true;
}

}  // namespace

ZEQ_BUILTIN(BuiltinQRTK1) {
  if (argCount < 4 || !args[0].IsScalar()) return false;
  const int mode = TruncatedOption(ScalarValue(args[0]));
  if (mode < 0 || mode > 3) return false;
  const CNumMatrix& x = args[1];
  if (!x.IsVector() || !args[2].IsScalar()) return false;
  const int rows = x.GetRows();
  const bool asIs = ScalarValue(args[2]) == 1.0;
  int method = 0;
  // In mode 3 the fifth argument is the template, so a method is read in the other modes only. A
  // fifth argument that is no scalar leaves method 0.
  if (mode != 3 && argCount >= 5 && args[4].IsScalar()) {
    method = TruncatedOption(ScalarValue(args[4]));
    if (method != 0 && method != 1) return false;
  }

  if (mode == 0) {
    if (!args[3].IsScalar()) return false;
    const int period = TruncatedOption(ScalarValue(args[3]));
    // The product is taken in long long because 4 * period can pass the range of int. Periods of 1
    // to 3 can get through here; Load refuses them.
    if (static_cast<long long>(rows) < 4LL * period || period < 1) return false;
    std::vector<double> mean;
    std::vector<double> deviation;
    if (!CPeriodFoldBuffer::BuildTemplate(Elements(x), rows, period, asIs, method, mean, deviation)) return false;
    if (!result.Create(period, 2)) return false;
    std::copy(mean.begin(), mean.end(), Elements(result));
    std::copy(deviation.begin(), deviation.end(), Elements(result) + period);
    return true;
  }

  const CNumMatrix& t = args[mode == 3 ? 4 : 3];
  if (mode == 3 && argCount < 5) return false;
  if (!IsTemplate(t)) return false;
  const int period = t.GetRows();
  if (static_cast<long long>(rows) < 4LL * period) return false;
  const double* mean = t.GetColumnPtr(0);
  const double* deviation = t.GetColumnPtr(1);
  std::vector<double> out;
  switch (mode) {
    case 1:
      return CPeriodFoldBuffer::MatchTemplate(Elements(x), rows, period, asIs, method, mean, deviation, out) &&
             ColumnResult(out, result);
    case 2: {
      int index = -1;
      const bool located =
          CPeriodFoldBuffer::LocatePhase(Elements(x), rows, period, asIs, method, mean, deviation, 3.0, index);
      // The result is filled even when locating fails. A peak not above 1 - 1/3 gives -1 and the
      // call still succeeds.
      return result.CreateFilled(index, 1, 1) && located;
    }
    default: {
      if (!args[3].IsScalar()) return false;
      const int offset = TruncatedOption(ScalarValue(args[3]));
      if (offset < 0 || offset >= rows) return false;
      return CPeriodFoldBuffer::RemovePattern(Elements(x), rows, period, asIs, mean, offset, out) &&
             ColumnResult(out, result);
    }
  }
}
