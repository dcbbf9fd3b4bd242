#include "library/functions/interval_functions.h"

#include <cmath>
#include <vector>

#include "dsp/statistics/histogram.h"
#include "dsp/statistics/order_statistics.h"
#include "dsp/vec/pairwise_sum.h"

namespace {

struct SIntervals {
  std::vector<double> m_lower, m_upper;
};

// The intervals that one to three limit arguments give: one matrix of
// (lower, upper) rows or one vector of edges; two vectors (or scalars) of
// lower and upper limits; or lo, hi and a count of even intervals. Every
// upper limit must exceed its lower one.
bool ParseIntervalLimits(int32_t count, const CNumMatrix* limits, SIntervals& out) {
  out.m_lower.clear();
  out.m_upper.clear();
  if (count == 1) {
    const CNumMatrix& m = limits[0];
    if (m.GetRows() < 2 || m.GetColumns() > 2) return false;
    const double* p = Elements(m);
    const int rows = m.GetRows();
    if (m.GetColumns() == 2) {
      out.m_lower.assign(p, p + rows);
      out.m_upper.assign(p + rows, p + 2 * rows);
    } else {
      out.m_lower.assign(p, p + rows - 1);
      out.m_upper.assign(p + 1, p + rows);
    }
  } else if (count == 2) {
    const CNumMatrix &lower = limits[0], &upper = limits[1];
    if (lower.GetColumns() != 1 || !lower.IsSameSize(upper)) return false;
    out.m_lower.assign(Elements(lower), Elements(lower) + lower.GetRows());
    out.m_upper.assign(Elements(upper), Elements(upper) + upper.GetRows());
  } else if (count == 3) {
    if (!limits[0].IsScalar() || !limits[1].IsScalar() || !limits[2].IsScalar()) return false;
    const double lo = ScalarValue(limits[0]), hi = ScalarValue(limits[1]);
    int32_t n = 0;
    if (!ReadCount(ScalarValue(limits[2]), n) || !(lo < hi) || n < 1) return false;
    const double width = (hi - lo) / n;
    double lower = lo;
    for (int32_t i = 0; i < n; ++i, lower += width) {
      out.m_lower.push_back(lower);
      out.m_upper.push_back(lower + width);
    }
  } else {
    return false;
  }
  for (size_t i = 0; i < out.m_lower.size(); ++i) {
    if (!(out.m_upper[i] > out.m_lower[i])) return false;
  }
  return true;
}

bool AdoptVector(const std::vector<double>& values, CNumMatrix& result) {
  const int n = static_cast<int>(values.size());
  if (!result.Allocate(n, 1)) return false;
  std::copy(values.begin(), values.end(), Elements(result));
  return true;
}

double Weight(int32_t kind, double x, double lo, double hi) {
  const double c = (lo + hi) / 2;
  switch (kind) {
    case 1:
      return x >= c ? 1.0 - (x - c) / (hi - c) : (x - lo) / (c - lo);
    case 2:
      return (std::cos((x - c) * (8.0 * std::atan(1.0) / (hi - lo))) + 1.0) * 0.5;
    case 3:
      return 0.54 + 0.46 * std::cos((x - c) * (8.0 * std::atan(1.0) / (hi - lo)));
    default:
      return 1.0;
  }
}

}  // namespace

ZEQ_BUILTIN(BuiltinSum) {
  const CNumMatrix& x = args[0];
  if (argCount == 1) return x.Statistic(result, 2);
  SIntervals intervals;
  if (!x.IsVector() || !ParseIntervalLimits(argCount - 1, args + 1, intervals)) return false;
  const int n = x.GetRows();
  std::vector<double> sums;
  for (size_t j = 0; j < intervals.m_lower.size(); ++j) {
    const double a = std::trunc(intervals.m_lower[j]), b = std::trunc(intervals.m_upper[j]);
    if (!(a >= 0.0 && b < n && a <= b)) return false;
    sums.push_back(vec::PairwiseSum(Elements(x) + static_cast<size_t>(a), static_cast<size_t>(b - a) + 1));
  }
  return AdoptVector(sums, result);
}

