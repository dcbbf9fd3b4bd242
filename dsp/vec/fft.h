#pragma once

#include <complex>
#include <span>
#include <vector>

// Complex FFTs of smooth lengths and the power-of-two real FFT. A set-up
// (Init) allocates the twiddles and a work buffer; transforms then allocate
// nothing. One object serves one thread at a
// time (the transforms use its work buffer). Transforms return kOk,
// kSetupError before a successful Init, or kSizeError for spans of the wrong
// length; input and output may be the same span.
namespace vec {

using Complex = std::complex<double>;

// How a transform pair divides by its length n.
enum class FftScaling {
  kNone,     // neither direction: forward then inverse multiplies by n
  kForward,  // the forward transform divides by n
  kInverse,  // the inverse transform divides by n
  kBoth,     // each direction divides by sqrt(n)
};

inline constexpr int kMaxFftOrder = 30;

// The factors the forward and inverse transforms of n points multiply by.
void FftScaleFactors(FftScaling scaling, size_t n, double& forward, double& inverse);

// Largest prime factor a ComplexFft length may have; Dft takes any length.
inline constexpr size_t kMaxFftRadix = 13;

// X(k) = sum over j of x(j) e^(-2 pi i j k / n); the inverse has e^(+...).
// Self-sorting (Stockham) passes of radix 4, 2, 3, 5 and, for 7 .. 13, a
// generic one.
class ComplexFft {
 public:
  // n = 2^order: kOk, or kOrderError for an order outside 0 .. kMaxFftOrder.
  int Init(int order, FftScaling scaling = FftScaling::kNone);
  // Any n of 1 .. 2^kMaxFftOrder whose prime factors are at most
  // kMaxFftRadix: kOk, or kSizeError.
  int InitLength(size_t n, FftScaling scaling = FftScaling::kNone);
  static bool IsSmooth(size_t n);
  int Forward(std::span<const Complex> src, std::span<Complex> dst);
  int Inverse(std::span<const Complex> src, std::span<Complex> dst);
  size_t Size() const { return m_size; }

 private:
  template <bool kInverse>
  int Transform(std::span<const Complex> src, std::span<Complex> dst, double scale);

  size_t m_size = 0;
  double m_forwardScale = 1, m_inverseScale = 1;
  std::vector<int> m_radices;       // one per pass
  std::vector<Complex> m_twiddles;  // per pass of radix p over length L: w^(j r), r = 1 .. p-1, j < L / p
  std::vector<Complex> m_work;
};

// Real FFT of n = 2^order points with the spectrum in the CCS layout: n + 2
// doubles, bin k as (re, im) at 2k and 2k + 1 for k = 0 .. n/2, the imaginary
// parts of bins 0 and n/2 being 0.
class RealFft {
 public:
  int Init(int order, FftScaling scaling = FftScaling::kNone);
  // src: n values; dst: n + 2 values.
  int Forward(std::span<const double> src, std::span<double> dst);
  // src: n + 2 values (the imaginary parts of bins 0 and n/2 are ignored); dst: n values.
  int Inverse(std::span<const double> src, std::span<double> dst);
  size_t Size() const { return m_size; }

 private:
  size_t m_size = 0;
  double m_forwardScale = 1, m_inverseScale = 1;
  ComplexFft m_half;                // n / 2 points
  std::vector<Complex> m_rotation;  // e^(-2 pi i k / n), k < n / 4 + 1
  std::vector<Complex> m_packed;
};

}  // namespace vec
