// DENOISE1: a spectral noise gate. Each cycle it smooths the one-sided
// spectra X exponentially, compares the spread of the smoothed values in a
// signal band with that in a noise band, sets a threshold above the noise
// band's mean and multiplies every bin of X by its smoothed value over the
// threshold, at most 1: bins well above the noise floor pass unchanged,
// bins near or below it are attenuated in proportion.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"

namespace {

// The band edges default from SR, so their declarations leave them to the
// atom; K, O and R are read every cycle and count only as scalars.
class Denoise1Atom : public AtomOf<Denoise1Atom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kVector, L"one-sided spectrum of n bins from 0 to SR/2; keeps its length"},
      {L"SR", EInputKind::kNumber, 1.0, 1.0, L"sampling rate in Hz; with 1 the band edges are fractions of the rate"},
      // Read each cycle: the smoothing factor and the two levels in dB; a
      // value that is no number takes the default.
      SInputDecl{L"K", EInputKind::kNumber, std::numbers::sqrt2 / 2.0,
                 L"weight of the new spectrum in the smoothing, 0 to 1; read each cycle"}
          .ScalarOnly(),
      SInputDecl{L"O", EInputKind::kNumber, 18.0,
                 L"dB by which the threshold lies above the noise band's mean; read each cycle"}
          .ScalarOnly(),
      SInputDecl{L"R", EInputKind::kNumber, 12.0,
                 L"dB added to the threshold, scaled by the noise band's spread over the signal band's; read each "
                 L"cycle"}
          .ScalarOnly(),
      // The signal and noise bands in Hz: 0.02 SR to 0.23 SR and
      // 0.27 SR to 0.48 SR by default.
      {L"S1", EInputKind::kNumber, kByAtom, L"lower edge of the signal band in Hz; not given: 0.02 SR"},
      {L"S2", EInputKind::kNumber, kByAtom, L"upper edge of the signal band in Hz, up to SR/2; not given: 0.23 SR"},
      {L"N1", EInputKind::kNumber, kByAtom, L"lower edge of the noise band in Hz; not given: 0.27 SR"},
      {L"N2", EInputKind::kNumber, kByAtom, L"upper edge of the noise band in Hz, up to SR/2; not given: 0.48 SR"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"X with each bin times its smoothed value over the threshold, at most 1"}};
  static constexpr SAtomDescription kDescription{
      L"DENOISE1", kInputs, kOutputs, L"a spectral noise gate: bins near or below the noise floor attenuated"};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kSr = InputOf(kInputs, L"SR");
  static constexpr InputId kK = InputOf(kInputs, L"K");
  static constexpr InputId kO = InputOf(kInputs, L"O");
  static constexpr InputId kR = InputOf(kInputs, L"R");
  static constexpr InputId kS1 = InputOf(kInputs, L"S1");
  static constexpr InputId kS2 = InputOf(kInputs, L"S2");
  static constexpr InputId kN1 = InputOf(kInputs, L"N1");
  static constexpr InputId kN2 = InputOf(kInputs, L"N2");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override {
    const CShellData* pX = Value(kX);
    if (pX && pX->GetType() == CShellData::TypeVector && ShapeVector(kY, pX->GetRows()).empty())
      return Refuse(L"{} cannot be shaped", kY);
    if (IsTrial()) return true;
    m_nBins = ElementsOf(*pX).size();
    const double rate = Number(kSr);
    const double binsPerUnit = (static_cast<double>(m_nBins) - 1) / (rate * 0.5);
    if (!Band(NumberOr(kS1, 0.02 * rate) * binsPerUnit, NumberOr(kS2, 0.23 * rate) * binsPerUnit, &m_signal))
      return Refuse(L"the signal band {} to {} is empty or outside the spectrum", kS1, kS2);
    if (!Band(NumberOr(kN1, 0.27 * rate) * binsPerUnit, NumberOr(kN2, 0.48 * rate) * binsPerUnit, &m_noise))
      return Refuse(L"the noise band {} to {} is empty or outside the spectrum", kN1, kN2);
    m_smoothed.assign(m_nBins, 0.0);
    return true;
  }

  bool Compute() override {
    if (!KeepsLength(kX, m_nBins)) return false;
    const std::span<const double> x = ElementsOf(In(kX));
    const std::span<double> y = ElementsOf(Out(kY));
    // K from 0 to 1 is used as it is; beyond, it stops just short of the ends.
    double k = CycleNumber(kK);
    if (std::isnan(k)) k = std::sqrt(0.5);
    k = k < 0.0 ? 0.0001 : k > 1.0 ? 0.9999 : k;
    for (size_t i = 0; i < m_nBins; ++i) m_smoothed[i] = (1.0 - k) * m_smoothed[i] + k * x[i];
    const SStatistics signal = StatisticsOf(m_signal);
    const SStatistics noise = StatisticsOf(m_noise);
    const double a = std::pow(10.0, CycleNumber(kO) / 20.0);
    const double b = std::pow(10.0, CycleNumber(kR) / 20.0);
    const double c = signal.m_variance > 0.0 && noise.m_variance < signal.m_variance
                         ? b * noise.m_variance / signal.m_variance
                         : b;
    const double threshold = (a + c) * noise.m_mean;
    if (!(threshold > 0.0)) {
      std::fill(y.begin(), y.end(), 0.0);
      return true;
    }
    for (size_t i = 0; i < m_nBins; ++i) y[i] = x[i] * std::min(1.0, m_smoothed[i] / threshold);
    return true;
  }

 private:
  struct SBand {
    size_t m_nFirst = 0, m_nCount = 0;
  };
  struct SStatistics {
    double m_mean, m_variance;
  };

  // The bins from the first to the last position, each truncated toward
  // zero; false unless 0 <= first < last < the bin count.
  bool Band(double first, double last, SBand* pBand) const {
    const double i1 = std::trunc(first), i2 = std::trunc(last);
    if (!(i1 >= 0.0 && i1 < i2 && i2 < static_cast<double>(m_nBins))) return false;
    pBand->m_nFirst = static_cast<size_t>(i1);
    pBand->m_nCount = static_cast<size_t>(i2 - i1) + 1;
    return true;
  }

  SStatistics StatisticsOf(const SBand& band) const {
    double sum = 0.0, squares = 0.0;
    for (size_t i = band.m_nFirst; i < band.m_nFirst + band.m_nCount; ++i) {
      sum += m_smoothed[i];
      squares += m_smoothed[i] * m_smoothed[i];
    }
    const double count = static_cast<double>(band.m_nCount);
    const double mean = sum / count;
    return {mean, squares / count - mean * mean};
  }

  size_t m_nBins = 0;
  SBand m_signal, m_noise;
  std::vector<double> m_smoothed;
};

}  // namespace

void RegisterNoiseGateAtom() { RegisterAtom<Denoise1Atom>(); }
