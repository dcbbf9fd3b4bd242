/*
 * Turns frames of 40 integers into speech samples by passing a periodic voice source and noise
 * through two-pole filters. Init must come first. RenderFrame then resolves the frame, sets the
 * filters from it and runs the sample loop, in which Source gives four values per output sample
 * and ResetPeriod starts a new period when the counter runs out. Formants and noise levels thus
 * change at frame starts, but pitch and open phase only where a glottal period begins.
 */
#include "dsp/synthesis/klatt_engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "dsp/synthesis/klatt_tables.h"

const wchar_t* const kKlattParameterNames[kKlattParameterCount] = {
    L"F0",  L"AV",  L"F1",  L"B1",  L"F2",  L"B2",  L"F3",  L"B3",   L"F4",  L"B4",
    L"F5",  L"B5",  L"F6",  L"B6",  L"FNZ", L"BNZ", L"FNP", L"BNP",  L"ASP", L"Kopen",
    L"Aturb", L"TLT", L"AF", L"Kskew", L"A1", L"B1p", L"A2", L"B2p", L"A3", L"B3p",
    L"A4",  L"B4p", L"A5",  L"B5p", L"A6",  L"B6p", L"ANP", L"AB",   L"AVp", L"Gain0"};

const KlattFrame kKlattDefaults = {1000, 60, 500, 60,  1500, 90, 2500, 150, 3250, 200, 3700, 200, 4990, 500,
                                   280,  90, 280, 90,  0,    50, 0,    0,   0,    0,   60,   180, 60,   250,
                                   60,   320, 60, 350, 60,   500, 60,  1500, 0,   0,   60,   60};

namespace {

const std::array<double, 88> kDecibels = MakeKlattDecibelTable();
const std::array<int32_t, 224> kPulseShapes = MakeKlattPulseShapeTable();
constexpr double kDoublet[3] = {0.0, 13000000.0, -13000000.0};
constexpr int32_t kShortestOpen = 40, kLongestOpen = 263;
constexpr int32_t kLargestValue = 100000000;

// Decibels outside 0 .. 87 give silence, not the nearest entry. 60 dB gives 1448 x 0.001 = 1.448.
double Amplitude(int32_t db) { return db >= 0 && db < 88 ? kDecibels[static_cast<size_t>(db)] * 0.001 : 0.0; }

}  // namespace

void CKlattEngine::SResonator::Set(double frequency, double bandwidth, double minusPiT, double twoPiT) {
  const double r = std::exp(minusPiT * bandwidth);
  c = -r * r;
  b = 2.0 * r * std::cos(twoPiT * frequency);
  // This choice of a makes the gain at 0 Hz exactly 1. The memories p1 and p2 stay untouched, so a
  // new setting does not interrupt the signal.
  a = 1.0 - b - c;
}

void CKlattEngine::SResonator::SetAnti(double frequency, double bandwidth, double minusPiT, double twoPiT) {
  // The zero is the inverse of a resonator at the negated frequency.
  Set(frequency > 0 ? -frequency : -1.0, bandwidth, minusPiT, twoPiT);
  // a is inverted first because b and c are scaled by the new value. The result works on past
  // inputs, so it must be run with RunAnti.
  a = 1.0 / a;
  b = -b * a;
  c = -c * a;
}

void CKlattEngine::Init(int32_t nMode, int32_t nOutput, int32_t nRate, int32_t nFrameLength, const KlattFrame& fixed,
                        int32_t nModel, int32_t nCascade, int32_t nSource, double sampleFactor, int32_t nFlutter,
                        std::vector<int32_t> pulse) {
  *this = CKlattEngine();
  m_nMode = nMode;
  m_nOutput = nOutput;
  m_nRate = nRate;
  m_nFrameLength = nFrameLength;
  m_fixed = fixed;
  m_nModel = nModel;
  m_nCascade = nCascade;
  m_nSource = nSource;
  m_sampleFactor = sampleFactor;
  m_nFlutter = nFlutter;
  if (pulse.empty()) {
    const std::array<int32_t, 100> natural = MakeKlattNaturalPulse();
    pulse.assign(natural.begin(), natural.end());
  }
  m_pulse = std::move(pulse);
  m_minusPiT = -std::numbers::pi / nRate;
  m_twoPiT = 2.0 * std::numbers::pi / nRate;
  // Needs m_minusPiT and m_twoPiT from above. Scaling both values with the rate keeps the filter's
  // coefficients nearly the same at every rate; at 10000 Hz they are 950 and 630.
  Set(kGlottalLowPass, static_cast<int32_t>(950LL * nRate / 10000), static_cast<int32_t>(630LL * nRate / 10000));
}

