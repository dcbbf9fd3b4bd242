#include "dsp/numeric/window_sum.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Windows of up to this many values are summed value by value.
constexpr int kDirectWindowWidth = 16;
// The fall of the window's magnitude below its peak after which the
// compensated sum's own rounding could show.
constexpr double kLargestMagnitudeFall = 0x1p-26;
// Windows summed value by value a block at a time, so that the block stays
// in the cache while each offset of the window adds its values.
constexpr int kWindowBlock = 1024;

double DirectWindowSum(const double* x, int first, int last) {
  double sum = 0.0;
  for (int j = first; j <= last; ++j) sum += x[j];
  return sum;
}

// The window of output k: its first and last index within 0 to n - 1.
struct SWindow {
  int first, last;
};
SWindow WindowOf(int k, int n, int before, int after, int step) {
  const long long centre = static_cast<long long>(k) * step;
  return {static_cast<int>(std::max(centre - before, 0LL)),
          static_cast<int>(std::min(centre + after, static_cast<long long>(n) - 1))};
}

// Narrow windows (or windows that do not overlap), value by value. With a
// step of 1 the windows inside the sequence add their values offset by
// offset, in the same order, which the compiler vectorises.
void DirectSums(const double* x, int n, int before, int after, int step, double* sums, int count) {
  int inside = count, end = count;
  if (step == 1) {
    inside = std::min(before, count);
    end = std::max(inside, std::min(count, n - after));
  }
  for (int k = inside; k < end; k += kWindowBlock) {
    const int stop = std::min(end, k + kWindowBlock);
    for (int i = k; i < stop; ++i) sums[i] = x[i - before];
    for (int d = 1 - before; d <= after; ++d) {
      for (int i = k; i < stop; ++i) sums[i] += x[i + d];
    }
  }
  const auto atEdge = [&](int k) {
    const SWindow w = WindowOf(k, n, before, after, step);
    sums[k] = DirectWindowSum(x, w.first, w.last);
  };
  for (int k = 0; k < inside; ++k) atEdge(k);
  for (int k = end; k < count; ++k) atEdge(k);
}

// Blocks taken together, so that the processor overlaps their chains of
// additions.
constexpr int kRunBlocks = 4;

// For the count blocks of the given length from start on: the running sums
// of each block from its start and from its end.
template <int count>
void BlockRuns(const double* x, int start, int length, double* fromStart, double* toEnd) {
  double up[count] = {}, down[count] = {};
  for (int i = 0; i < length; ++i) {
    for (int b = 0; b < count; ++b) {
      const int first = start + b * length, last = first + length - 1;
      up[b] += x[first + i];
      fromStart[first + i] = up[b];
      down[b] += x[last - i];
      toEnd[last - i] = down[b];
    }
  }
}

