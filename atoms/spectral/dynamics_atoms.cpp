// LIMITER and AGCR: the dynamics of a signal sample by sample, a limiting
// characteristic towards a ceiling and a gain control that looks ahead.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

// Passes magnitudes up to LIM and maps larger ones towards MAX: at once
// ("Rectangle"), or along an arctangent or exponential curve that leaves
// the straight line at LIM with slope 1. Counts the samples passed and
// limited; NaN goes through uncounted.
class CLimiterCurve {
 public:
  enum Characteristic : int32_t { kRectangle, kAtan, kExponential };

  void Setup(int32_t nCharacteristic, double max, double lim) {
    m_nCharacteristic = kRectangle;
    if (max > 0.0 && lim > 0.0 && max > lim) {
      m_max = max;
      m_lim = lim;
      m_r = lim / max;
      if (nCharacteristic == kAtan) m_c = (1.0 - m_r) / (std::numbers::pi / 2.0);
      else if (nCharacteristic == kExponential) m_c = 1.0 - m_r;
      if (nCharacteristic == kAtan || nCharacteristic == kExponential) m_nCharacteristic = nCharacteristic;
    } else {
      // A hard clip at MAX, as with LIM equal to MAX.
      m_max = max > 0.0 ? max : 1.0;
      m_lim = max > 0.0 ? std::min(lim, max) : 1.0;
    }
    m_nPassed = m_nLimited = 0;
  }

  double Map(double x) {
    if (x >= -m_lim && x <= m_lim) {
      ++m_nPassed;
      return x;
    }
    if (std::isnan(x)) return x;  // no magnitude to limit: neither passed nor limited
    ++m_nLimited;
    const double y = Limit(std::fabs(x));
    return x < 0.0 ? -y : y;
  }

  // The share of limited samples among all mapped; 0 before the first.
  double LimitedShare() const {
    const int64_t nAll = m_nPassed + m_nLimited;
    return nAll ? static_cast<double>(m_nLimited) / static_cast<double>(nAll) : 0.0;
  }

 private:
  double Limit(double x) const {
    const double u = x / m_max;
    switch (m_nCharacteristic) {
      case kAtan:
        return m_max * (m_c * std::atan((u - m_r) / m_c) + m_r);
      case kExponential:
        return m_max * (1.0 - m_c * std::exp(-(u - m_r) / m_c));
      default:
        return m_max;
    }
  }

  int32_t m_nCharacteristic = kRectangle;
  double m_max = 1.0, m_lim = 1.0, m_r = 1.0, m_c = 0.0;
  int64_t m_nPassed = 0, m_nLimited = 0;
};

// Y is X limited by the characteristic TYP to the ceiling MAX above the
// threshold LIM; Q the share of limited samples since preparation.
class LimiterAtom : public AtomOf<LimiterAtom, KitAtom> {
 public:
  static constexpr const wchar_t* kTypes[] = {L"Rectangle", L"Atan", L"Exponential"};
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kNumeric, L"the signal: one sample or a block of samples per cycle"},
      {L"TYP", EInputKind::kWord, 0.0, 0.0, 0.0, kTypes,
       L"above LIM: Rectangle (jumps to MAX), Atan or Exponential (bend smoothly towards MAX)"},
      {L"MAX", EInputKind::kNumber, 1.0, L"ceiling of the output magnitude, above 0"},
      {L"LIM", EInputKind::kNumber, 1.0, L"magnitude up to which samples pass unchanged, above 0 and not above MAX"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"the limited signal, shaped as X"},
      {L"Q", L"share of the samples limited since preparation"}};
  static constexpr SAtomDescription kDescription{
      L"LIMITER", kInputs, kOutputs, L"a limiter: samples above a threshold mapped towards a ceiling"};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kTyp = InputOf(kInputs, L"TYP");
  static constexpr InputId kMax = InputOf(kInputs, L"MAX");
  static constexpr InputId kLim = InputOf(kInputs, L"LIM");
  static constexpr OutputId kOut = OutputOf(kOutputs, L"Y");
  static constexpr OutputId kQ = OutputOf(kOutputs, L"Q");

 protected:
  bool Setup() override {
    ShapeScalar(kQ);
    bool bVector = false;
    if (!ShapeElementWise(kOut, {kX}, &bVector)) return false;
    m_nLength = ElementsOf(*Value(kX)).size();
    const double max = Number(kMax);
    const double lim = Number(kLim);
    if (!(max > 0.0)) return Refuse(L"{} is no number above 0", kMax);
    if (!(lim > 0.0 && lim <= max)) return Refuse(L"{} is no number above 0 and up to {}", kLim, kMax);
    m_curve.Setup(Word(kTyp), max, lim);
    return true;
  }

  bool Compute() override {
    if (!KeepsLength(kX, m_nLength)) return false;
    const std::span<const double> x = ElementsOf(In(kX));
    const std::span<double> y = ElementsOf(Out(kOut));
    for (size_t i = 0; i < y.size(); ++i) y[i] = m_curve.Map(x[i]);
    WriteScalar(Out(kQ), m_curve.LimitedShare());
    return true;
  }

 private:
  CLimiterCurve m_curve;
  size_t m_nLength = 1;
};

