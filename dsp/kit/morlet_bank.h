#pragma once

#include <memory>

// A bank of wavelets on a linear frequency grid, analysing one frame at its
// centre sample: channel k has the frequency f = (first + k) x spacing and
// the time spread sigma = c / f, and its kernel reaches out ACUT sigma on
// either side. The coefficient W = sum x[j] psi((j - c0) dt) (no
// conjugation); the format chooses the two results per channel.
struct SMorletSettings {
  double m_dRate = 0.0;     // SR, Hz
  double m_dSpacing = 0.0;  // DF, Hz
  int m_nFirst = 0;         // FB
  int m_nLast = 0;          // LB
  double m_dF0 = 0.0;       // c for types 0, 1, 2, 5, 6; the derivative order for type 3
  double m_dCut = 0.0;      // ACUT, in time spreads
  int m_nType = 0;          // 0 Gaussian .. 6 (see DesignKernel)
  double m_dOrder = 0.0;    // O, the exponent of type 1
  int m_nFormat = 0;
};

class CMorletBank {
 public:
  // Why a bank cannot be built: settings whose time spread or kernel length
  // is not a positive finite number, a kernel too long, or no memory.
  enum class EFault {
    kNone,
    kBadRate,
    kBadType,
    kNoChannels,
    kFrequencyNotPositive,
    kFactorNotPositive,
    kOrderOutOfRange,  // type 3 takes orders 0.5 to 1000
    kExponentNotPositive,
    kBadCut,
    kKernelTooLong,
    kNoMemory,
  };
  static constexpr int kMaxHalfLength = 1 << 24;

  EFault Build(const SMorletSettings& settings);

  int Count() const { return m_nCount; }
  const double* Frequencies() const { return m_pFrequencies.get(); }
  const double* Bandwidths() const { return m_pBandwidths.get(); }    // c f
  const double* TimeWidths() const { return m_pTimeWidths.get(); }    // f / (2 pi c)
  const double* Real() const { return m_pReal.get(); }
  const double* Imaginary() const { return m_pImaginary.get(); }
  int HalfLength(int k) const { return m_pHalfLengths[k]; }
  const double* CosineKernel(int k) const { return m_pKernels.get() + m_pKernelStart[k]; }
  const double* SineKernel(int k) const { return CosineKernel(k) + m_pHalfLengths[k] + 1; }

  // All channels for the frame of n samples whose first sample is sample
  // position of the signal; phases outside the magnitudes low .. high
  // become masked.
  void Analyse(const double* x, int n, double position, double low, double high, double masked);

 private:
  // Fills the channel's M + 1 cosine and sine taps.
  void DesignKernel(double sigma, double c, double p, int halfLength, double* cosine, double* sine) const;

  SMorletSettings m_settings;
  int m_nCount = 0;
  std::unique_ptr<double[]> m_pFrequencies;
  std::unique_ptr<double[]> m_pBandwidths;
  std::unique_ptr<double[]> m_pTimeWidths;
  std::unique_ptr<double[]> m_pReal;
  std::unique_ptr<double[]> m_pImaginary;
  std::unique_ptr<int[]> m_pHalfLengths;
  std::unique_ptr<long long[]> m_pKernelStart;
  std::unique_ptr<double[]> m_pKernels;  // per channel its cosine, then its sine taps
};
