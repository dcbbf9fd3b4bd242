// AWEIGHTS: a spectrum weighted by a hearing-related curve (A, C, the
// threshold of hearing) or turned into loudness levels, in its own scale,
// with the extremes of the result per cycle or since the first cycle.

#include <algorithm>
#include <cmath>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "dsp/scales/frequency_scales.h"
#include "dsp/weighting/frequency_weighting.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

enum EScale { kScalePower, kScaleLinear, kScaleLogarithmic };
constexpr const wchar_t* kScales[] = {L"Power", L"Linear", L"Logarithmic"};
enum EWeighting { kNone, kAWeighting, kCWeighting, kThreshold, kPhon };
constexpr const wchar_t* kWeightings[] = {L"None", L"A", L"C", L"HTH", L"Phon"};

// The level a gain of 0 is given in the logarithmic scale.
constexpr double kZeroGainLevel = -120.0;

class AWeightsAtom : public AtomOf<AWeightsAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"F", EInputKind::kNumeric,
       L"the sampling rate in Hz (a number: A runs from 0 to F/2), or the frequency of each value of A in Hz (a "
       L"vector)"},
      {L"A", EInputKind::kVector,
       L"the spectrum in the scale TYP; 2 or more values with a sampling rate F; keeps its length"},
      {L"TYP", EInputKind::kWord, kScalePower, 0.0, 0.0, kScales,
       L"scale of A and Y: Power, Linear (amplitude) or Logarithmic (level in dB)"},
      {L"W", EInputKind::kWord, kNone, 0.0, 0.0, kWeightings,
       L"weighting: None, A, C, HTH (levels lowered by the threshold of hearing) or Phon (levels made loudness "
       L"levels)"},
      {L"MIMI", EInputKind::kSwitch, 0.0,
       L"no: YMIN and YMAX of each cycle; yes: the lowest and highest since the first cycle"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"the weighted spectrum, in the scale TYP"},
      {L"YMIN", L"smallest value of Y"},
      {L"YMAX", L"largest value of Y"}};
  static constexpr SAtomDescription kDescription{
      L"AWEIGHTS", kInputs, kOutputs,
      L"a spectrum weighted by a hearing curve (A, C, threshold of hearing) or turned into loudness levels, with its "
      L"extremes",
      L"The A and C weights of 0 Hz are 0: with TYP Logarithmic the DC bin is lowered by 120 dB (a DC bin of 0 dB "
      L"reads -120 dB), with Power and Linear it becomes 0."};
  static constexpr InputId kF = InputOf(kInputs, L"F");
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr InputId kTyp = InputOf(kInputs, L"TYP");
  static constexpr InputId kW = InputOf(kInputs, L"W");
  static constexpr InputId kMimi = InputOf(kInputs, L"MIMI");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");
  static constexpr OutputId kYMin = OutputOf(kOutputs, L"YMIN");
  static constexpr OutputId kYMax = OutputOf(kOutputs, L"YMAX");

 protected:
  bool Setup() override {
    ShapeScalar(kYMin);
    ShapeScalar(kYMax);
    const CShellData* pA = Value(kA);
    if (IsEmptyValue(pA)) return Refuse(L"{} missing", kA);
    const std::span<const double> a = ElementsOf(*pA);
    const size_t n = a.size();
    if (ShapeVector(kY, static_cast<int32_t>(n)).empty()) return Refuse(L"{} is empty", kA);
    m_scale = Word(kTyp);
    if (!MakeAxis(Value(kF), n)) return false;
    m_weighting = Word(kW);
    if (m_weighting != kNone && m_weighting != kPhon) MakeGains();
    m_nCounter = Switch(kMimi) ? 1 : 0;
    m_min = m_max = 0.0;
    return true;
  }

  bool Compute() override {
    if (!KeepsLength(kA, m_work.size())) return false;
    const std::span<const double> a = ElementsOf(In(kA));
    const std::span<double> y = ElementsOf(Out(kY));
    const std::vector<double>& w = m_work;
    switch (m_weighting) {
      case kNone: std::copy(a.begin(), a.end(), y.begin()); break;
      case kPhon:
        if (m_scale == kScaleLogarithmic) {
          for (size_t k = 0; k < y.size(); ++k) y[k] = LoudnessLevel(w[k], a[k]);
        } else {
          const double g = m_scale == kScalePower ? 10.0 : 20.0;
          for (size_t k = 0; k < y.size(); ++k) y[k] = std::pow(10.0, LoudnessLevel(w[k], g * std::log10(a[k])) / g);
        }
        break;
      default:
        if (m_scale == kScaleLogarithmic)
          for (size_t k = 0; k < y.size(); ++k) y[k] = a[k] + w[k];
        else
          for (size_t k = 0; k < y.size(); ++k) y[k] = a[k] * w[k];
    }
    const auto [lowest, highest] = std::minmax_element(y.begin(), y.end());
    if (m_nCounter < 2) {
      m_min = *lowest;
      m_max = *highest;
      if (m_nCounter == 1) m_nCounter = 2;
    } else {
      m_min = std::min(m_min, *lowest);
      m_max = std::max(m_max, *highest);
    }
    WriteScalar(Out(kYMin), m_min);
    WriteScalar(Out(kYMax), m_max);
    return true;
  }

 private:
  // The frequencies of A's values into the work values: F a sampling rate
  // spreads them from 0 to F/2, F a vector gives them one by one.
  bool MakeAxis(const CShellData* pF, size_t n) {
    m_work.assign(n, 0.0);
    // Only in the trial: F fed by an atom not yet prepared.
    if (IsEmptyValue(pF)) return Refuse(L"{} missing", kF);
    if (pF->GetType() == CShellData::TypeVector) {
      const std::span<const double> f = ElementsOf(*pF);
      if (f.size() != n) return Refuse(L"{} differs from {} in length", kF, kA);
      std::copy(f.begin(), f.end(), m_work.begin());
      return true;
    }
    // Two values at least: a single one would divide by zero.
    if (n < 2) return Refuse(L"{} has fewer than 2 values for a sampling rate {}", kA, kF);
    const double step = 0.5 * pF->GetScalar() / static_cast<double>(n - 1);
    if (!(step > 0.0 && std::isfinite(step))) return Refuse(L"{} is no sampling rate above 0", kF);
    for (size_t k = 1; k < n; ++k) m_work[k] = m_work[k - 1] + step;
    return true;
  }

  // The weighting's gains at the frequencies, in the scale of A.
  void MakeGains() {
    for (double& value : m_work) {
      const double gain = m_weighting == kThreshold ? std::pow(10.0, -0.05 * HearingThreshold(value, false))
                                                    : FrequencyWeighting(value, m_weighting - kAWeighting);
      switch (m_scale) {
        case kScalePower: value = gain * gain; break;
        case kScaleLinear: value = gain; break;
        default: value = gain > 0.0 ? 20.0 * std::log10(gain) : kZeroGainLevel;
      }
    }
  }

  int32_t m_scale = kScalePower;
  int32_t m_weighting = kNone;
  // 0: the extremes of each cycle; 1: running extremes from the next
  // cycle on; 2: running.
  int32_t m_nCounter = 0;
  double m_min = 0.0;
  double m_max = 0.0;
  std::vector<double> m_work;  // the gains, or the frequencies for None and Phon
};

}  // namespace

void RegisterWeightingAtom() { RegisterAtom<AWeightsAtom>(); }