// Automatic gain control with look-ahead: Y is X delayed by DELAY samples
// at the gain of the moment. Every DELAY samples the peak of the last
// window sets a target gain, a power of GINT that lifts the peak towards
// AMAX (GREF per octave below it, at most GMAX); a sample that the target
// would drive above FULL lowers it within DELAY/2 samples; after PAUSE
// samples whose windows peak below NULL the target returns to 1. The gain
// moves to its target geometrically.
class AgcrAtom : public AtomOf<AgcrAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kNumeric, L"the signal: one sample or a block of samples per cycle"},
      {L"FULL", EInputKind::kNumber, 1.0,
       L"full scale: a sample the gain would lift above it lowers the gain within DELAY/2 samples"},
      {L"AMAX", EInputKind::kNumber, kByAtom,
       L"level the window peaks are lifted towards, above 0 and below FULL; not given: FULL / 2"},
      {L"NULL", EInputKind::kNumber, 0.0,
       L"quiet level, not above AMAX: after PAUSE samples whose windows peak below it the gain returns to 1; 0: "
       L"never"},
      {L"GMAX", EInputKind::kNumber, 8.0, L"largest gain, above 1"},
      {L"GREF", EInputKind::kNumber, 1.5, L"gain per octave that a window's peak lies below AMAX, above 1"},
      {L"GINT", EInputKind::kNumber, 1.1, L"gain step, above 1: the target gain is a power of GINT"},
      // Two lines of DELAY doubles are kept: at most 256 MB.
      {L"DELAY", EInputKind::kInteger, 64.0, 3.0, kLargestCount, L"look-ahead window and delay in samples"},
      {L"PAUSE", EInputKind::kInteger, kByAtom,
       L"quiet samples before the gain returns to 1, at least DELAY; not given: 16 DELAY"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"X delayed by DELAY samples, times the gain of the moment"}};
  static constexpr SAtomDescription kDescription{
      L"AGCR", kInputs, kOutputs, L"automatic gain control with look-ahead, in geometric gain steps"};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kFull = InputOf(kInputs, L"FULL");
  static constexpr InputId kAmax = InputOf(kInputs, L"AMAX");
  static constexpr InputId kNull = InputOf(kInputs, L"NULL");
  static constexpr InputId kGmax = InputOf(kInputs, L"GMAX");
  static constexpr InputId kGref = InputOf(kInputs, L"GREF");
  static constexpr InputId kGint = InputOf(kInputs, L"GINT");
  static constexpr InputId kDelay = InputOf(kInputs, L"DELAY");
  static constexpr InputId kPause = InputOf(kInputs, L"PAUSE");
  static constexpr OutputId kOut = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override;
  bool Compute() override {
    if (!KeepsLength(kX, m_nLength)) return false;
    const std::span<const double> x = ElementsOf(In(kX));
    const std::span<double> y = ElementsOf(Out(kOut));
    for (size_t i = 0; i < y.size(); ++i) y[i] = ProcessSample(x[i]);
    return true;
  }

 private:
  double ProcessSample(double x);
  // The target gain from the window peak P (to 1 when bFollow is clear),
  // and the step factor that reaches it in the C samples to come.
  void UpdateTargetGain(bool bFollow);

  double m_full = 1.0, m_amax = 0.5, m_null = 0.0;
  double m_gmax = 8.0, m_gref = 1.5, m_gint = 1.1;
  int32_t m_nDelay = 64;
  int64_t m_nPause = 1024;
  std::vector<double> m_samples;     // the last DELAY samples
  std::vector<double> m_magnitudes;  // and their magnitudes
  size_t m_nIndex = 0;
  double m_peak = 0.0;       // P
  double m_target = 1.0;     // Gt
  double m_gain = 1.0;       // G
  double m_factor = 1.0;     // F
  int32_t m_nCountdown = 0;  // C
  int64_t m_nQuiet = 0;      // Q
  size_t m_nLength = 1;
};

