#include "dsp/vec/dft.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "dsp/vec/conversion.h"
#include "dsp/vec/status.h"

namespace vec {
namespace {

// The smallest 2^a 3^b 5^c at or above n: the convolution's cheapest length.
size_t ConvolutionLength(size_t n) {
  size_t best = std::bit_ceil(n);
  for (size_t five = 1; five < best; five *= 5) {
    for (size_t three = five; three < best; three *= 3) {
      size_t length = three;
      while (length < n) length *= 2;
      best = std::min(best, length);
    }
  }
  return best;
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
  const size_t n = m_size;
  for (size_t j = 0; j < n; ++j) {
    const Complex x = kInverse ? std::conj(src[j]) : src[j];
    m_work[j] = {x.real() * m_chirp[j].real() - x.imag() * m_chirp[j].imag(),
                 x.real() * m_chirp[j].imag() + x.imag() * m_chirp[j].real()};
  }
  std::fill(m_work.begin() + n, m_work.end(), Complex());
  m_fft.Forward(m_work, m_work);
  MulComplex<double>(m_work, m_filter, m_work);
  m_fft.Inverse(m_work, m_work);
  for (size_t k = 0; k < n; ++k) {
    const Complex y = m_work[k], c = m_chirp[k];
    const Complex x{y.real() * c.real() - y.imag() * c.imag(), y.real() * c.imag() + y.imag() * c.real()};
    dst[k] = (kInverse ? std::conj(x) : x) * scale;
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
