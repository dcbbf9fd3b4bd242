#pragma once

#include <array>
#include <cstdint>
#include <vector>

// One parameter frame of the formant synthesiser: 40 values in this order,
// -1 for a value not given (the engine then takes its default).
enum EKlattParameter : int32_t {
  kKlattF0, kKlattAV, kKlattF1, kKlattB1, kKlattF2, kKlattB2, kKlattF3, kKlattB3, kKlattF4, kKlattB4,
  kKlattF5, kKlattB5, kKlattF6, kKlattB6, kKlattFNZ, kKlattBNZ, kKlattFNP, kKlattBNP, kKlattASP, kKlattKopen,
  kKlattAturb, kKlattTLT, kKlattAF, kKlattKskew, kKlattA1, kKlattB1p, kKlattA2, kKlattB2p, kKlattA3, kKlattB3p,
  kKlattA4, kKlattB4p, kKlattA5, kKlattB5p, kKlattA6, kKlattB6p, kKlattANP, kKlattAB, kKlattAVp, kKlattGain0,
  kKlattParameterCount
};
using KlattFrame = std::array<int32_t, kKlattParameterCount>;

// The parameters' names (the frame table's columns) and defaults (F0 in
// tenths of Hz).
extern const wchar_t* const kKlattParameterNames[kKlattParameterCount];
extern const KlattFrame kKlattDefaults;

// The cascade/parallel formant synthesiser of Klatt (1980) in double
// precision: one frame of samples per call from a frame of 40 parameters.
// Filter memories and the glottal period run on from frame to frame, so
// frames join without seams.
class CKlattEngine {
 public:
  enum EModel : int32_t { kAllParallel = 1, kCascadeParallel = 2 };
  enum ESource : int32_t { kImpulsive = 1, kNatural = 2, kSampled = 3 };
  // The signal written: the speech output or one of the inner signals.
  enum EOutput : int32_t { kAll, kVoice, kAspiration, kFrication, kGlottal, kParallelGlottal, kBypass, kSource };

  // Sets nothing; Init must follow.
  CKlattEngine() = default;

  // Stores the set-up, clears every memory and seeds the noise, so that
  // one set-up always renders the same samples. fixed: values that replace
  // every frame's (-1 none). An empty pulse table takes the built-in one.
  void Init(int32_t nMode, int32_t nOutput, int32_t nRate, int32_t nFrameLength, const KlattFrame& fixed,
            int32_t nModel, int32_t nCascade, int32_t nSource, double sampleFactor, int32_t nFlutter,
            std::vector<int32_t> pulse = {});
  int32_t GetMode() const { return m_nMode; }
  // Resolves the frame in place (fixed values, defaults, AV and Gain0
  // adjusted, F0 with flutter) and writes the frame's samples, scaled to
  // +-1 for a full-scale signal, unclipped.
  void RenderFrame(KlattFrame& frame, double* pOut);
  // The current glottal period's open phase, in quarter samples.
  int32_t GetOpenPhase() const { return m_nOpen; }

 private:
  struct SResonator {
    double a = 0, b = 0, c = 0, p1 = 0, p2 = 0;
    void Set(double frequency, double bandwidth, double minusPiT, double twoPiT);
    void SetAnti(double frequency, double bandwidth, double minusPiT, double twoPiT);
    double Run(double x) {
      const double y = a * x + b * p1 + c * p2;
      p2 = p1;
      p1 = y;
      return y;
    }
    double RunAnti(double x) {
      const double y = a * x + b * p1 + c * p2;
      p2 = p1;
      p1 = x;
      return y;
    }
  };
  enum EResonator : int32_t {
    kParallelNasal, kParallel1, kParallel2, kParallel3, kParallel4, kParallel5, kParallel6,
    kCascade1, kCascade2, kCascade3, kCascade4, kCascade5, kCascade6, kCascade7, kCascade8,
    kCascadeNasal, kNasalZero, kImpulseShaper, kGlottalLowPass, kOutputLowPass, kResonatorCount
  };

  void SetUpFrame(KlattFrame& frame);
  void ApplyFlutter(KlattFrame& frame);
  void ResetPeriod(bool bFirstSample);
  double Source();
  double Noise();
  void Set(EResonator r, double frequency, double bandwidth) { m_resonators[r].Set(frequency, bandwidth, m_minusPiT, m_twoPiT); }

  int32_t m_nMode = 0, m_nOutput = 0, m_nRate = 0, m_nFrameLength = 0;
  KlattFrame m_fixed{}, m_frame{};
  int32_t m_nModel = 1, m_nCascade = 0, m_nSource = 2, m_nFlutter = 0;
  double m_sampleFactor = 0;
  std::vector<int32_t> m_pulse;
  int32_t m_nFlutterTime = 0;
  uint32_t m_noiseState = 1;
  double m_noiseMemory = 0, m_wave = 0, m_voiceMemory = 0, m_parallelGlottalMemory = 0;
  int32_t m_nSkew = 0, m_nRandom = 0;
  int32_t m_nPeriodCounter = 0, m_nPeriod = 0, m_nOpen = 0, m_nModulation = 0;
  double m_shapeA = 0, m_shapeB = 0;
  double m_minusPiT = 0, m_twoPiT = 0;
  double m_decay = 0, m_oneMinusDecay = 1;
  double m_ampBypass = 0, m_ampVoice = 0, m_ampParallelVoice = 0, m_ampAspiration = 0, m_ampFrication = 0,
         m_ampBreath = 0, m_ampGain = 0;
  std::array<SResonator, kResonatorCount> m_resonators{};
};