bool AgcrAtom::Setup() {
  bool bVector = false;
  if (!ShapeElementWise(kOut, {kX}, &bVector)) return false;
  m_nLength = ElementsOf(*Value(kX)).size();
  m_full = Number(kFull);
  m_amax = NumberOr(kAmax, m_full / 2.0);
  m_null = Number(kNull);
  if (!(m_amax > 0.0 && m_full > m_amax)) return Refuse(L"{} is no number above 0 and below {}", kAmax, kFull);
  if (m_null > m_amax) return Refuse(L"{} is above {}", kNull, kAmax);
  m_gmax = Number(kGmax);
  m_gref = Number(kGref);
  m_gint = Number(kGint);
  if (!(m_gmax > 1.0)) return Refuse(L"{} is no number above 1", kGmax);
  if (!(m_gref > 1.0)) return Refuse(L"{} is no number above 1", kGref);
  if (!(m_gint > 1.0)) return Refuse(L"{} is no number above 1", kGint);
  m_nDelay = Integer(kDelay);
  const int64_t nDefaultPause = 16 * static_cast<int64_t>(m_nDelay);
  const int32_t nPause = IntegerOr(kPause, static_cast<int32_t>(std::min<int64_t>(nDefaultPause, INT32_MAX)));
  if (nPause < m_nDelay) return Refuse(L"{} is no integer of {} or more", kPause, kDelay);
  m_nPause = nPause;
  m_samples.assign(static_cast<size_t>(m_nDelay), 0.0);
  m_magnitudes.assign(static_cast<size_t>(m_nDelay), 0.0);
  m_nIndex = 0;
  m_target = m_gain = m_factor = 1.0;
  m_peak = 0.0;
  m_nCountdown = m_nDelay;
  m_nQuiet = 0;
  return true;
}

double AgcrAtom::ProcessSample(double x) {
  const double out = m_samples[m_nIndex] * m_gain;
  const double magnitude = std::fabs(x);
  m_samples[m_nIndex] = x;
  m_magnitudes[m_nIndex] = magnitude;
  m_nIndex = (m_nIndex + 1) % m_samples.size();
  if (magnitude * m_target > m_full) {
    m_peak = magnitude;
    m_nQuiet = 0;
    m_nCountdown = m_nDelay / 2;
    UpdateTargetGain(true);
  } else if (m_nCountdown == 0) {
    m_peak = *std::max_element(m_magnitudes.begin(), m_magnitudes.end());
    m_nQuiet = m_peak < m_null ? m_nQuiet + m_nDelay : 0;
    m_nCountdown = m_nDelay;
    UpdateTargetGain(m_nQuiet < m_nPause);
  }
  --m_nCountdown;
  m_gain *= m_factor;
  return out;
}

void AgcrAtom::UpdateTargetGain(bool bFollow) {
  m_target = 1.0;
  if (bFollow) {
    if (m_peak <= 0.0) {
      m_target = m_gmax;
    } else if (m_peak < m_amax) {
      const double g = std::pow(m_gref, std::log2(m_amax / m_peak)) / std::sqrt(m_gint);
      while (m_target < g && m_target < m_gmax) m_target *= m_gint;
    }
    m_target = std::min(m_target, m_gmax);
  }
  m_factor = m_target == m_gain ? 1.0 : std::pow(m_target / m_gain, 1.0 / m_nCountdown);
}

}  // namespace

void RegisterDynamicsAtoms() {
  RegisterAtom<LimiterAtom>();
  RegisterAtom<AgcrAtom>();
}
