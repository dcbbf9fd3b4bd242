// PPM and T1STAT: the level of a signal sample by sample, as a meter shows
// it, and the level statistics of everything seen since preparation.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

// The level of a signal fed sample by sample: a peak held for N samples,
// a peak decaying by half in N samples, or the RMS over about N samples.
class CLevelDetector {
 public:
  enum Mode : int32_t { kHold, kExponential, kRms };

  void Init(int32_t nMode, int32_t nSamples) {
    m_nMode = nMode;
    m_nSamples = nSamples;
    m_level = 0.0;
    m_a = m_nMode == kExponential ? std::pow(0.5, 1.0 / nSamples) : 0.0;
    m_nHold = 0;
  }

  // A sample that is no finite number is skipped: it would hold the mean
  // square or the peak for good.
  double Step(double x) {
    if (!std::isfinite(x)) return m_level;
    const double magnitude = std::fabs(x);
    switch (m_nMode) {
      case kExponential:
        m_level = std::max(m_a * m_level, magnitude);
        break;
      case kRms: {
        // The weight first, as in AVR's mean: (N - 1) m_a overflows first.
        const double n = m_nSamples;
        m_a = m_a * ((n - 1.0) / n) + x * x / n;
        m_level = m_a > 0.0 ? std::sqrt(m_a * kRmsScale) : 0.0;
        break;
      }
      default: {
        // A peak holds for N samples after the one that set it; then the
        // level takes the magnitude of that moment and holds it again.
        if (magnitude > m_level) m_nHold = 0;
        if (m_nHold-- < 1) {
          m_level = magnitude;
          m_nHold = m_nSamples;
        }
        break;
      }
    }
    return m_level;
  }

 private:
  static constexpr double kRmsScale = 2.0;  // a sine's RMS reads as its amplitude
  int32_t m_nMode = kHold;
  int32_t m_nSamples = 1;
  double m_level = 0.0;
  double m_a = 0.0;  // the decay factor, or the mean square
  int32_t m_nHold = 0;
};

// Y the level of X as a value, its square, a ratio to REF or dB re REF; M
// the highest level since preparation in the same unit; P, in dB, the
// position on a peak meter's scale of SIZE.
class PpmAtom : public AtomOf<PpmAtom, KitAtom> {
 public:
  static constexpr const wchar_t* kTypes[] = {L"Hold", L"Exponential", L"RMS"};
  static constexpr const wchar_t* kUnits[] = {L"Value", L"Square", L"Ratio", L"DB"};
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kNumeric, L"the signal: one sample or a block of samples per cycle"},
      {L"TYP", EInputKind::kWord, 0.0, 0.0, 0.0, kTypes,
       L"detector: Hold (a peak held T samples), Exponential (a peak that halves in T samples) or RMS (mean square "
       L"over about T samples, scaled so that a sine reads its amplitude)"},
      {L"T", EInputKind::kInteger, 100.0, 1.0, L"hold time, half-life or averaging length in samples"},
      {L"UNIT", EInputKind::kWord, 0.0, 0.0, 0.0, kUnits,
       L"Value: the level; Square: its square; Ratio: level / REF; DB: 20 log10(level / REF)"},
      {L"REF", EInputKind::kNumber, 1.0, L"reference level of Ratio and DB, above 0"},
      {L"SIZE", EInputKind::kNumber, 100.0, L"length of the meter scale P runs over, above 0"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"the level in UNIT after the cycle's last sample"},
      {L"M", L"the highest level since preparation, in UNIT"},
      {L"P", L"DB: position on a peak-meter scale from 0 (-140 dB) to SIZE (0 dB and above); else 0"}};
  static constexpr SAtomDescription kDescription{
      L"PPM", kInputs, kOutputs,
      L"a level meter: held or decaying peak or RMS level, its maximum and a meter-scale position",
      L"P follows a peak meter's scale, linear between its marks: with SIZE 32, 0, -20, -50, -80 and -140 dB give 32, "
      L"12.5, 6.5, 3.5, 0 (0 below -140 dB too); in DB, silence gives Y = -inf and P = 0. RMS keeps the mean square "
      L"a = ((T - 1) a + x^2) / T and reads sqrt(2 a), so that a sine reads its amplitude. A sample that is no "
      L"finite number is skipped: RMS with T = 10 over 1, 1, NaN, 1 gives 0.4472, 0.6164, 0.6164, 0.7362."};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kTyp = InputOf(kInputs, L"TYP");
  static constexpr InputId kT = InputOf(kInputs, L"T");
  static constexpr InputId kUnit = InputOf(kInputs, L"UNIT");
  static constexpr InputId kRef = InputOf(kInputs, L"REF");
  static constexpr InputId kSize = InputOf(kInputs, L"SIZE");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");
  static constexpr OutputId kM = OutputOf(kOutputs, L"M");
  static constexpr OutputId kP = OutputOf(kOutputs, L"P");
  enum Unit : int32_t { kValue, kSquare, kRatio, kDb };

  // The position of a level of d dB on the meter's scale, from 0 to SIZE:
  // piecewise linear over the attenuations 0, 20, 50, 80 and 140 dB.
  static double ScalePosition(double d, double size);

 protected:
  bool Setup() override {
    ShapeScalar(kY);
    ShapeScalar(kM);
    ShapeScalar(kP);
    m_maximum = 0.0;
    m_detector.Init(Word(kTyp), Integer(kT));
    m_nUnit = Word(kUnit);
    m_ref = Number(kRef);
    m_size = Number(kSize);
    if (!(m_ref > 0.0)) return Refuse(L"{} is no number above 0", kRef);
    if (!(m_size > 0.0)) return Refuse(L"{} is no number above 0", kSize);
    return true;
  }

  bool Compute() override {
    const std::span<const double> x = ElementsOf(In(kX));
    // Without samples the level stays where M shows it.
    double level = Out(kM).GetScalar();
    for (const double v : x) {
      level = m_detector.Step(v);
      m_maximum = std::max(m_maximum, level);
    }
    double y = level, m = m_maximum, p = 0.0;
    switch (m_nUnit) {
      case kSquare:
        y = level * level;
        m = m_maximum * m_maximum;
        break;
      case kRatio:
        y = level / m_ref;
        m = m_maximum / m_ref;
        break;
      case kDb:
        y = 20.0 * std::log10(level / m_ref);
        m = 20.0 * std::log10(m_maximum / m_ref);
        p = ScalePosition(y, m_size);
        break;
      default:
        break;
    }
    WriteScalar(Out(kY), y);
    WriteScalar(Out(kM), m);
    WriteScalar(Out(kP), p);
    return true;
  }

 private:
  CLevelDetector m_detector;
  int32_t m_nUnit = kValue;
  double m_ref = 1.0;
  double m_size = 100.0;
  double m_maximum = 0.0;
};

