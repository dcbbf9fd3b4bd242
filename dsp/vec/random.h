#pragma once

#include <cstdint>
#include <span>

namespace vec {

// Uniform pseudo-random numbers in [low, high) from a generator of the
// caller's own (no process-wide state), so that a seed repeats a sequence.
template <typename T>
class UniformRandom {
 public:
  UniformRandom(T low, T high, uint32_t seed) : m_low(low), m_width(high - low), m_state(seed) {}
  // kOk, or kSizeError for an empty span.
  int Fill(std::span<T> dst);

 private:
  T m_low, m_width;
  uint32_t m_state;
};

}  // namespace vec
