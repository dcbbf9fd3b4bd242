#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dsp/kit/frame_queue.h"
#include "dsp/kit/wavelet_kernel_bank.h"

// A constant-shape filter bank: one wavelet kernel per frequency bin,
// correlated with the centre of every frame of an embedded frame queue. With
// downsampling the low bins run on octave-downsampled versions of the
// stream, so their long kernels stay short in samples. Each frame gives one
// complex value per bin, as real and imaginary parts or as amplitude and
// phase (the phase taken relative to the frame centre's time, so that a
// stationary sine keeps its phase from frame to frame). The analyser reads
// the frames where the queue holds them.
//
// Failures keep a code of analyser_errors.h in GetError; a failed set-up
// leaves the analyser idle.
class CWaveletAnalyser {
 public:
  // Options.
  static constexpr uint32_t kCentred = CFrameQueue::kCentred;
  static constexpr uint32_t kDownsampling = CFrameQueue::kDownsampling;
  static constexpr uint32_t kBinDefinition = 0x70;
  static constexpr uint32_t kRangeDelta = 0x00;     // first and last frequency, equal differences
  static constexpr uint32_t kRangeQuotient = 0x10;  // first and last frequency, equal ratios
  static constexpr uint32_t kDelta = 0x20;          // first frequency and difference
  static constexpr uint32_t kQuotient = 0x30;       // first frequency and ratio
  static constexpr uint32_t kVector = 0x40;         // frequencies given
  static constexpr uint32_t kAmplitudePhase = 0x80;
  // The wavelet type: CWaveletKernelBank::EType in bits 0xF00.

  // Bins by the bin definition of options from the first frequency and the
  // second parameter (last frequency, difference or ratio).
  bool InitRange(uint32_t options, int step, double rate, double f0, double aCut, double order, int nBins,
                 double first, double second, int64_t maxSize, double f2, double f1);
  // Bins at the given ascending frequencies within (0, rate / 2].
  bool InitVector(uint32_t options, int step, double rate, double f0, double aCut, double order,
                  std::span<const double> frequencies, int64_t maxSize, double f2, double f1);

  // The input queue when ready; else null with error 1.
  CFrameQueue* GetQueue();
  // Analyses the current frame and advances the queue.
  bool ProcessFrame();
  // ProcessFrame, then the first parts of the bins (real parts or
  // amplitudes) into first and the second parts (imaginary parts or phases)
  // into second; either may be null.
  bool Step(double* first, double* second);
  // Two values per bin (bin i at 2i and 2i + 1), of the last frame.
  std::span<const double> Result() const { return m_result; }
  std::span<const double> Frequencies() const { return m_frequencies; }
  // The downsampled version bin i is computed on.
  int GetBinVersion(int i) const { return m_binVersion[static_cast<size_t>(i)]; }
  const CWaveletKernelBank& Kernels() const { return m_kernels; }
  bool IsReady() const { return m_bReady; }
  int GetError() const { return m_nError; }

 private:
  void Release();
  bool Setup(uint32_t options, int step, double f0, double aCut, double order, int64_t maxSize, double f2,
             double f1);
  bool Fail(int code) {
    m_nError = code;
    return false;
  }

  bool m_bReady = false;
  uint32_t m_options = 0;
  double m_rate = 0;
  CFrameQueue m_queue;
  std::vector<int> m_binVersion;
  CWaveletKernelBank m_kernels;
  std::vector<double> m_result;
  std::vector<double> m_frequencies;
  int64_t m_nCentreOffset = 0;  // from a frame's start to its centre, in stream samples
  int m_nError = 0;
};
