#include "dsp/numeric/real_fft.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <span>

#include "dsp/vec/statistics.h"

// Work array: [0, n) scratch; [n, 2n - 1) cos and sin of 2 pi q / n for
// q = 1 .. (n-1)/2; from 2n the factor list as 32-bit integers: n, the count,
// the factors. A stage combines the half-complex transforms of p interleaved
// sub-sequences (decimation in time) and moves the data between the data
// array and the scratch area; sub-transforms stay in natural order, so no
// permutation is needed.
namespace {

struct Complex {
  double re, im;
};

// The factor list is kept as bytes of the work array, so it is copied in and
// out rather than read through a pointer of another type.
void StoreFactors(int n, double* work, const int* list, int size) {
  std::memcpy(work + 2 * n, list, size * sizeof(int));
}

class Twiddles {
 public:
  Twiddles(int n, const double* work) : m_n(n), m_table(work + n) {}
  // cos and sin of 2 pi q / n for 0 <= q < n.
  Complex operator()(int q) const {
    if (q == 0) return {1, 0};
    if (2 * q == m_n) return {-1, 0};
    if (2 * q < m_n) return {m_table[2 * q - 2], m_table[2 * q - 1]};
    const int mirror = m_n - q;
    return {m_table[2 * mirror - 2], -m_table[2 * mirror - 1]};
  }

 private:
  int m_n;
  const double* m_table;
};

// Bin k (0 <= k < m) of the half-complex transform of length m at y.
Complex Bin(const double* y, int m, int k) {
  if (k == 0) return {y[0], 0};
  if (2 * k == m) return {y[m - 1], 0};
  if (2 * k < m) return {y[2 * k - 1], y[2 * k]};
  const int mirror = m - k;
  return {y[2 * mirror - 1], -y[2 * mirror]};
}

void PutBin(double* y, int m, int k, Complex value) {
  if (k == 0) y[0] = value.re;
  else if (2 * k == m) y[m - 1] = value.re;
  else y[2 * k - 1] = value.re, y[2 * k] = value.im;
}

// blocks: the number of output blocks (P'); m: input block length; p: factor.
void ForwardStage(int n, const Twiddles& w, int blocks, int m, int p, const double* in, double* out) {
  const int length = m * p;
  for (int block = 0; block < blocks; ++block) {
    double* target = out + static_cast<size_t>(block) * length;
    for (int k = 0; 2 * k <= length; ++k) {
      const int step = static_cast<int>(static_cast<long long>(k) * blocks % n);
      const int kk = k % m;
      Complex sum{0, 0};
      int q = 0;
      for (int r = 0; r < p; ++r) {
        const Complex y = Bin(in + static_cast<size_t>(block + blocks * r) * m, m, kk);
        const Complex t = w(q);  // e^(-i angle) = (cos, -sin)
        sum.re += y.re * t.re + y.im * t.im;
        sum.im += y.im * t.re - y.re * t.im;
        q += step;
        if (q >= n) q -= n;
      }
      PutBin(target, length, k, sum);
    }
  }
}

void BackwardStage(int n, const Twiddles& w, int blocks, int m, int p, const double* in, double* out) {
  const int length = m * p;
  for (int block = 0; block < blocks; ++block) {
    const double* source = in + static_cast<size_t>(block) * length;
    for (int r = 0; r < p; ++r) {
      double* target = out + static_cast<size_t>(block + blocks * r) * m;
      const int rate = static_cast<int>(static_cast<long long>(r) * blocks % n);
      for (int k = 0; 2 * k <= m; ++k) {
        Complex sum{0, 0};
        for (int t = 0; t < p; ++t) {
          const int index = k + m * t;
          const Complex x = Bin(source, length, index);
          const Complex c = w(static_cast<int>(static_cast<long long>(index) * rate % n));  // e^(+i angle)
          sum.re += x.re * c.re - x.im * c.im;
          sum.im += x.im * c.re + x.re * c.im;
        }
        PutBin(target, m, k, sum);
      }
    }
  }
}

}  // namespace

void RealFftInit(int n, double* work) {
  if (n <= 1) return;
  int list[2 + kRealFftMaxFactors];
  int count = 0;
  int rest = n;
  for (int trial = 0, divisor = 4; rest > 1; ++trial) {
    if (trial > 0) divisor = trial == 1 ? 2 : trial == 2 ? 3 : trial == 3 ? 5 : divisor + 2;
    while (rest % divisor == 0) {
      rest /= divisor;
      if (divisor == 2 && count > 0) {
        std::memmove(list + 3, list + 2, count * sizeof(int));
        list[2] = 2;
      } else {
        list[2 + count] = divisor;
      }
      ++count;
    }
    if (divisor > 5 && static_cast<long long>(divisor) * divisor > rest && rest > 1) {
      list[2 + count++] = rest;  // what remains is prime
      rest = 1;
    }
  }
  list[0] = n;
  list[1] = count;
  StoreFactors(n, work, list, 2 + count);
  double* table = work + n;
  for (int q = 1; 2 * q < n; ++q) {
    const double angle = 2 * std::numbers::pi * q / n;
    table[2 * q - 2] = std::cos(angle);
    table[2 * q - 1] = std::sin(angle);
  }
}

int RealFftFactors(int n, const double* work, int* factors) {
  if (n <= 1) return 0;
  int count;
  std::memcpy(&count, reinterpret_cast<const char*>(work + 2 * n) + sizeof(int), sizeof(int));
  std::memcpy(factors, reinterpret_cast<const char*>(work + 2 * n) + 2 * sizeof(int), count * sizeof(int));
  return count;
}

void RealFftForward(int n, double* data, double* work) {
  if (n <= 1) return;
  int factors[kRealFftMaxFactors];
  const int count = RealFftFactors(n, work, factors);
  const Twiddles w(n, work);
  double* current = data;
  double* other = work;
  // Stage s joins the sub-transforms of the residues modulo the product of
  // the factors before it; the innermost (last) factor comes first.
  int blocks = n;
  int m = 1;
  for (int s = count - 1; s >= 0; --s) {
    blocks /= factors[s];
    ForwardStage(n, w, blocks, m, factors[s], current, other);
    m *= factors[s];
    std::swap(current, other);
  }
  if (current != data) std::memcpy(data, current, n * sizeof(double));
}

void RealFftBackward(int n, double* data, double* work) {
  if (n <= 1) return;
  int factors[kRealFftMaxFactors];
  const int count = RealFftFactors(n, work, factors);
  const Twiddles w(n, work);
  double* current = data;
  double* other = work;
  int blocks = 1;
  int m = n;
  for (int s = 0; s < count; ++s) {
    m /= factors[s];
    BackwardStage(n, w, blocks, m, factors[s], current, other);
    blocks *= factors[s];
    std::swap(current, other);
  }
  if (current != data) std::memcpy(data, current, n * sizeof(double));
}

double DotProduct(const double* a, const double* b, int n) {
  double dot = 0;
  if (n < 1) return dot;
  vec::Dot<double>(std::span<const double>(a, n), std::span<const double>(b, n), dot);
  return dot;
}
