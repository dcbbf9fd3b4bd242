// Periodicity: how periodic one frame of signal is, from 0 to 1: the frame
// is scaled to 16 bits, low-pass filtered, decimated to about 2000 samples
// a second and rated by the least-squares periodicity over the lags of the
// pitch range. A frame the estimator cannot rate repeats the last value.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "dsp/tracking/periodicity_estimator.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"

namespace {

// Lags beyond any frame the estimator takes (1024 samples) are all alike;
// the bound keeps the conversion to an integer defined.
constexpr double kMaxLag = 1 << 20;
constexpr double kUnit = 1.0 / 32768.0;  // the estimate's units, 2^-15

int16_t SaturatedSample(double value) {
  return static_cast<int16_t>(std::clamp(std::nearbyint(value), double{INT16_MIN}, double{INT16_MAX}));
}

int32_t Lag(double lag) { return static_cast<int32_t>(std::min(lag, kMaxLag)); }

class PeriodicityAtom : public AtomOf<PeriodicityAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kVector, L"the frame of samples rated"},
      {L"MinPitch", EInputKind::kNumber, 0.0,
       L"the lowest pitch searched in Hz; the default 0 does not work: give it (e.g. 75)"},
      {L"MaxPitch", EInputKind::kNumber, 0.0,
       L"the highest pitch searched in Hz; the default 0 does not work: give it (e.g. 500)"},
      {L"SR", EInputKind::kNumber, 0.0,
       L"the sampling rate in Hz; the default 0 does not work: give it (2000 or more)"},
      {L"Bits", EInputKind::kInteger, 0.0,
       L"the factor the samples are scaled by into 16 bits; give 32767 for samples within -1 to 1 (0: silence)"},
      {L"WinLength", EInputKind::kAny, 0.0, L"accepted, not used"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"the periodicity, 0 (none) to 1 (periodic); a frame that cannot be rated repeats the last value"}};
  static constexpr SAtomDescription kDescription{
      // The one keyword not in capitals; circuits name it in any case.
      L"Periodicity", kInputs, kOutputs, L"How periodic one frame of signal is, from 0 to 1, within a pitch range."};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kMinPitch = InputOf(kInputs, L"MinPitch");
  static constexpr InputId kMaxPitch = InputOf(kInputs, L"MaxPitch");
  static constexpr InputId kRate = InputOf(kInputs, L"SR");
  static constexpr InputId kBits = InputOf(kInputs, L"Bits");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override {
    ShapeScalar(kY);
    const CShellData* pX = Value(kX);
    if (IsEmptyValue(pX)) return Refuse(L"{} missing", kX);
    m_nFrame = ElementsOf(*pX).size();
    if (m_nFrame == 0) return Refuse(L"{} is empty", kX);
    const double minPitch = Number(kMinPitch);
    const double maxPitch = Number(kMaxPitch);
    const float rate = static_cast<float>(Number(kRate));
    if (!(minPitch > 0.0) || !(maxPitch > 0.0)) return Refuse(L"{} and {} must be above 0", kMinPitch, kMaxPitch);
    // Below 2000 Hz the decimation factor would be 0.
    if (!(rate >= 2000.0f) || !std::isfinite(rate)) return Refuse(L"{} must be at least 2000", kRate);
    m_bits = Integer(kBits);
    m_nDecimation = static_cast<int32_t>(std::min(rate * 0.0005f, 1e9f));
    const double lagScale = static_cast<double>(rate) / m_nDecimation;
    m_nShortestLag = Lag(lagScale / maxPitch);
    m_nLongestLag = Lag(lagScale / minPitch);
    m_samples.assign(m_nFrame, 0);
    m_filtered.assign(m_nFrame, 0);
    m_decimated.assign(m_nFrame, 0);
    m_lowPass.Reset();
    m_nLast = 0;
    m_nPeriod = 0;
    return true;
  }

  bool Compute() override {
    const std::span<const double> x = ElementsOf(In(kX));
    if (x.size() < m_nFrame) return KeepsLength(kX, m_nFrame);
    for (size_t n = 0; n < m_nFrame; ++n) {
      // A NaN sample has no 16-bit value.
      if (std::isnan(x[n])) return Fail(L"ipp function call failed");
      const float sample = static_cast<float>(std::clamp(x[n], -double{FLT_MAX}, double{FLT_MAX}));
      m_samples[n] = SaturatedSample(static_cast<double>(sample * static_cast<float>(m_bits)));
    }
    m_lowPass.Filter(m_samples, m_filtered);
    size_t nDecimated = 0;
    for (size_t n = 0; n < m_nFrame; n += static_cast<size_t>(m_nDecimation)) m_decimated[nDecimated++] = m_filtered[n];
    const int32_t estimate =
        EstimatePeriodicity(std::span(m_decimated).first(nDecimated), m_nShortestLag, m_nLongestLag, &m_nPeriod);
    if (estimate >= 0) m_nLast = estimate;
    ElementsOf(Out(kY))[0] = m_nLast * kUnit;
    return true;
  }

 private:
  size_t m_nFrame = 0;  // N: X's length at preparation
  int32_t m_bits = 0;
  int32_t m_nDecimation = 1;  // D
  int32_t m_nShortestLag = 0, m_nLongestLag = 0;
  PeriodicityLowPass m_lowPass;
  std::vector<int16_t> m_samples, m_filtered, m_decimated;
  int32_t m_nLast = 0;    // the last estimate, in units of 2^-15
  int32_t m_nPeriod = 0;  // its period in decimated samples
};

}  // namespace

void RegisterPeriodicityAtom() { RegisterAtom<PeriodicityAtom>(); }