// The classic C runtime's generator, of the engine's own so that engines
// do not disturb each other: values 0 .. 32767.
double CKlattEngine::Noise() {
  m_noiseState = m_noiseState * 1103515245u + 12345u;
  // Centres the value within -8191 .. 8191. It is kept in a member because RenderFrame also uses
  // the unfiltered number for the breath noise.
  m_nRandom = static_cast<int32_t>((m_noiseState >> 16) & 0x7FFF) % 16383 - 8191;
  return m_nRandom;
}

void CKlattEngine::SetUpFrame(KlattFrame& frame) {
  // Values far beyond any voice are bounded, so that no arithmetic on them overflows.
  for (size_t i = 0; i < frame.size(); ++i) {
    // A fixed value wins over the frame's, and the default fills in only when both are -1.
    if (m_fixed[i] != -1) frame[i] = m_fixed[i];
    if (frame[i] == -1) frame[i] = kKlattDefaults[i];
    frame[i] = std::clamp(frame[i], -kLargestValue, kLargestValue);
  }
  frame[kKlattAV] = std::max(frame[kKlattAV] - 7, 0);
  m_ampAspiration = Amplitude(frame[kKlattASP]) * 0.05;
  m_ampFrication = Amplitude(frame[kKlattAF]) * 0.25;
  m_ampParallelVoice = Amplitude(frame[kKlattAVp]);
  m_ampBypass = Amplitude(frame[kKlattAB]) * 0.05;
  frame[kKlattGain0] -= 3;
  // A gain of 3 or less before the subtraction becomes 57, not silence.
  if (frame[kKlattGain0] <= 0) frame[kKlattGain0] = 57;
  m_ampGain = Amplitude(frame[kKlattGain0]);

  if (m_nCascade >= 8) Set(kCascade8, 7500, 600);
  if (m_nCascade >= 7) Set(kCascade7, 6500, 500);
  if (m_nCascade >= 6) Set(kCascade6, frame[kKlattF6], frame[kKlattB6]);
  if (m_nCascade >= 5) Set(kCascade5, frame[kKlattF5], frame[kKlattB5]);
  Set(kCascade4, frame[kKlattF4], frame[kKlattB4]);
  Set(kCascade3, frame[kKlattF3], frame[kKlattB3]);
  Set(kCascade2, frame[kKlattF2], frame[kKlattB2]);
  Set(kCascade1, frame[kKlattF1], frame[kKlattB1]);
  Set(kCascadeNasal, frame[kKlattFNP], frame[kKlattBNP]);
  m_resonators[kNasalZero].SetAnti(frame[kKlattFNZ], frame[kKlattBNZ], m_minusPiT, m_twoPiT);

  // Parallel formants: the frequency of the cascade's, a bandwidth and gain of their own.
  struct SParallel {
    EResonator r;
    int32_t f, bw, amp;
    double gain;
  };
  const SParallel parallel[] = {{kParallel1, kKlattF1, kKlattB1p, kKlattA1, 0.4},
                                {kParallelNasal, kKlattFNP, kKlattBNP, kKlattANP, 0.6},
                                {kParallel2, kKlattF2, kKlattB2p, kKlattA2, 0.15},
                                {kParallel3, kKlattF3, kKlattB3p, kKlattA3, 0.06},
                                {kParallel4, kKlattF4, kKlattB4p, kKlattA4, 0.04},
                                {kParallel5, kKlattF5, kKlattB5p, kKlattA5, 0.022},
                                {kParallel6, kKlattF6, kKlattB6p, kKlattA6, 0.03}};
  for (const SParallel& p : parallel) {
    Set(p.r, frame[static_cast<size_t>(p.f)], frame[static_cast<size_t>(p.bw)]);
    // Set has just recomputed a, so the gain does not pile up from frame to frame.
    m_resonators[p.r].a *= Amplitude(frame[static_cast<size_t>(p.amp)]) * p.gain;
  }
  Set(kOutputLowPass, 0, m_nRate / 2);
}