// (x, y, weighting, limits): per interval the weighted sum of the y whose x
// lies in it, x taken as ascending. Codes beyond 3 weigh every point 1.
ZEQ_BUILTIN(BuiltinWSum) {
  const CNumMatrix &x = args[0], &y = args[1];
  SIntervals intervals;
  if (!x.IsVector() || !x.IsSameSize(y) || !args[2].IsScalar()) return false;
  if (!ParseIntervalLimits(argCount - 3, args + 3, intervals)) return false;
  const int32_t kind = TruncatedOption(ScalarValue(args[2]));
  std::vector<double> sums;
  for (size_t j = 0; j < intervals.m_lower.size(); ++j) {
    const double lo = intervals.m_lower[j], hi = intervals.m_upper[j];
    double sum = 0.0;
    for (int i = 0; i < x.GetRows() && !(Elements(x)[i] > hi); ++i) {
      if (Elements(x)[i] >= lo) sum += Weight(kind, Elements(x)[i], lo, hi) * Elements(y)[i];
    }
    sums.push_back(sum);
  }
  return AdoptVector(sums, result);
}

ZEQ_BUILTIN(BuiltinHist) {
  SIntervals intervals;
  if (!args[0].IsValid() || !ParseIntervalLimits(argCount - 1, args + 1, intervals)) return false;
  const int k = static_cast<int>(intervals.m_lower.size());
  if (!result.CreateFilled(0.0, k, 1)) return false;
  CountInIntervals(Elements(args[0]), args[0].GetElementCount(), intervals.m_lower.data(), intervals.m_upper.data(),
                   k, Elements(result));
  return true;
}

// (mode, x [, key]): rows (modes 0, 1) or columns (2, 3) of x in ascending
// (even mode) or descending order of the key column or row. The sort is
// stable, and NaN keys come last.
ZEQ_BUILTIN(BuiltinSort) {
  const CNumMatrix& x = args[1];
  if (!args[0].IsScalar() || x.GetRows() < 2) return false;
  const int32_t mode = TruncatedOption(ScalarValue(args[0]));
  if (mode < 0 || mode > 3) return false;
  const bool byRows = mode < 2, descending = (mode & 1) != 0;
  const int rows = x.GetRows(), columns = x.GetColumns();
  int32_t key = 0;
  if (argCount > 2) {
    if (!args[2].IsScalar()) return false;
    key = TruncatedOption(ScalarValue(args[2]));
    if (key < 0 || key >= (byRows ? columns : rows)) return false;
  }
  const int entries = byRows ? rows : columns;
  // Rows are ordered by a column, which lies in one piece; a row's keys are
  // gathered first.
  std::vector<double> gathered;
  if (!byRows) {
    gathered.resize(entries);
    for (int e = 0; e < entries; ++e) gathered[e] = x.GetAt(key, e);
  }
  const double* keys = byRows ? x.GetColumnPtr(key) : gathered.data();
  std::vector<int> order(entries);
  StableOrder(keys, entries, descending, order.data());
  if (!result.Allocate(rows, columns)) return false;
  for (int c = 0; c < columns; ++c) {
    double* out = Elements(result) + static_cast<size_t>(c) * rows;
    if (byRows) {
      const double* in = Elements(x) + static_cast<size_t>(c) * rows;
      for (int r = 0; r < rows; ++r) out[r] = in[order[r]];
    } else {
      std::copy_n(Elements(x) + static_cast<size_t>(order[c]) * rows, rows, out);
    }
  }
  return true;
}

// (x [, q]): the median, or the quantiles q (a scalar or a vector, each in
// 0..1) of the vector x, interpolated linearly.
ZEQ_BUILTIN(BuiltinMedian) {
  const CNumMatrix& x = args[0];
  if (!x.IsVector()) return false;
  const CNumMatrix half(0.5);
  const CNumMatrix& q = argCount > 1 ? args[1] : half;
  if (!q.IsScalar() && !q.IsVector()) return false;
  const double* fractions = Elements(q);
  const int count = q.GetRows();
  for (int k = 0; k < count; ++k) {
    if (!(fractions[k] >= 0.0 && fractions[k] <= 1.0)) return false;
  }
  std::vector<double> work(Elements(x), Elements(x) + x.GetRows());
  if (!result.Create(count, 1)) return false;
  Quantiles(work.data(), x.GetRows(), fractions, count, Elements(result));
  return true;
}
