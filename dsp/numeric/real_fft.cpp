#include "dsp/numeric/real_fft.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <memory>
#include <numbers>
#include <span>
#include <vector>

#include "dsp/vec/dft.h"
#include "dsp/vec/setup_cache.h"
#include "dsp/vec/statistics.h"
#include "dsp/vec/status.h"
#include "platform/sync/thread_owned.h"

// Work array: [0, n) scratch; [n, 2n - 1) cos and sin of 2 pi q / n for
// q = 1 .. (n-1)/2; from 2n the factor list as 32-bit integers: n, the count,
// the factors.
//
// An even length n = 2h runs as a complex transform of h points (the even
// samples as real, the odd as imaginary parts) whose bins are then untangled
// into the real spectrum; an odd length as a complex transform of n points.
// The complex transforms are vec::Dft: mixed-radix passes for lengths of
// small prime factors, Bluestein's convolution for any other. Their set-ups
// are kept per length in a per-thread cache, which RealFftInit fills for the
// calling thread.
namespace {

using vec::Complex;

struct SRealFftPlan {
  vec::Dft m_dft;                // h points for even n, n for odd n
  std::vector<Complex> m_whole;  // odd n: the n complex values
};

// Plans longer than this are made for each transform instead of being kept.
constexpr int kMaxKeptPlanLength = 1 << 22;

std::shared_ptr<SRealFftPlan> PlanFor(int n) {
  thread_local vec::SetupCache<int, SRealFftPlan>* t_pCache = nullptr;
  auto& cache = platform::ThreadOwned(t_pCache);
  return cache.Find(n, n <= kMaxKeptPlanLength, [n](SRealFftPlan& plan) {
    const bool even = n % 2 == 0;
    if (plan.m_dft.Init(even ? n / 2 : n) != vec::kOk) return false;
    if (!even) plan.m_whole.resize(n);
    return true;
  });
}

// The factor list is kept as bytes of the work array, so it is copied in and
// out rather than read through a pointer of another type.
void StoreFactors(int n, double* work, const int* list, int size) {
  std::memcpy(work + 2 * n, list, size * sizeof(int));
}

struct Pair {
  double re, im;
};

// e^(-2 pi i k / n) for 0 < k < n / 2, from the table.
Pair Rotation(const double* table, int k) { return {table[2 * k - 2], -table[2 * k - 1]}; }

Pair Mul(Pair a, Pair b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }

// z: the h bins of the packed half-length transform; r: the spectrum. With
// E = (Z(k) + conj Z(h-k)) / 2 and O = (Z(k) - conj Z(h-k)) / 2i,
// X(k) = E + w^k O and X(h-k) = conj(E - w^k O).
void UntangleForward(int n, const Pair* z, const double* table, double* r) {
  const int h = n / 2;
  r[0] = z[0].re + z[0].im;
  r[n - 1] = z[0].re - z[0].im;
  for (int k = 1; 2 * k <= h; ++k) {
    const Pair a = z[k], b = z[h - k];
    const Pair even{0.5 * (a.re + b.re), 0.5 * (a.im - b.im)};
    const Pair odd{0.5 * (a.im + b.im), 0.5 * (b.re - a.re)};
    const Pair turned = Mul(Rotation(table, k), odd);
    r[2 * (h - k) - 1] = even.re - turned.re;
    r[2 * (h - k)] = turned.im - even.im;
    r[2 * k - 1] = even.re + turned.re;
    r[2 * k] = even.im + turned.im;
  }
}

// The inverse of UntangleForward, times two: Z(k) = E + i O with
// E = X(k) + conj X(h-k) and O = conj(w^k) (X(k) - conj X(h-k)).
void TangleBackward(int n, const double* r, const double* table, Pair* z) {
  const int h = n / 2;
  auto bin = [r](int k) { return Pair{r[2 * k - 1], r[2 * k]}; };  // 0 < k < h
  z[0] = {r[0] + r[n - 1], r[0] - r[n - 1]};
  for (int k = 1; 2 * k <= h; ++k) {
    const Pair a = bin(k), b = bin(h - k);
    const Pair even{a.re + b.re, a.im - b.im};
    const Pair w = Rotation(table, k);
    const Pair odd = Mul({w.re, -w.im}, {a.re - b.re, a.im + b.im});
    z[h - k] = {even.re + odd.im, odd.re - even.im};
    z[k] = {even.re - odd.im, even.im + odd.re};
  }
}

std::span<Complex> AsComplex(double* values, int count) { return {reinterpret_cast<Complex*>(values), static_cast<size_t>(count)}; }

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
  PlanFor(n);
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
  const auto plan = PlanFor(n);
  if (!plan) return;
  if (n % 2 == 0) {
    plan->m_dft.Forward(AsComplex(data, n / 2), AsComplex(work, n / 2));
    UntangleForward(n, reinterpret_cast<const Pair*>(work), work + n, data);
    return;
  }
  std::vector<Complex>& whole = plan->m_whole;
  for (int j = 0; j < n; ++j) whole[j] = data[j];
  plan->m_dft.Forward(whole, whole);
  data[0] = whole[0].real();
  for (int k = 1; 2 * k < n; ++k) {
    data[2 * k - 1] = whole[k].real();
    data[2 * k] = whole[k].imag();
  }
}

void RealFftBackward(int n, double* data, double* work) {
  if (n <= 1) return;
  const auto plan = PlanFor(n);
  if (!plan) return;
  if (n % 2 == 0) {
    TangleBackward(n, data, work + n, reinterpret_cast<Pair*>(work));
    plan->m_dft.Inverse(AsComplex(work, n / 2), AsComplex(data, n / 2));
    return;
  }
  // The whole spectrum from its first half; x is real, so only the real
  // parts of the inverse are wanted.
  std::vector<Complex>& whole = plan->m_whole;
  whole[0] = data[0];
  for (int k = 1; 2 * k < n; ++k) {
    whole[k] = {data[2 * k - 1], data[2 * k]};
    whole[n - k] = std::conj(whole[k]);
  }
  plan->m_dft.Inverse(whole, whole);
  for (int j = 0; j < n; ++j) data[j] = whole[j].real();
}

double DotProduct(const double* a, const double* b, int n) {
  double dot = 0;
  if (n < 1) return dot;
  vec::Dot<double>(std::span<const double>(a, n), std::span<const double>(b, n), dot);
  return dot;
}