double PpmAtom::ScalePosition(double d, double size) {
  static constexpr std::array<double, 5> kAttenuations = {0.0, 20.0, 50.0, 80.0, 140.0};
  static constexpr std::array<double, 5> kMarks = {0.0, 19.5, 25.5, 28.5, 32.0};
  const double v = -d;
  if (v < 0.0) return size;
  for (size_t i = 0; i + 1 < kAttenuations.size(); ++i) {
    if (v < kAttenuations[i + 1]) {
      const double mark = kMarks[i] + (v - kAttenuations[i]) / (kAttenuations[i + 1] - kAttenuations[i]) *
                                          (kMarks[i + 1] - kMarks[i]);
      return (32.0 - mark) * size / 32.0;
    }
  }
  return 0.0;
}

// The mean and the population variance of the values since the start,
// taken as offsets from the first value (0 when it is not finite): a sum of
// values far from 0 rounds their small parts away, and E[x^2] - mean^2 then
// cancels. Each value enters with the weight 1 / c as Welford's update does,
// so no finite value overflows the mean; an infinity or NaN stays in it as in
// a sum.
class CRunningMoments {
 public:
  void Add(double x, int64_t count) {
    if (count == 1) m_shift = std::isfinite(x) ? x : 0.0;
    const double d = x - m_shift;
    const auto c = static_cast<double>(count);
    const double kept = (c - 1.0) / c;
    const double previous = m_mean;
    m_mean = m_mean * kept + d / c;
    m_variance = m_variance * kept + (d - previous) / c * (d - m_mean);
  }
  double Mean() const { return m_shift + m_mean; }
  double Variance() const { return std::max(m_variance, 0.0); }  // rounding may dip below 0

 private:
  double m_shift = 0.0, m_mean = 0.0, m_variance = 0.0;
};

