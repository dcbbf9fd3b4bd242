#include "dsp/vec/random.h"

#include <cmath>

#include "dsp/vec/status.h"

namespace vec {

template <typename T>
int UniformRandom<T>::Fill(std::span<T> dst) {
  if (dst.empty()) return kSizeError;
  for (T& value : dst) {
    // The full-period 32-bit linear congruential step of Numerical Recipes.
    m_state = m_state * 1664525u + 1013904223u;
    value = static_cast<T>(m_low + m_width * (m_state / 4294967296.0));
    if (value >= m_low + m_width) value = std::nextafter(m_low + m_width, m_low);  // rounding up to high
  }
  return kOk;
}

template class UniformRandom<float>;
template class UniformRandom<double>;

}  // namespace vec
