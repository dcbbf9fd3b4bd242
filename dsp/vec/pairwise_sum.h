#pragma once

#include <cstddef>

// The sum of many terms in numpy's pairwise order: blocks of up to 128 terms
// are each added in 8 partial sums, independent chains the processor runs
// side by side (and the compiler may pack into vector registers), and the
// blocks are joined as a binary tree. A plain running sum
// rounds each term against the whole sum so far, and its error grows with n
// (past 4.4e12 the thousandths of a value near 1e8 are lost at every
// addition); here each term meets sums of at most a block's size and
// log2(n / 128) joins, so the error stays within about (log2 n + 26)
// roundings of the sum of magnitudes. NaN and infinities pass as in any sum.
namespace vec {
namespace pairwise {

constexpr size_t kBlock = 128;
constexpr size_t kLanes = 8;

template <typename T, typename Term>
T Block(size_t first, size_t n, const Term& term) {
  if (n < kLanes) {
    T sum = 0;
    for (size_t i = first; i < first + n; ++i) sum += term(i);
    return sum;
  }
  // Eight named partial sums rather than an array: at -O2 the compiler
  // keeps an array of them in memory, one dependent chain through it.
  T r0 = term(first), r1 = term(first + 1), r2 = term(first + 2), r3 = term(first + 3);
  T r4 = term(first + 4), r5 = term(first + 5), r6 = term(first + 6), r7 = term(first + 7);
  size_t i = first + kLanes;
  const size_t end = first + n;
  for (; i + kLanes <= end; i += kLanes) {
    r0 += term(i);
    r1 += term(i + 1);
    r2 += term(i + 2);
    r3 += term(i + 3);
    r4 += term(i + 4);
    r5 += term(i + 5);
    r6 += term(i + 6);
    r7 += term(i + 7);
  }
  T sum = ((r0 + r1) + (r2 + r3)) + ((r4 + r5) + (r6 + r7));
  for (; i < end; ++i) sum += term(i);
  return sum;
}

template <typename T, typename Term>
T Range(size_t first, size_t n, const Term& term) {
  if (n <= kBlock) return Block<T>(first, n, term);
  // Halves of whole lane groups, so that every block but the last fills its lanes.
  size_t half = n / 2;
  half -= half % kLanes;
  return Range<T>(first, half, term) + Range<T>(first + half, n - half, term);
}

}  // namespace pairwise

// The sum of term(i) for i from 0 to n - 1 (0 for n 0); term is called once
// per index, in no fixed order.
template <typename T, typename Term>
T PairwiseSum(size_t n, const Term& term) {
  return pairwise::Range<T>(0, n, term);
}

// The sum of x[0] to x[n - 1].
template <typename T>
T PairwiseSum(const T* x, size_t n) {
  return PairwiseSum<T>(n, [x](size_t i) { return x[i]; });
}

}  // namespace vec
