#pragma once

#include <cstdint>
#include <vector>

// The input filter of the frame queue, one of three modes (the queue's flag
// bits): kDoubleRate low-passes the stream with every sample taken twice
// (two values per sample), kHalfBandwidth low-passes it at 0.45 of half the
// rate (one value), kAnalytic gives the analytic signal of the low-passed
// stream (real part, imaginary part per sample). FIRs of half length
// h = 127 with the taper 0.08 + 0.92 cos(pi k / h); their histories carry
// over between calls, so the output does not depend on the block sizes.
class CAnalyticFir {
 public:
  static constexpr uint32_t kDoubleRate = 0x10000;
  static constexpr uint32_t kHalfBandwidth = 0x20000;
  static constexpr uint32_t kAnalytic = 0x40000;
  static constexpr uint32_t kModes = kDoubleRate | kHalfBandwidth | kAnalytic;

  // Sets up the mode among flags; false with error 29 unless flags hold
  // exactly one of the three.
  bool Init(int* pError, uint32_t flags);
  // Filters n samples (null: n zeros) into n or 2n values by mode; returns n.
  template <typename T>
  int Process(const T* in, int n, double* out);
  // The delay the queue's centring zeros allow for: 2h for kDoubleRate and
  // kAnalytic, h - 1 for kHalfBandwidth, 0 when not set up.
  int GetDelay() const;
  int GetValuesPerSample() const { return m_mode == kHalfBandwidth ? 1 : 2; }
  uint32_t GetMode() const { return m_mode; }
  int GetHalfLength() const { return m_nHalf; }
  void Free();

 private:
  static constexpr int kRun = 1024;  // input samples filtered per pass
  void DesignLowpass(double cutoff);
  void DesignHilbert();
  // Filters the m values behind the low-pass history into out.
  void Run(int m, double* out);

  uint32_t m_mode = 0;
  int m_nHalf = 0;
  // Offsets 0 .. h: the low-pass (offset -k as +k) and the Hilbert
  // transformer (offset -k; +k has the opposite sign).
  std::vector<double> m_lowpass;
  std::vector<double> m_hilbert;
  // The last 2h inputs of the low-pass, then the values of one pass.
  std::vector<double> m_input;
  // The last 2h low-pass outputs, then those of one pass (kAnalytic).
  std::vector<double> m_lowpassed;
  std::vector<double> m_imaginary;  // one pass (kAnalytic)
};
