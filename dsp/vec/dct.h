#pragma once

#include <span>
#include <vector>

#include "dsp/vec/dft.h"

// Orthonormal DCT of any length n >= 1, through one complex DFT of n points:
// Forward is type II, X(k) = s(k) sum_j x(j) cos(pi (2j + 1) k / 2n) with
// s(0) = sqrt(1/n) and s(k) = sqrt(2/n) otherwise; Inverse is type III, its
// exact inverse. Init allocates; transforms do not. Results as Dft.
namespace vec {

class Dct {
 public:
  int Init(size_t n);
  int Forward(std::span<const double> src, std::span<double> dst);
  int Inverse(std::span<const double> src, std::span<double> dst);
  size_t Size() const { return m_size; }

 private:
  size_t m_size = 0;
  Dft m_dft;
  std::vector<Complex> m_rotation;  // e^(-i pi k / 2n)
  std::vector<Complex> m_work;
};

}  // namespace vec