void CKlattEngine::ApplyFlutter(KlattFrame& frame) {
  const double t = m_nFlutterTime++;
  // The time counts frames from 0, so the first frame is unchanged. With flutter 25 and F0 1000
  // the factor is 0.5 x 1 x 10 = 5; the second frame gets -6.57, truncated to -6.
  const double delta = (m_nFlutter / 50.0) * ((frame[kKlattF0] / 10) / 100.0) *
                       (std::sin(25.4 * std::numbers::pi * t) + std::sin(9.4 * std::numbers::pi * t) +
                        std::sin(14.2 * std::numbers::pi * t)) *
                       10.0;
  frame[kKlattF0] += static_cast<int32_t>(std::clamp(delta, -1.0 * kLargestValue, 1.0 * kLargestValue));
}

// A new glottal period begins: its length, open phase and pulse shape.
void CKlattEngine::ResetPeriod(bool bFirstSample) {
  const KlattFrame& f = m_frame;
  if (f[kKlattF0] > 0) {
    // The period counts quarter samples and F0 tenths of Hz, hence 4 x 10: at 10000 Hz, F0 1000
    // gives 400, or 100 output samples.
    m_nPeriod = static_cast<int32_t>(40LL * m_nRate / f[kKlattF0]);
    m_ampVoice = Amplitude(f[kKlattAV]);
    m_nModulation = f[kKlattAV] > 0 ? m_nPeriod / 2 : m_nPeriod;
    m_ampBreath = Amplitude(f[kKlattAturb]) * 0.1;
    // Capped for every source, so that the shape table is never read past.
    m_nOpen = std::min(4 * f[kKlattKopen], kLongestOpen);
    if (m_nOpen >= m_nPeriod - 1) m_nOpen = m_nPeriod - 2;
    // Applied last, so the lower limit wins over the period's and the table index below stays
    // within 0 .. 223.
    m_nOpen = std::max(m_nOpen, kShortestOpen);
    m_shapeB = kPulseShapes[static_cast<size_t>(m_nOpen - kShortestOpen)];
    // An open phase of 200 has b = 48 and starts from 48 x 200 x 0.333 = 3196.8. With this factor
    // the positive and negative parts of the pulse nearly cancel.
    m_shapeA = m_shapeB * m_nOpen * 0.333;
    Set(kImpulseShaper, 0, m_nRate / m_nOpen);
    const double widen = m_nOpen * 0.00833;
    // Set makes a fall roughly with the square of the open phase; multiplying by that square keeps
    // the doublet's weight about constant.
    m_resonators[kImpulseShaper].a *= widen * widen;
    const int32_t nSkew = std::min(f[kKlattKskew], m_nPeriod - m_nOpen);
    // The stored sign flips each period, so long and short periods alternate about the same mean:
    // a period of 400 with skew 20 runs 420, 380, 420. The limit above keeps a shortened period
    // from cutting into the open phase.
    m_nSkew = m_nSkew >= 0 ? nSkew : -nSkew;
    m_nPeriod += m_nSkew;
    m_nSkew = -m_nSkew;
  } else {
    // Four quarter samples are one output sample, so F0 is looked at again on every sample and
    // voicing can start without delay.
    m_nPeriod = 4;
    m_ampVoice = m_ampBreath = m_shapeA = m_shapeB = 0.0;
    m_nModulation = 4;
  }
  // While unvoiced, the tilt is renewed only on a frame's first sample; when voiced, at every
  // period. A tilt of 10 gives weights 0.33 and 0.67.
  if (m_nPeriod != 4 || bFirstSample) {
    m_decay = 0.033 * f[kKlattTLT];
    m_oneMinusDecay = m_decay > 0.0 ? 1.0 - m_decay : 1.0;
  }
}

