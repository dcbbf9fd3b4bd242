#pragma once

#include <cstdint>
#include <vector>

// All-pole lattice synthesiser driven by frames of reflection coefficients
// with a gain and a fundamental frequency (F0 of 0 or less: unvoiced). The
// frame values move linearly towards the next frame's over each frame; after
// the last frame the output is silence. Generate makes the synthesiser's own
// signal from pulses and noise; Filter runs a given signal through the lattice.
class CLpcSynthesizer {
 public:
  // Mode flags.
  static constexpr uint32_t kF0FromParameter = 1;     // every frame's F0 is the F0 parameter
  static constexpr uint32_t kScaleF0 = 2;             // F0 values times the F0 parameter
  static constexpr uint32_t kSquareRootGain = 4;      // gains given as powers
  static constexpr uint32_t kGainFromParameter = 8;   // every frame's gain is the gain parameter
  static constexpr uint32_t kScaleGain = 16;          // gain values times the gain parameter
  static constexpr uint32_t kNormaliseGain = 32;      // largest gain becomes the gain parameter
  static constexpr uint32_t kPulseExcitation = 64;    // voiced excitation from the pulse table

  CLpcSynthesizer(uint32_t mode, double rate, int samplesPerFrame, double f0Parameter, double gainParameter);

  // Builds the frame table from frameCount frames of order coefficients each
  // (frame after frame) and the optional F0 and gain values (one per frame),
  // then starts at frame 0, seeds the noise from the clock and marks the
  // synthesizer loaded. False, changing nothing, when it is loaded already,
  // the rate is not positive, a frame is shorter than 2 samples, there is no
  // frame or coefficient, or the order is below 2.
  bool SetFrames(int frameCount, const double* coefficients, int order, const double* f0Values,
                 const double* gainValues);
  bool IsLoaded() const { return m_bLoaded; }

  // n samples of the synthesiser's own signal; nothing before SetFrames.
  void Generate(float* out, int n);
  // n samples of in through the lattice, times the gain; out may be in.
  void Filter(const float* in, float* out, int n);

 protected:
  // Makes the frame at m_nFrameIndex current and sets the per-sample steps.
  void NextFrame();
  double NextExcitation();
  // One sample through the lattice, then the frame values step on.
  float LatticeStep(double e, bool stepF0);

  uint32_t m_nMode;
  double m_dRate;
  int m_nSamplesPerFrame;
  double m_dF0Parameter;
  double m_dGainParameter;

  int m_nFrameCount = 0;
  int m_nOrder = 0;
  // Frame k at k * (order + 2): F0 in Hz (0 or less unvoiced), gain, then
  // the order reflection coefficients.
  std::vector<double> m_frames;
  std::vector<double> m_k;        // current coefficients
  std::vector<double> m_kStep;    // their per-sample increments
  std::vector<double> m_lattice;  // order + 1 values of filter state
  double m_dF0 = 0, m_dF0Step = 0, m_dGain = 0, m_dGainStep = 0;

  int m_nFrameIndex = 0;
  int m_nFramePosition = 0;
  int m_nPeriodLeft = 0;
  int m_nPulseIndex = 0;
  double m_dExcitation = 0.0;
  uint32_t m_nNoiseState = 0;
  bool m_bLoaded = false;
};
