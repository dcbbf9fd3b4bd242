#pragma once

#include <span>
#include <vector>

#include "dsp/vec/fft.h"

// Complex DFT of any length n >= 1 in O(n log n): a length whose prime
// factors are small goes straight to ComplexFft, any other through
// Bluestein's chirp convolution with FFTs of at least 2n - 1 points. Init allocates; transforms do
// not. Results as ComplexFft (kOk, kSetupError, kSizeError).
namespace vec {

class Dft {
 public:
  // kOk, or kSizeError for n below 1 or above 2^29.
  int Init(size_t n, FftScaling scaling = FftScaling::kNone);
  int Forward(std::span<const Complex> src, std::span<Complex> dst);
  int Inverse(std::span<const Complex> src, std::span<Complex> dst);
  size_t Size() const { return m_size; }

 private:
  template <bool kInverse>
  int Transform(std::span<const Complex> src, std::span<Complex> dst, double scale);

  size_t m_size = 0;
  bool m_direct = false;  // a length ComplexFft takes
  double m_forwardScale = 1, m_inverseScale = 1;
  ComplexFft m_fft;               // n points when direct, else the convolution length
  std::vector<Complex> m_chirp;   // e^(-i pi k^2 / n), k < n
  std::vector<Complex> m_filter;  // transform of the conjugate chirp, divided by its length
  std::vector<Complex> m_work;
};

}  // namespace vec
