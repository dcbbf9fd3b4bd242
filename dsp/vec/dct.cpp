#include "dsp/vec/dct.h"

#include <cmath>
#include <numbers>

#include "dsp/vec/status.h"

// The even samples in order followed by the odd ones reversed make a
// sequence whose DFT, turned by e^(-i pi k / 2n), has the DCT as real part.
namespace vec {

int Dct::Init(size_t n) {
  m_size = 0;
  if (const int status = m_dft.Init(n, FftScaling::kInverse); status != kOk) return status;
  m_rotation.resize(n);
  for (size_t k = 0; k < n; ++k) {
    const double angle = std::numbers::pi * static_cast<double>(k) / (2.0 * static_cast<double>(n));
    m_rotation[k] = {std::cos(angle), -std::sin(angle)};
  }
  m_work.assign(n, Complex());
  m_size = n;
  return kOk;
}

int Dct::Forward(std::span<const double> src, std::span<double> dst) {
  if (m_size == 0) return kSetupError;
  const size_t n = m_size;
  if (src.size() != n || dst.size() != n) return kSizeError;
  for (size_t j = 0; 2 * j < n; ++j) m_work[j] = src[2 * j];
  for (size_t j = 0; 2 * j + 1 < n; ++j) m_work[n - 1 - j] = src[2 * j + 1];
  m_dft.Forward(m_work, m_work);
  const double first = std::sqrt(1.0 / n), other = std::sqrt(2.0 / n);
  for (size_t k = 0; k < n; ++k) {
    const Complex v = m_work[k], r = m_rotation[k];
    dst[k] = (v.real() * r.real() - v.imag() * r.imag()) * (k == 0 ? first : other);
  }
  return kOk;
}

int Dct::Inverse(std::span<const double> src, std::span<double> dst) {
  if (m_size == 0) return kSetupError;
  const size_t n = m_size;
  if (src.size() != n || dst.size() != n) return kSizeError;
  // The unscaled type II values C(k), then V(k) = e^(i pi k / 2n) (C(k) - i C(n-k)), C(n) = 0.
  const double first = std::sqrt(static_cast<double>(n)), other = std::sqrt(n / 2.0);
  for (size_t k = 0; k < n; ++k) {
    const double c = src[k] * (k == 0 ? first : other);
    const double mirror = k == 0 ? 0.0 : src[n - k] * other;
    m_work[k] = std::conj(m_rotation[k]) * Complex(c, -mirror);
  }
  m_dft.Inverse(m_work, m_work);
  for (size_t j = 0; 2 * j < n; ++j) dst[2 * j] = m_work[j].real();
  for (size_t j = 0; 2 * j + 1 < n; ++j) dst[2 * j + 1] = m_work[n - 1 - j].real();
  return kOk;
}

}  // namespace vec
