#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dsp/kit/cohen_transform.h"
#include "dsp/kit/frame_queue.h"

// Time-frequency distributions of Cohen's class, one per step of an
// embedded frame queue: the pseudo Wigner-Ville distribution with a lag
// window, optionally smoothed in time (Init), or the Choi-Williams
// distribution with its exponential kernel (InitChoiWilliams). Samples are
// real, or complex with the queue's analytic-signal filter. The analyser
// reads each frame where the queue holds it.
//
// Failures keep a code of analyser_errors.h in GetError.
class CCohenAnalyser {
 public:
  enum EKind { kNotSetUp = 0, kWignerVille = 1, kChoiWilliams = 2 };

  // flags: the queue's kCentred and filter mode. frameLength at least 64 gives
  // N = (frameLength - 1) / 2 + 1 lags; lagWindow and smoothWindow are
  // window types of MakeCohenWindow; a smoothing length below 5 smooths
  // nothing. With the doubled-rate filter the frame length, the rate and
  // the smoothing length double.
  bool Init(uint32_t flags, int step, double rate, int64_t maxSize, int frameLength, int lagWindow,
            int smoothLength, int smoothWindow);
  // The same with the Choi-Williams kernel: its length held between 5 and
  // N, sigma of 0 or less taken as 1, kernel values down to the threshold.
  bool InitChoiWilliams(uint32_t flags, int step, double rate, int64_t maxSize, int frameLength,
                        int lagWindow, int kernelLength, double sigma, double threshold);

  // The input queue once set up; else null with error 1.
  CFrameQueue* GetQueue();
  // Hands samples to the queue (null ends the input).
  bool AddBuffer(const double* samples, int64_t count);
  // Complete frames in the queue; negative (the queue's error kept) outside its states.
  int64_t GetFrameCount();
  // The input samples one frame spans; 0 with error 1 when not set up.
  int GetFrameSpan();

  // Computes the distribution of the current frame and advances the queue;
  // a failure leaves the current frame in place.
  bool ProcessFrame();
  // ProcessFrame, then the result copied into target (GetOutputLength values).
  bool GetFrame(double* target);
  bool GetFrame(float* target);
  std::span<const double> Result() const { return m_result; }
  int GetOutputLength();
  void Clear();

  int GetError() const { return m_nError; }
  EKind GetKind() const { return m_kind; }
  double GetRate() const { return m_rate; }
  int GetLags() const { return m_nLags; }
  int GetSmoothingHalfLength() const { return m_nHalf; }
  int GetTotalLength() const { return m_nTotal; }
  // Whether the transform runs as a power-of-two FFT (else as a DFT).
  bool UsesFft() const { return m_transform.UsesFft(); }
  // Kernel values of lag k (Choi-Williams): h_k(1) .. h_k(L_k).
  std::span<const double> Kernel(int k) const;

 private:
  // The part both set-ups share; false with the error kept.
  bool Begin(uint32_t flags, int step, double rate, int frameLength, int* pLength);
  bool SetUpQueue(uint32_t flags, int step, int64_t maxSize);
  void WignerVilleLags(std::span<const double> x);
  void ChoiWilliamsLags(std::span<const double> x);
  bool Fail(int code) {
    m_nError = code;
    return false;
  }

  EKind m_kind = kNotSetUp;
  bool m_bComplex = false;
  uint32_t m_flags = 0;
  int m_nStep = 0;
  double m_rate = 0;
  CFrameQueue m_queue;
  int m_nError = 0;
  int m_nLags = 0;   // N
  int m_nHalf = 0;   // M: smoothing half length, or the longest kernel's
  int m_nTotal = 0;  // samples of one frame
  std::vector<double> m_lagWindow;  // lags 1 .. N-1
  std::vector<double> m_smoothing;  // |m| = 1 .. M-1
  std::vector<double> m_kernels;    // Choi-Williams: N-1 rows of M-1 values
  std::vector<int> m_kernelLength;  // per lag 1 .. N-1
  std::vector<double> m_re, m_im;   // the lag vector
  std::vector<double> m_result;
  CCohenTransform m_transform;
};

// Values for lags 1 .. N-1 of a window of N lags: type 0 1.0, type 1
// 0.54 + 0.46 cos(pi k / N), type 2 (1 + cos(pi k / N)) / 2; squared on request.
std::vector<double> MakeCohenWindow(int type, int nLags, bool bSquared);
