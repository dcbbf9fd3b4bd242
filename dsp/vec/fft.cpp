#include "dsp/vec/fft.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "dsp/vec/status.h"
#include "dsp/vec/wide_clones.h"

namespace vec {
namespace {

Complex Root(size_t k, size_t n) {  // e^(-2 pi i k / n)
  const double angle = 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
  return {std::cos(angle), -std::sin(angle)};
}


// The complex arithmetic is written out on doubles: std::complex's operator*
// checks for infinities and keeps the loops from vectorising.
struct Pair {
  double re, im;
};
[[gnu::always_inline]] inline Pair Mul(Pair a, Pair b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline Pair Conj(Pair a) { return {a.re, -a.im}; }

// Stockham passes (decimation in frequency, self-sorting). At a pass of
// radix p over sub-transforms of length n at stride s, with m = n / p:
// y[q + s (p j + r)] = w^(j r) sum_l x[q + s (j + l m)] e^(-2 pi i l r / p),
// w = e^(-2 pi i / n), for j < m, q < s, r < p.
template <bool kInverse>
inline Pair Twiddle(const Pair* twiddles, size_t index) {
  return kInverse ? Conj(twiddles[index]) : twiddles[index];
}

// e^(-i theta) rotation by a quarter turn: -i z forward, +i z inverse.
template <bool kInverse>
inline Pair QuarterTurn(Pair z) {
  return kInverse ? Pair{-z.im, z.re} : Pair{z.im, -z.re};
}

inline Pair Add(Pair a, Pair b) { return {a.re + b.re, a.im + b.im}; }
inline Pair Sub(Pair a, Pair b) { return {a.re - b.re, a.im - b.im}; }
inline Pair Scale(double c, Pair a) { return {c * a.re, c * a.im}; }

template <bool kInverse>
[[gnu::always_inline]] inline void Radix2Pass(size_t n, size_t s, const Pair* x, Pair* y, const Pair* twiddles) {
  const size_t m = n / 2;
  for (size_t j = 0; j < m; ++j) {
    const Pair w = Twiddle<kInverse>(twiddles, j);
    const Pair* a = x + s * j;
    const Pair* b = x + s * (j + m);
    Pair* out = y + s * 2 * j;
    for (size_t q = 0; q < s; ++q) {
      out[q] = Add(a[q], b[q]);
      out[q + s] = Mul(w, Sub(a[q], b[q]));
    }
  }
}

template <bool kInverse>
[[gnu::always_inline]] inline void Radix4Pass(size_t n, size_t s, const Pair* x, Pair* y, const Pair* twiddles) {
  const size_t m = n / 4;
  for (size_t j = 0; j < m; ++j) {
    const Pair w1 = Twiddle<kInverse>(twiddles, 3 * j), w2 = Twiddle<kInverse>(twiddles, 3 * j + 1),
               w3 = Twiddle<kInverse>(twiddles, 3 * j + 2);
    const Pair* a = x + s * j;
    const Pair* b = x + s * (j + m);
    const Pair* c = x + s * (j + 2 * m);
    const Pair* d = x + s * (j + 3 * m);
    Pair* out = y + s * 4 * j;
    for (size_t q = 0; q < s; ++q) {
      const Pair apc = Add(a[q], c[q]), amc = Sub(a[q], c[q]);
      const Pair bpd = Add(b[q], d[q]), jbmd = QuarterTurn<kInverse>(Sub(b[q], d[q]));
      out[q] = Add(apc, bpd);
      out[q + s] = Mul(w1, Add(amc, jbmd));
      out[q + 2 * s] = Mul(w2, Sub(apc, bpd));
      out[q + 3 * s] = Mul(w3, Sub(amc, jbmd));
    }
  }
}

template <bool kInverse>
[[gnu::always_inline]] inline void Radix3Pass(size_t n, size_t s, const Pair* x, Pair* y, const Pair* twiddles) {
  const size_t m = n / 3;
  const double sin60 = 0.86602540378443864676;
  for (size_t j = 0; j < m; ++j) {
    const Pair w1 = Twiddle<kInverse>(twiddles, 2 * j), w2 = Twiddle<kInverse>(twiddles, 2 * j + 1);
    const Pair* a = x + s * j;
    const Pair* b = x + s * (j + m);
    const Pair* c = x + s * (j + 2 * m);
    Pair* out = y + s * 3 * j;
    for (size_t q = 0; q < s; ++q) {
      const Pair sum = Add(b[q], c[q]);
      const Pair middle = Sub(a[q], Scale(0.5, sum));
      const Pair turn = Scale(sin60, QuarterTurn<kInverse>(Sub(b[q], c[q])));
      out[q] = Add(a[q], sum);
      out[q + s] = Mul(w1, Add(middle, turn));
      out[q + 2 * s] = Mul(w2, Sub(middle, turn));
    }
  }
}

template <bool kInverse>
[[gnu::always_inline]] inline void Radix5Pass(size_t n, size_t s, const Pair* x, Pair* y, const Pair* twiddles) {
  const size_t m = n / 5;
  const double c1 = 0.30901699437494742410, c2 = -0.80901699437494742410;
  const double s1 = 0.95105651629515357212, s2 = 0.58778525229247312917;
  for (size_t j = 0; j < m; ++j) {
    Pair w[4];
    for (int r = 0; r < 4; ++r) w[r] = Twiddle<kInverse>(twiddles, 4 * j + r);
    const Pair* in[5];
    for (int l = 0; l < 5; ++l) in[l] = x + s * (j + l * m);
    Pair* out = y + s * 5 * j;
    for (size_t q = 0; q < s; ++q) {
      const Pair a0 = in[0][q];
      const Pair b1 = Add(in[1][q], in[4][q]), b2 = Add(in[2][q], in[3][q]);
      const Pair d1 = Sub(in[1][q], in[4][q]), d2 = Sub(in[2][q], in[3][q]);
      const Pair e1 = Add(a0, Add(Scale(c1, b1), Scale(c2, b2)));
      const Pair e2 = Add(a0, Add(Scale(c2, b1), Scale(c1, b2)));
      const Pair f1 = QuarterTurn<kInverse>(Add(Scale(s1, d1), Scale(s2, d2)));
      const Pair f2 = QuarterTurn<kInverse>(Sub(Scale(s2, d1), Scale(s1, d2)));
      out[q] = Add(a0, Add(b1, b2));
      out[q + s] = Mul(w[0], Add(e1, f1));
      out[q + 2 * s] = Mul(w[1], Add(e2, f2));
      out[q + 3 * s] = Mul(w[2], Sub(e2, f2));
      out[q + 4 * s] = Mul(w[3], Sub(e1, f1));
    }
  }
}

// Any odd prime p up to kMaxFftRadix, by its p-point DFT with the outputs r
// and p - r formed together from the sums and differences of the inputs l
// and p - l: X(r) = A - i B and X(p - r) = A + i B (signs turned for the
// inverse), A = a0 + sum cos(2 pi l r / p) (a_l + a_(p-l)),
// B = sum sin(2 pi l r / p) (a_l - a_(p-l)), l = 1 .. (p-1)/2.
template <bool kInverse>
[[gnu::always_inline]] inline void GenericPass(size_t p, size_t n, size_t s, const Pair* x, Pair* y, const Pair* twiddles) {
  const size_t m = n / p, half = (p - 1) / 2;
  constexpr size_t kHalf = (kMaxFftRadix - 1) / 2;
  double cosines[kHalf + 1][kHalf + 1], sines[kHalf + 1][kHalf + 1];  // [r][l]
  for (size_t r = 1; r <= half; ++r) {
    for (size_t l = 1; l <= half; ++l) {
      const Complex root = Root(l * r % p, p);
      cosines[r][l] = root.real();
      sines[r][l] = -root.imag();
    }
  }
  for (size_t j = 0; j < m; ++j) {
    Pair* out = y + s * p * j;
    const Pair* w = twiddles + (p - 1) * j;
    for (size_t q = 0; q < s; ++q) {
      const Pair a0 = x[q + s * j];
      Pair sums[kHalf + 1], differences[kHalf + 1];
      Pair total = a0;
      for (size_t l = 1; l <= half; ++l) {
        const Pair a = x[q + s * (j + l * m)], b = x[q + s * (j + (p - l) * m)];
        sums[l] = Add(a, b);
        differences[l] = Sub(a, b);
        total = Add(total, sums[l]);
      }
      out[q] = total;
      for (size_t r = 1; r <= half; ++r) {
        Pair even = a0, odd{0, 0};
        for (size_t l = 1; l <= half; ++l) {
          even = Add(even, Scale(cosines[r][l], sums[l]));
          odd = Add(odd, Scale(sines[r][l], differences[l]));
        }
        const Pair turned = QuarterTurn<kInverse>(odd);
        out[q + r * s] = Mul(Twiddle<kInverse>(w, r - 1), Add(even, turned));
        out[q + (p - r) * s] = Mul(Twiddle<kInverse>(w, p - r - 1), Sub(even, turned));
      }
    }
  }
}

}  // namespace

void FftScaleFactors(FftScaling scaling, size_t n, double& forward, double& inverse) {
  forward = inverse = 1;
  if (scaling == FftScaling::kForward) forward = 1.0 / n;
  if (scaling == FftScaling::kInverse) inverse = 1.0 / n;
  if (scaling == FftScaling::kBoth) forward = inverse = 1 / std::sqrt(static_cast<double>(n));
}

bool ComplexFft::IsSmooth(size_t n) {
  if (n < 1 || n > (size_t{1} << kMaxFftOrder)) return false;
  for (size_t p = 2; p <= kMaxFftRadix; ++p) {
    while (n % p == 0) n /= p;
  }
  return n == 1;
}

int ComplexFft::Init(int order, FftScaling scaling) {
  if (order < 0 || order > kMaxFftOrder) return kOrderError;
  return InitLength(size_t{1} << order, scaling);
}

int ComplexFft::InitLength(size_t n, FftScaling scaling) {
  m_size = 0;
  if (!IsSmooth(n)) return kSizeError;
  FftScaleFactors(scaling, n, m_forwardScale, m_inverseScale);
  // Radix 4 first, then 2, 3, 5 and the larger primes.
  m_radices.clear();
  size_t rest = n;
  for (size_t p : {4, 2, 3, 5, 7, 11, 13}) {
    while (rest % p == 0) {
      m_radices.push_back(static_cast<int>(p));
      rest /= p;
    }
  }
  m_twiddles.clear();
  size_t length = n;
  for (int p : m_radices) {
    for (size_t j = 0; j < length / p; ++j) {
      for (int r = 1; r < p; ++r) m_twiddles.push_back(Root(j * r, length));
    }
    length /= p;
  }
  m_work.assign(n, Complex());
  m_size = n;
  return kOk;
}

namespace {

// Pass i writes buffers[(count - 1 - i) % 2], so that the last lands in
// buffers[0]; the first reads the source itself.
template <bool kInverse>
[[gnu::always_inline]] inline void RunPassesOf(const int* radices, size_t count, size_t n, const Pair* source,
                                               Pair* const* buffers, const Pair* twiddles) {
  size_t s = 1;
  const Pair* x = source;
  for (size_t pass = 0; pass < count; ++pass) {
    const int p = radices[pass];
    Pair* y = buffers[(count - 1 - pass) % 2];
    switch (p) {
      case 4: Radix4Pass<kInverse>(n, s, x, y, twiddles); break;
      case 2: Radix2Pass<kInverse>(n, s, x, y, twiddles); break;
      case 3: Radix3Pass<kInverse>(n, s, x, y, twiddles); break;
      case 5: Radix5Pass<kInverse>(n, s, x, y, twiddles); break;
      default: GenericPass<kInverse>(p, n, s, x, y, twiddles); break;
    }
    twiddles += (p - 1) * (n / p);
    s *= p;
    n /= p;
    x = y;
  }
}

// The wider vectors take about a third less time (see the benchmark).
ZEQ_WIDE_CLONES
void RunPasses(bool inverse, const int* radices, size_t count, size_t n, const Pair* source, Pair* const* buffers,
               const Pair* twiddles) {
  if (inverse) RunPassesOf<true>(radices, count, n, source, buffers, twiddles);
  else RunPassesOf<false>(radices, count, n, source, buffers, twiddles);
}

}  // namespace

template <bool kInverse>
int ComplexFft::Transform(std::span<const Complex> src, std::span<Complex> dst, double scale) {
  if (m_size == 0) return kSetupError;
  if (src.size() != m_size || dst.size() != m_size) return kSizeError;
  // Passes alternate between dst and the work buffer; the first reads src,
  // unless it would overwrite it (in place), when src is copied aside first.
  Pair* buffers[2] = {reinterpret_cast<Pair*>(dst.data()), reinterpret_cast<Pair*>(m_work.data())};
  const size_t count = m_radices.size();
  const Pair* source = reinterpret_cast<const Pair*>(src.data());
  const Pair* firstTarget = count == 0 ? buffers[0] : buffers[(count - 1) % 2];
  if (count == 0 || source == firstTarget) {
    Pair* aside = count == 0 ? buffers[0] : buffers[1 - (count - 1) % 2];
    if (aside != source) std::memcpy(static_cast<void*>(aside), source, m_size * sizeof(Complex));
    source = aside;
  }
  RunPasses(kInverse, m_radices.data(), count, m_size, source, buffers,
            reinterpret_cast<const Pair*>(m_twiddles.data()));
  if (scale != 1) {
    double* out = reinterpret_cast<double*>(dst.data());
    for (size_t i = 0; i < 2 * m_size; ++i) out[i] *= scale;
  }
  return kOk;
}

int ComplexFft::Forward(std::span<const Complex> src, std::span<Complex> dst) {
  return Transform<false>(src, dst, m_forwardScale);
}

int ComplexFft::Inverse(std::span<const Complex> src, std::span<Complex> dst) {
  return Transform<true>(src, dst, m_inverseScale);
}

int RealFft::Init(int order, FftScaling scaling) {
  if (order < 0 || order > kMaxFftOrder) return kOrderError;
  m_size = size_t{1} << order;
  FftScaleFactors(scaling, m_size, m_forwardScale, m_inverseScale);
  const size_t half = m_size / 2;
  if (half > 0) m_half.Init(order - 1);
  m_rotation.resize(half / 2 + 1);
  for (size_t k = 0; k < m_rotation.size(); ++k) m_rotation[k] = Root(k, m_size);
  m_packed.assign(half, Complex());
  return kOk;
}

int RealFft::Forward(std::span<const double> src, std::span<double> dst) {
  if (m_size == 0) return kSetupError;
  if (src.size() != m_size || dst.size() != m_size + 2) return kSizeError;
  const size_t n = m_size, half = n / 2;
  if (n == 1) {
    dst[0] = src[0] * m_forwardScale;
    dst[1] = dst[2] = 0;
    return kOk;
  }
  // Even samples as real, odd as imaginary parts of a half-length transform:
  // the real array read as complex values.
  m_half.Forward(std::span<const Complex>(reinterpret_cast<const Complex*>(src.data()), half), m_packed);
  const Pair* z = reinterpret_cast<const Pair*>(m_packed.data());
  // Untangle bins k and half - k together: E = (Z(k) + conj Z(h-k)) / 2,
  // O = (Z(k) - conj Z(h-k)) / 2i, X(k) = E + w^k O, X(h-k) = conj(E - w^k O).
  const double scale = 0.5 * m_forwardScale;
  const Pair* w = reinterpret_cast<const Pair*>(m_rotation.data());
  Pair* out = reinterpret_cast<Pair*>(dst.data());
  const Pair z0 = z[0];
  out[0] = {(z0.re + z0.im) * m_forwardScale, 0};
  out[half] = {(z0.re - z0.im) * m_forwardScale, 0};
  for (size_t k = 1; k <= half / 2; ++k) {
    const Pair a = z[k], b = z[half - k];
    const Pair even{a.re + b.re, a.im - b.im};
    const Pair odd{a.im + b.im, b.re - a.re};  // (a - conj b) / i
    const Pair rotated = Mul(w[k], odd);
    out[k] = {scale * (even.re + rotated.re), scale * (even.im + rotated.im)};
    out[half - k] = {scale * (even.re - rotated.re), -scale * (even.im - rotated.im)};
  }
  return kOk;
}

int RealFft::Inverse(std::span<const double> src, std::span<double> dst) {
  if (m_size == 0) return kSetupError;
  if (src.size() != m_size + 2 || dst.size() != m_size) return kSizeError;
  const size_t n = m_size, half = n / 2;
  if (n == 1) {
    dst[0] = src[0] * m_inverseScale;
    return kOk;
  }
  const Pair* x = reinterpret_cast<const Pair*>(src.data());
  const Pair* w = reinterpret_cast<const Pair*>(m_rotation.data());
  Pair* z = reinterpret_cast<Pair*>(m_packed.data());
  // Z(k) = E + i O with E = X(k) + conj X(h-k), O = conj(w^k) (X(k) - conj X(h-k)).
  z[0] = {x[0].re + x[half].re, x[0].re - x[half].re};
  for (size_t k = 1; k <= half / 2; ++k) {
    const Pair a = x[k], b = x[half - k];
    const Pair even{a.re + b.re, a.im - b.im};
    const Pair odd = Mul(Conj(w[k]), {a.re - b.re, a.im + b.im});
    z[k] = {even.re - odd.im, even.im + odd.re};
    // The same for half - k, whose E is conj(even) and O conj(odd).
    z[half - k] = {even.re + odd.im, -even.im + odd.re};
  }
  m_half.Inverse(m_packed, m_packed);
  for (size_t j = 0; j < half; ++j) {
    dst[2 * j] = z[j].re * m_inverseScale;
    dst[2 * j + 1] = z[j].im * m_inverseScale;
  }
  return kOk;
}

}  // namespace vec