double CKlattEngine::Source() {
  switch (m_nSource) {
    case kImpulsive:
      // The filter runs on zeros after the doublet, so its response rings on through the period.
      return m_resonators[kImpulseShaper].Run(m_nPeriodCounter >= 0 && m_nPeriodCounter < 3 ? kDoublet[m_nPeriodCounter] : 0.0);
    case kSampled: {
      if (m_nPeriod <= 0 || m_pulse.empty()) return 0.0;
      const double position = static_cast<double>(m_nPeriodCounter) / m_nPeriod * static_cast<double>(m_pulse.size());
      const size_t last = m_pulse.size() - 1;
      // RenderFrame resets the counter only after this call, so the position can reach the table's
      // end; the index then stays on the last point and both neighbours are that point.
      const size_t i = std::min(static_cast<size_t>(std::max(position, 0.0)), last);
      const double below = m_pulse[i], above = m_pulse[std::min(i + 1, last)];
      return (below + (above - below) * (position - static_cast<double>(i))) * m_sampleFactor;
    }
    default:
      if (m_nPeriodCounter < m_nOpen) {
        m_shapeA -= m_shapeB;
        m_wave += m_shapeA;
        return m_wave * 0.028;
      }
      // Clearing the sum in the closed phase makes the next pulse start from zero.
      m_wave = 0.0;
      return 0.0;
  }
}

void CKlattEngine::RenderFrame(KlattFrame& frame, double* pOut) {
  SetUpFrame(frame);
  if (m_nFlutter != 0) ApplyFlutter(frame);
  // Copied after the flutter, because ResetPeriod takes its F0 from m_frame.
  m_frame = frame;
  std::array<SResonator, kResonatorCount>& rs = m_resonators;
  for (int32_t ns = 0; ns < m_nFrameLength; ++ns) {
    double noise = Noise() + 0.75 * m_noiseMemory;
    m_noiseMemory = noise;
    // Halved after the memory is stored, so the modulation does not feed back into the noise
    // filter.
    if (m_nPeriodCounter > m_nModulation) noise *= 0.5;
    const double frication = m_ampFrication * noise;

    double voice = 0.0;
    for (int n4 = 0; n4 < 4; ++n4) {
      voice = Source();
      if (m_nPeriodCounter >= m_nPeriod) {
        m_nPeriodCounter = 0;
        ResetPeriod(ns == 0);
      }
      // The low-pass runs on all four values although only the last is kept, which limits aliasing
      // when the other three are dropped.
      voice = rs[kGlottalLowPass].Run(voice);
      ++m_nPeriodCounter;
    }
    voice = voice * m_oneMinusDecay + m_voiceMemory * m_decay;
    m_voiceMemory = voice;
    if (m_nPeriodCounter < m_nOpen) voice += m_ampBreath * m_nRandom;

    const double aspiration = m_ampAspiration * noise;
    const double glottal = m_ampVoice * voice + aspiration;
    const double parallelGlottal = m_ampParallelVoice * voice + aspiration;

    // Without cascade formants the cascade adds nothing; its nasal filters still run.
    double out = 0.0;
    if (m_nModel != kAllParallel) {
      double cascade = rs[kCascadeNasal].Run(rs[kNasalZero].RunAnti(glottal));
      // Runs from the highest formant in use down to the first, each filter feeding the next.
      for (int32_t k = std::min(m_nCascade, 8); k >= 1; --k) cascade = rs[kCascade1 + k - 1].Run(cascade);
      if (m_nCascade >= 1) out = cascade;
    }
    out += rs[kParallel1].Run(parallelGlottal);
    out += rs[kParallelNasal].Run(parallelGlottal);
    // The higher formants take frication and the first difference of the voicing.
    const double source = frication + parallelGlottal - m_parallelGlottalMemory;
    m_parallelGlottalMemory = parallelGlottal;
    // Each step subtracts the sum so far, so neighbouring formants enter with opposite signs.
    // After the bypass line the result is bypass + low part - R2 + R3 - R4 + R5 - R6.
    for (int32_t r = kParallel6; r >= kParallel2; --r) out = rs[static_cast<size_t>(r)].Run(source) - out;
    const double bypass = m_ampBypass * source;
    out = bypass - out;

    const double signals[] = {out, voice, aspiration, frication, glottal, parallelGlottal, bypass, source};
    // An output number outside 0 .. 7 selects the speech signal. Inner signals pass the same
    // output low-pass and gain.
    const double selected = m_nOutput >= 0 && m_nOutput < 8 ? signals[m_nOutput] : out;
    pOut[ns] = rs[kOutputLowPass].Run(selected) * m_ampGain / 32767.0;
  }
}
