#include "dsp/statistics/order_statistics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Below this many keys a merge sort beats the bucket pass.
constexpr int kBucketThreshold = 512;

// An unsigned key whose order is the wanted order of the doubles, NaN last.
uint64_t OrderKey(double x, bool descending) {
  if (std::isnan(x)) return UINT64_MAX;
  if (x == 0.0) x = 0.0;  // -0.0 sorts with 0.0
  const uint64_t bits = std::bit_cast<uint64_t>(x);
  const uint64_t key = (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
  return descending ? ~key : key;  // never UINT64_MAX: that would be a NaN
}

// Stable in place: a bucket of a few keys, with their indices alongside.
void InsertionSort(uint64_t* keys, int* indices, int n) {
  for (int i = 1; i < n; ++i) {
    const uint64_t key = keys[i];
    const int index = indices[i];
    int j = i;
    for (; j > 0 && keys[j - 1] > key; --j) {
      keys[j] = keys[j - 1];
      indices[j] = indices[j - 1];
    }
    keys[j] = key;
    indices[j] = index;
  }
}

// One pass scatters the keys into buckets by their value, linearly over the
// range of the finite keys (a monotone map, so the buckets come in order),
// with NaNs in a bucket after all; the buckets are then sorted each on its
// own by the full key. The scatter keeps the input order within a bucket and
// the bucket sorts are stable, so the whole is. Keys crowded into one bucket
// cost a merge sort of that bucket, never more than a merge sort of all.
void BucketOrder(const double* keys, int n, bool descending, int* order) {
  double low = INFINITY, high = -INFINITY;
  for (int i = 0; i < n; ++i) {
    if (std::isfinite(keys[i])) {
      low = std::min(low, keys[i]);
      high = std::max(high, keys[i]);
    }
  }
  const int count = 1 << std::clamp(static_cast<int>(std::bit_width(static_cast<unsigned>(n))) - 2, 8, 16);
  // Halves keep the difference finite for any two finite doubles.
  const double spread = 0.5 * high - 0.5 * low;
  // A spread too small to divide by puts everything in one bucket.
  const double ratio = (count - 1) / spread;
  const double scale = spread > 0 && std::isfinite(ratio) ? ratio : 0.0;
  auto bucketOf = [&](double x) {
    if (std::isnan(x)) return count;
    const int bucket = x == INFINITY    ? count - 1
                       : x == -INFINITY ? 0
                                        : static_cast<int>(std::min<double>((0.5 * x - 0.5 * low) * scale, count - 1));
    return descending ? count - 1 - bucket : bucket;
  };
  std::vector<int> starts(count + 2, 0);
  for (int i = 0; i < n; ++i) ++starts[bucketOf(keys[i]) + 1];
  for (size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
  std::vector<int> next(starts.begin(), starts.end() - 1);
  // The indices go straight to order, their keys beside them (left
  // uninitialised: the scatter writes every element).
  std::unique_ptr<uint64_t[]> sorted(new uint64_t[n]);
  for (int i = 0; i < n; ++i) {
    const int slot = next[bucketOf(keys[i])]++;
    sorted[slot] = OrderKey(keys[i], descending);
    order[slot] = i;
  }
  std::vector<std::pair<uint64_t, int>> large;
  for (int b = 0; b < count; ++b) {
    uint64_t* first = sorted.get() + starts[b];
    int* indices = order + starts[b];
    const int size = starts[b + 1] - starts[b];
    if (size < 32) {
      InsertionSort(first, indices, size);
      continue;
    }
    large.resize(size);
    for (int i = 0; i < size; ++i) large[i] = {first[i], indices[i]};
    std::stable_sort(large.begin(), large.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (int i = 0; i < size; ++i) indices[i] = large[i].second;
  }
}

// Floyd and Rivest's selection: puts the k-th smallest of a[left .. right]
// (no NaNs) at a[k], with nothing larger before it and nothing smaller after.
// Each round first selects within a small sample around the expected
// position, so the partition that follows has a pivot very close to the
// k-th value: about 1.5 n comparisons where a median-of-three pivot takes
// about 3.
void Select(double* a, ptrdiff_t left, ptrdiff_t right, ptrdiff_t k) {
  while (right > left) {
    if (right - left > 600) {
      const double n = static_cast<double>(right - left + 1), i = static_cast<double>(k - left + 1);
      const double z = std::log(n), s = 0.5 * std::exp(2 * z / 3);
      const double sd = 0.5 * std::sqrt(z * s * (n - s) / n) * (i < n / 2 ? -1 : 1);
      const ptrdiff_t sampleLeft = std::max(left, static_cast<ptrdiff_t>(static_cast<double>(k) - i * s / n + sd));
      const ptrdiff_t sampleRight =
          std::min(right, static_cast<ptrdiff_t>(static_cast<double>(k) + (n - i) * s / n + sd));
      Select(a, sampleLeft, sampleRight, k);
    }
    const double pivot = a[k];
    ptrdiff_t i = left, j = right;
    std::swap(a[left], a[k]);
    if (a[right] > pivot) std::swap(a[right], a[left]);
    while (i < j) {
      std::swap(a[i], a[j]);
      ++i;
      --j;
      while (a[i] < pivot) ++i;
      while (a[j] > pivot) --j;
    }
    if (a[left] == pivot) {
      std::swap(a[left], a[j]);
    } else {
      ++j;
      std::swap(a[j], a[right]);
    }
    if (j <= k) left = j + 1;
    if (k <= j) right = j - 1;
  }
}

// Less with NaN after every number.
bool NanLastLess(double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

}  // namespace

void StableOrder(const double* keys, int n, bool descending, int* order) {
  if (n <= 0) return;
  if (n >= kBucketThreshold) return BucketOrder(keys, n, descending, order);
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
    if (!sorted && i < numbers) Select(work, 0, numbers - 1, i);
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
