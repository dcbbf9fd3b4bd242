#include "dsp/statistics/order_statistics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Below this many keys a merge sort beats the fixed passes of the radix sort.
constexpr int kRadixThreshold = 512;
constexpr int kDigitBits = 11;
constexpr int kBuckets = 1 << kDigitBits;
constexpr int kPasses = (64 + kDigitBits - 1) / kDigitBits;

// An unsigned key whose order is the wanted order of the doubles, NaN last.
uint64_t OrderKey(double x, bool descending) {
  if (std::isnan(x)) return UINT64_MAX;
  if (x == 0.0) x = 0.0;  // -0.0 sorts with 0.0
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const uint64_t key = (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
  return descending ? ~key : key;  // never UINT64_MAX: that would be a NaN
}

struct SKeyed {
  uint64_t m_nKey;
  int m_nIndex;
};

void RadixOrder(const double* keys, int n, bool descending, int* order) {
  std::vector<SKeyed> items(n), spare(n);
  std::vector<std::array<int, kBuckets>> counts(kPasses);
  for (auto& c : counts) c.fill(0);
  for (int i = 0; i < n; ++i) {
    const uint64_t key = OrderKey(keys[i], descending);
    items[i] = {key, i};
    for (int p = 0; p < kPasses; ++p) ++counts[p][(key >> (p * kDigitBits)) & (kBuckets - 1)];
  }
  for (int p = 0; p < kPasses; ++p) {
    std::array<int, kBuckets>& count = counts[p];
    const int shift = p * kDigitBits;
    // A digit that every key shares moves nothing.
    if (count[(items[0].m_nKey >> shift) & (kBuckets - 1)] == n) continue;
    int start = 0;
    for (int& c : count) start += std::exchange(c, start);
    for (const SKeyed& item : items) spare[count[(item.m_nKey >> shift) & (kBuckets - 1)]++] = item;
    items.swap(spare);
  }
  for (int i = 0; i < n; ++i) order[i] = items[i].m_nIndex;
}

// Less with NaN after every number.
bool NanLastLess(double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

}  // namespace

void StableOrder(const double* keys, int n, bool descending, int* order) {
  if (n <= 0) return;
  if (n >= kRadixThreshold) return RadixOrder(keys, n, descending, order);
  for (int i = 0; i < n; ++i) order[i] = i;
  std::stable_sort(order, order + n, [keys, descending](int a, int b) {
    const double x = keys[a], y = keys[b];
    return descending ? (x > y || (!std::isnan(x) && std::isnan(y))) : NanLastLess(x, y);
  });
}

void Quantiles(double* work, int n, const double* q, int count, double* out) {
  // The numbers come first; a position among the trailing NaNs is NaN.
  const int numbers = static_cast<int>(std::partition(work, work + n, [](double x) { return !std::isnan(x); }) - work);
  auto valueAt = [&](int i) { return i < numbers ? work[i] : std::nan(""); };
  // A few quantiles are cheapest by selection, many by one sort.
  const bool sorted = count > 4;
  if (sorted) std::sort(work, work + numbers);
  for (int k = 0; k < count; ++k) {
    const double p = q[k] * (n - 1);
    const int i = static_cast<int>(p);
    const double f = p - i;
    if (!sorted && i < numbers) std::nth_element(work, work + i, work + numbers);
    const double low = valueAt(i);
    if (i >= n - 1 || f == 0.0) {
      out[k] = low;
      continue;
    }
    double high = valueAt(i + 1);
    if (!sorted && i + 1 < numbers) high = *std::min_element(work + i + 1, work + numbers);
    out[k] = low + (high - low) * f;
  }
}