// Level statistics of X since preparation: Y duration, mean, mean
// magnitude, RMS, standard deviation, peak magnitude, and zero crossings,
// peaks and overloads (magnitude above AMAX) per unit of time at the rate
// SR; H the percentage of samples above each of CN class levels, AMAX CR^-1
// down to AMAX CR^-CN. Both are written from the third sample on.
class T1StatAtom : public AtomOf<T1StatAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kNumeric, L"the signal: one sample or a block of samples per cycle"},
      {L"SR", EInputKind::kNumber, 1.0, 1.0, L"sampling rate in Hz, at least 1; with 1 the rates count per sample"},
      {L"AMAX", EInputKind::kNumber, 2.0, L"overload level of the magnitude, above 0; the level classes lie below it"},
      {L"CR", EInputKind::kNumber, 2.0, L"ratio of one class level to the next, above 1"},
      {L"CN", EInputKind::kInteger, 8.0, 2.0, L"number of level classes"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y",
       L"from the third sample on: duration in s, mean, mean magnitude, RMS, standard deviation, largest magnitude, "
       L"zero crossings, peaks and overloads per second; then zeros"},
      {L"H", L"per class k from 0: percent of the samples whose magnitude exceeds AMAX CR^(k - CN)"}};
  static constexpr SAtomDescription kDescription{
      L"T1STAT", kInputs, kOutputs, L"level statistics of a signal since preparation, with a cumulative histogram "
      L"of level classes"};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kRate = InputOf(kInputs, L"SR");
  static constexpr InputId kAmax = InputOf(kInputs, L"AMAX");
  static constexpr InputId kCr = InputOf(kInputs, L"CR");
  static constexpr InputId kCn = InputOf(kInputs, L"CN");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");
  static constexpr OutputId kH = OutputOf(kOutputs, L"H");
  static constexpr int32_t kStatistics = 10;

 protected:
  bool Setup() override {
    m_rate = Number(kRate);
    m_amax = Number(kAmax);
    m_ratio = Number(kCr);
    const int32_t nClasses = Integer(kCn);
    const int32_t nLength = std::max(nClasses, kStatistics);
    if (ShapeVector(kY, nLength).empty() || ShapeVector(kH, nLength).empty()) return Fail(L"the outputs cannot be shaped");
    if (!(m_amax > 0.0)) return Refuse(L"{} is no number above 0", kAmax);
    if (!(m_ratio > 1.0)) return Refuse(L"{} is no number above 1", kCr);
    m_classes.assign(static_cast<size_t>(nClasses), 0);
    m_nCount = m_nCrossings = m_nPeaks = m_nOverloads = 0;
    m_values = m_magnitudes = CRunningMoments();
    m_maximum = 0.0;
    m_last = {0.0, 0.0, 0.0};
    return true;
  }

  bool Compute() override {
    for (const double x : ElementsOf(In(kX))) AddSample(x);
    if (m_nCount <= 2) return true;
    const auto n = static_cast<double>(m_nCount);
    const std::span<double> y = ElementsOf(Out(kY));
    const double mean = m_values.Mean(), deviation = std::sqrt(m_values.Variance());
    const double meanMagnitude = m_magnitudes.Mean();
    y[0] = n / m_rate;
    y[1] = mean;
    y[2] = meanMagnitude;
    // The RMS squared is the mean squared plus the variance; an infinity
    // among finite values makes it infinite even where the mean is NaN.
    y[3] = std::isinf(meanMagnitude) ? meanMagnitude : std::hypot(mean, deviation);
    y[4] = deviation;
    y[5] = m_maximum;
    y[6] = static_cast<double>(m_nCrossings) * m_rate / n;
    y[7] = static_cast<double>(m_nPeaks) * m_rate / n;
    y[8] = static_cast<double>(m_nOverloads) * m_rate / n;
    const std::span<double> h = ElementsOf(Out(kH));
    for (size_t k = 0; k < m_classes.size(); ++k) h[k] = static_cast<double>(m_classes[k]) * 100.0 / n;
    return true;
  }

 private:
  void AddSample(double x) {
    const double a = std::fabs(x);
    ++m_nCount;
    m_values.Add(x, m_nCount);
    m_magnitudes.Add(a, m_nCount);
    m_maximum = std::max(m_maximum, a);
    if (a > m_amax) ++m_nOverloads;
    // Class k counts the magnitudes above AMAX CR^(k - CN).
    double t = m_amax / m_ratio;
    for (size_t k = m_classes.size(); k-- > 0; t /= m_ratio)
      if (a > t) ++m_classes[k];
    m_last = {x, m_last[0], m_last[1]};
    if (m_nCount < 3) return;
    const double x1 = m_last[1], x2 = m_last[2];
    if ((x2 > 0.0 && x1 <= 0.0) || (x2 < 0.0 && x1 >= 0.0)) ++m_nCrossings;
    const bool bExtreme = (x1 >= x2 && x1 >= x) || (x1 <= x2 && x1 <= x);
    if (bExtreme && std::fabs(x1) > (std::fabs(x2) + a) / 2.0) ++m_nPeaks;
  }

  double m_rate = 1.0, m_amax = 2.0, m_ratio = 2.0;
  int64_t m_nCount = 0, m_nCrossings = 0, m_nPeaks = 0, m_nOverloads = 0;
  CRunningMoments m_values, m_magnitudes;
  double m_maximum = 0.0;
  std::array<double, 3> m_last = {};  // x0 the newest
  std::vector<int64_t> m_classes;
};

}  // namespace

void RegisterLevelMeterAtoms() {
  RegisterAtom<PpmAtom>();
  RegisterAtom<T1StatAtom>();
}