// Wide windows: the sequence is cut into blocks of the window's width, so
// that a window either is one block or takes the end of one block and the
// start of the next. Each block's running sums from its start and from its
// end then give every window's sum as a sum of the window's own values
// alone: no value is ever taken out again, so a NaN, an infinity or a large
// value reaches only the windows that hold it.
void SplitSums(const double* x, int n, int before, int after, int step, double* sums, int count) {
  const int width = before + after + 1;
  const auto fromStart = std::make_unique_for_overwrite<double[]>(static_cast<size_t>(n));
  const auto toEnd = std::make_unique_for_overwrite<double[]>(static_cast<size_t>(n));
  int start = 0;
  for (; start + kRunBlocks * width <= n; start += kRunBlocks * width)
    BlockRuns<kRunBlocks>(x, start, width, fromStart.get(), toEnd.get());
  for (; start < n; start += width) BlockRuns<1>(x, start, std::min(width, n - start), fromStart.get(), toEnd.get());
  // A window clipped at an end: of its block's end or start, or within one.
  const auto clipped = [&](int k) {
    const SWindow w = WindowOf(k, n, before, after, step);
    if (w.first / width != w.last / width) return toEnd[static_cast<size_t>(w.first)] + fromStart[static_cast<size_t>(w.last)];
    if (w.first % width == 0) return fromStart[static_cast<size_t>(w.last)];
    if (w.last == n - 1 || w.last % width == width - 1) return toEnd[static_cast<size_t>(w.first)];
    return DirectWindowSum(x, w.first, w.last);
  };
  // Whole windows, k from inside to end - 1: of two blocks, or of one.
  const int inside = std::min(count, (before + step - 1) / step);
  int k = 0;
  for (; k < inside; ++k) sums[k] = clipped(k);
  const long long lastCentre = static_cast<long long>(n) - 1 - after;
  const int end = lastCentre < 0 ? k : static_cast<int>(std::clamp(lastCentre / step + 1, static_cast<long long>(k),
                                                                    static_cast<long long>(count)));
  // The windows that are one whole block take that block's sum alone.
  if (step == 1) {
    for (int i = k; i < end; ++i) sums[i] = toEnd[static_cast<size_t>(i - before)] + fromStart[static_cast<size_t>(i + after)];
    for (int first = (k - before + width - 1) / width * width; first + before < end; first += width)
      sums[first + before] = fromStart[static_cast<size_t>(first + width - 1)];
    k = end;
  }
  for (int first = k * step - before, phase = first % width; k < end; ++k, first += step) {
    const double tail = fromStart[static_cast<size_t>(first + width - 1)];
    sums[k] = phase == 0 ? tail : toEnd[static_cast<size_t>(first)] + tail;
    phase += step;
    if (phase >= width) phase -= width;
  }
  for (; k < count; ++k) sums[k] = clipped(k);
}

}  // namespace

void CWindowSum::Add(double v) {
  if (!std::isfinite(v)) {
    ++(std::isnan(v) ? m_nNan : v > 0.0 ? m_nPlus : m_nMinus);
    return;
  }
  // TwoSum: the rounding error of m_sum + v, exactly.
  const double t = m_sum + v, vPart = t - m_sum;
  m_carry += (m_sum - (t - vPart)) + (v - vPart);
  m_sum = t;
  m_magnitude += std::fabs(v);
  m_peak = std::max(m_peak, m_magnitude);
}

bool CWindowSum::Remove(double v) {
  if (!std::isfinite(v)) {
    --(std::isnan(v) ? m_nNan : v > 0.0 ? m_nPlus : m_nMinus);
    return false;
  }
  const double t = m_sum - v, vPart = t - m_sum;
  m_carry += (m_sum - (t - vPart)) - (v + vPart);
  m_sum = t;
  m_magnitude -= std::fabs(v);
  // Also true once the magnitudes overflowed (NaN).
  return !(m_magnitude >= m_peak * kLargestMagnitudeFall);
}

double CWindowSum::Sum() const {
  if ((m_nNan | m_nPlus | m_nMinus) == 0) {
    // A finite sum that overflowed is the infinity itself.
    return std::isfinite(m_sum) ? m_sum + m_carry : m_sum;
  }
  if (m_nNan > 0 || (m_nPlus > 0 && m_nMinus > 0)) return std::numeric_limits<double>::quiet_NaN();
  return m_nPlus > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
}

void WindowSums(const double* x, int n, int before, int after, int step, double* sums, int count) {
  const int width = before + after + 1;
  if (width <= kDirectWindowWidth || step >= width) {
    DirectSums(x, n, before, after, step, sums, count);
  } else {
    SplitSums(x, n, before, after, step, sums, count);
  }
}

void WindowMeans(const double* x, int n, int before, int after, int step, double* means, int count) {
  WindowSums(x, n, before, after, step, means, count);
  for (int k = 0; k < count; ++k) {
    const SWindow w = WindowOf(k, n, before, after, step);
    means[k] /= w.last - w.first + 1;
  }
}
