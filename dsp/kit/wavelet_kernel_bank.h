#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One wavelet kernel per frequency bin, all of one shape scaled to their
// bins: the complex kernel of offsets -h .. h around a centre sample, h the
// half length ACut times the scale in samples. Seven shapes by the type bits
// (0xF00) of the analyser's options.
class CWaveletKernelBank {
 public:
  enum EType : uint32_t {
    kMorlet = 0x000,
    kGaussGeneral = 0x100,
    kLaplace = 0x200,
    kGaussDerivative = 0x300,
    kMexicanHat = 0x400,
    kGoupillaud = 0x500,
    kMorletII = 0x600,
    kTypeMask = 0xF00,
  };
  // Longest half length a kernel may have, in samples.
  static constexpr int kMaxHalfLength = 1 << 24;

  // Checks the shape parameters (errors 3, 11, 12, 13; see analyser_errors.h)
  // and sets up nBins empty kernels. "mexicanhat" fixes F0 at 0.225079079,
  // "gaussNderiv" derives it from the derivative order round(Order).
  bool Init(int* pError, uint32_t flags, int nBins, double f0, double aCut, double order);
  // Builds kernel i for the frequency f at the sampling rate fs (errors 14,
  // 2, 15, and 18 for a kernel too long to hold).
  bool SetBin(int* pError, int i, double fs, double f);
  // The kernel's correlation with the samples around centre (which has h
  // samples on either side).
  void Apply(int i, double* pRe, double* pIm, const double* centre) const;
  int GetHalfLength(int i) const { return m_halfLength[static_cast<size_t>(i)]; }
  // The kernel's value at offset k (-h .. h).
  double Real(int i, int k) const;
  double Imaginary(int i, int k) const;
  double GetF0() const { return m_f0; }
  int GetBins() const { return static_cast<int>(m_halfLength.size()); }
  void Free();

 private:
  uint32_t m_type = kMorlet;
  int m_nDerivative = 0;
  double m_f0 = 0;
  double m_aCut = 0;
  double m_order = 0;
  double m_norm = 0;
  std::vector<int> m_halfLength;
  // Per bin 2(2h + 1) values: the real parts of offsets -h .. h, then the
  // imaginary parts.
  std::vector<std::vector<double>> m_kernels;
};

// ln Gamma(x) for x > 0 by the Lanczos approximation.
double LogGamma(double x);
// x^n by repeated multiplication; 1 for n below 1.
double IntegerPower(double x, int n);
