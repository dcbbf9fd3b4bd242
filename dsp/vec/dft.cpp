#include "dsp/vec/dft.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "dsp/vec/conversion.h"
#include "dsp/vec/status.h"

namespace vec {
namespace {

// The cheapest convolution length at or above n: the smallest 2^a 3^b 5^c,
// unless the next power of two is less than 30 % longer (its passes run
// that much faster than those of radix 3 and 5).
size_t ConvolutionLength(size_t n) {
  const size_t power = std::bit_ceil(n);
  size_t best = power;
  for (size_t five = 1; five < power; five *= 5) {
    for (size_t three = five; three < power; three *= 3) {
      size_t length = three;
      while (length < n) length *= 2;
      best = std::min(best, length);
    }
  }
  return 10 * power < 13 * best ? power : best;
}

}  // namespace

int Dft::Init(size_t n, FftScaling scaling) {
  m_size = 0;
  if (n < 1 || n > (size_t{1} << 29)) return kSizeError;
  FftScaleFactors(scaling, n, m_forwardScale, m_inverseScale);
  m_direct = ComplexFft::IsSmooth(n);
  if (m_direct) {
    m_fft.InitLength(n);
    m_chirp.clear();
    m_filter.clear();
    m_work.clear();
  } else {
    const size_t length = ConvolutionLength(2 * n - 1);
    m_fft.InitLength(length);
    // k^2 mod 2n keeps the angle exact for large k.
    m_chirp.resize(n);
    for (size_t k = 0; k < n; ++k) {
      const size_t square = static_cast<size_t>((static_cast<unsigned long long>(k) * k) % (2 * n));
      const double angle = std::numbers::pi * static_cast<double>(square) / static_cast<double>(n);
      m_chirp[k] = {std::cos(angle), -std::sin(angle)};
    }
    m_filter.assign(length, Complex());
    m_filter[0] = std::conj(m_chirp[0]);
    for (size_t k = 1; k < n; ++k) m_filter[k] = m_filter[length - k] = std::conj(m_chirp[k]);
    m_fft.Forward(m_filter, m_filter);
    for (Complex& f : m_filter) f /= static_cast<double>(length);
    m_work.assign(length, Complex());
  }
  m_size = n;
  return kOk;
}

template <bool kInverse>
int Dft::Transform(std::span<const Complex> src, std::span<Complex> dst, double scale) {
  if (m_size == 0) return kSetupError;
  if (src.size() != m_size || dst.size() != m_size) return kSizeError;
  if (m_direct) {
    const int status = kInverse ? m_fft.Inverse(src, dst) : m_fft.Forward(src, dst);
    if (scale != 1) {
      for (Complex& x : dst) x *= scale;
    }
    return status;
  }
  // X(k) = c(k) sum_j (x(j) c(j)) conj(c(k - j)), c(k) = e^(-i pi k^2 / n);
  // the inverse is the conjugate of the forward transform of the conjugate.
  // The loops work on the doubles: through std::complex the compiler moves
  // every value through memory.
  const size_t n = m_size;
  const double sign = kInverse ? -1.0 : 1.0;
  const double* in = reinterpret_cast<const double*>(src.data());
  const double* chirp = reinterpret_cast<const double*>(m_chirp.data());
  double* work = reinterpret_cast<double*>(m_work.data());
  for (size_t j = 0; j < n; ++j) {
    const double re = in[2 * j], im = sign * in[2 * j + 1], cre = chirp[2 * j], cim = chirp[2 * j + 1];
    work[2 * j] = re * cre - im * cim;
    work[2 * j + 1] = re * cim + im * cre;
  }
  std::fill(m_work.begin() + n, m_work.end(), Complex());
  m_fft.Forward(m_work, m_work);
  MulComplex<double>(m_work, m_filter, m_work);
  m_fft.Inverse(m_work, m_work);
  double* out = reinterpret_cast<double*>(dst.data());
  for (size_t k = 0; k < n; ++k) {
    const double re = work[2 * k], im = work[2 * k + 1], cre = chirp[2 * k], cim = chirp[2 * k + 1];
    out[2 * k] = (re * cre - im * cim) * scale;
    out[2 * k + 1] = sign * (re * cim + im * cre) * scale;
  }
  return kOk;
}

int Dft::Forward(std::span<const Complex> src, std::span<Complex> dst) {
  return Transform<false>(src, dst, m_forwardScale);
}

int Dft::Inverse(std::span<const Complex> src, std::span<Complex> dst) {
  return Transform<true>(src, dst, m_inverseScale);
}

}  // namespace vec
