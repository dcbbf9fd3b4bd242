#include "dsp/vec/fft.h"

#include <cmath>
#include <numbers>

#include "dsp/vec/status.h"

namespace vec {
namespace {

Complex Root(size_t k, size_t n) {  // e^(-2 pi i k / n)
  const double angle = 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
  return {std::cos(angle), -std::sin(angle)};
}

void ScaleFactors(FftScaling scaling, size_t n, double& forward, double& inverse) {
  forward = inverse = 1;
  if (scaling == FftScaling::kForward) forward = 1.0 / n;
  if (scaling == FftScaling::kInverse) inverse = 1.0 / n;
  if (scaling == FftScaling::kBoth) forward = inverse = 1 / std::sqrt(static_cast<double>(n));
}

// The complex arithmetic is written out on doubles: std::complex's operator*
// checks for infinities and keeps the loops from vectorising.
struct Pair {
  double re, im;
};
inline Pair Mul(Pair a, Pair b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline Pair Conj(Pair a) { return {a.re, -a.im}; }

// One radix-4 Stockham pass (decimation in frequency, self-sorting): n is the
// length of the sub-transforms at this pass, s their stride.
template <bool kInverse>
void Radix4Pass(size_t n, size_t s, const Pair* x, Pair* y, const Pair* twiddles) {
  const size_t quarter = n / 4;
  for (size_t p = 0; p < quarter; ++p) {
    Pair w1 = twiddles[3 * p], w2 = twiddles[3 * p + 1], w3 = twiddles[3 * p + 2];
    if (kInverse) w1 = Conj(w1), w2 = Conj(w2), w3 = Conj(w3);
    const Pair* a = x + s * p;
    const Pair* b = x + s * (p + quarter);
    const Pair* c = x + s * (p + 2 * quarter);
    const Pair* d = x + s * (p + 3 * quarter);
    Pair* out = y + s * 4 * p;
    for (size_t q = 0; q < s; ++q) {
      const Pair apc{a[q].re + c[q].re, a[q].im + c[q].im};
      const Pair amc{a[q].re - c[q].re, a[q].im - c[q].im};
      const Pair bpd{b[q].re + d[q].re, b[q].im + d[q].im};
      // -i (b - d) forward, +i (b - d) inverse
      const Pair jbmd = kInverse ? Pair{d[q].im - b[q].im, b[q].re - d[q].re}
                                 : Pair{b[q].im - d[q].im, d[q].re - b[q].re};
      out[q] = {apc.re + bpd.re, apc.im + bpd.im};
      out[q + s] = Mul(w1, {amc.re + jbmd.re, amc.im + jbmd.im});
      out[q + 2 * s] = Mul(w2, {apc.re - bpd.re, apc.im - bpd.im});
      out[q + 3 * s] = Mul(w3, {amc.re - jbmd.re, amc.im - jbmd.im});
    }
  }
}

// The final radix-2 pass of an odd power of two: n = 2, stride s.
void Radix2Pass(size_t s, const Pair* x, Pair* y) {
  for (size_t q = 0; q < s; ++q) {
    const Pair a = x[q], b = x[q + s];
    y[q] = {a.re + b.re, a.im + b.im};
    y[q + s] = {a.re - b.re, a.im - b.im};
  }
}

}  // namespace

int ComplexFft::Init(int order, FftScaling scaling) {
  if (order < 0 || order > kMaxFftOrder) return kOrderError;
  m_size = size_t{1} << order;
  ScaleFactors(scaling, m_size, m_forwardScale, m_inverseScale);
  m_twiddles.clear();
  for (size_t n = m_size; n >= 4; n /= 4) {
    for (size_t p = 0; p < n / 4; ++p) {
      m_twiddles.push_back(Root(p, n));
      m_twiddles.push_back(Root(2 * p, n));
      m_twiddles.push_back(Root(3 * p, n));
    }
  }
  m_work.assign(m_size, Complex());
  return kOk;
}

template <bool kInverse>
int ComplexFft::Transform(std::span<const Complex> src, std::span<Complex> dst, double scale) {
  if (m_size == 0) return kSetupError;
  if (src.size() != m_size || dst.size() != m_size) return kSizeError;
  // Passes alternate between dst and the work buffer; the pass count decides
  // where to start so that the last one lands in dst.
  size_t passes = 0;
  for (size_t n = m_size; n >= 2; n = n >= 4 ? n / 4 : 1) ++passes;
  Pair* buffers[2] = {reinterpret_cast<Pair*>(dst.data()), reinterpret_cast<Pair*>(m_work.data())};
  int current = passes % 2 == 0 ? 0 : 1;
  if (passes == 0) current = 0;
  Pair* start = buffers[current];
  if (static_cast<const void*>(src.data()) != start) {
    const Pair* in = reinterpret_cast<const Pair*>(src.data());
    for (size_t i = 0; i < m_size; ++i) start[i] = in[i];
  }
  const Pair* twiddles = reinterpret_cast<const Pair*>(m_twiddles.data());
  size_t s = 1;
  for (size_t n = m_size; n >= 2;) {
    if (n >= 4) {
      Radix4Pass<kInverse>(n, s, buffers[current], buffers[1 - current], twiddles);
      twiddles += 3 * (n / 4);
      s *= 4;
      n /= 4;
    } else {
      Radix2Pass(s, buffers[current], buffers[1 - current]);
      n = 1;
    }
    current = 1 - current;
  }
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
  ScaleFactors(scaling, m_size, m_forwardScale, m_inverseScale);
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
  // Even samples as real, odd as imaginary parts of a half-length transform.
  Pair* z = reinterpret_cast<Pair*>(m_packed.data());
  for (size_t j = 0; j < half; ++j) z[j] = {src[2 * j], src[2 * j + 1]};
  m_half.Forward(m_packed, m_packed);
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
