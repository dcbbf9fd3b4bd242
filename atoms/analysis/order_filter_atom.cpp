// ORDERFILT: a zero-phase lowpass whose stopband edge follows one shaft order
// (base order x harmonic number) at the speed of every sample, the
// anti-aliasing step before a signal is resampled in the angle domain.

#include <cmath>
#include <memory>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "atoms/analysis/order_recording.h"
#include "dsp/kit/tracking_lowpass.h"
#include "spu/atom_registry.h"
#include "spu/kit_atom.h"
#include "spu/wave_cursor.h"

namespace {

// Setup reads both recordings whole and builds the filter; Compute then filters the complete
// signal again at every cycle, so the class keeps no position between cycles.
class OrderFilterAtom : public AtomOf<OrderFilterAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"ANGLE", EInputKind::kText,
       L"name of the mono WAVE item of the shaft angle in revolutions per sample (ORDERANGLE's), or of the speed in "
       L"revolutions per second when TYP is 1"},
      {L"WAVSIG", EInputKind::kText, L"name of the mono WAVE item of the signal, as long as ANGLE"},
      {L"BO", EInputKind::kNumber, L"base order"},
      {L"HO", EInputKind::kNumber, L"harmonic number: the cut-off follows order BO x HO"},
      {L"DELTA", EInputKind::kNumber,
       L"ripple of the filter design (attenuation -20 log10 DELTA dB); 0 or less: no filtering"},
      {L"WIDTH", EInputKind::kNumber, L"transition width as a fraction of the sampling rate"},
      {L"FJIT", EInputKind::kNumber, L"speed change, as a fraction of the transition width, that makes a new filter"},
      {L"SIGFILT", EInputKind::kText, L"name of a mono WAVE item that receives the filtered signal"},
      {L"TYP", EInputKind::kNumber, L"1: ANGLE holds the speed; other: the angle"}};
  static constexpr SAtomDescription kDescription{
      L"ORDERFILT", kInputs, {},
      L"zero-phase lowpass whose edge follows one shaft order, before resampling in the angle domain"};
  // Each id is looked up by its name in kInputs at compile time, so an input renamed in the table
  // must be renamed here too.
  static constexpr InputId kAngle = InputOf(kInputs, L"ANGLE");
  static constexpr InputId kWavsig = InputOf(kInputs, L"WAVSIG");
  static constexpr InputId kBo = InputOf(kInputs, L"BO");
  static constexpr InputId kHo = InputOf(kInputs, L"HO");
  static constexpr InputId kDelta = InputOf(kInputs, L"DELTA");
  static constexpr InputId kWidth = InputOf(kInputs, L"WIDTH");
  static constexpr InputId kFjit = InputOf(kInputs, L"FJIT");
  static constexpr InputId kSigfilt = InputOf(kInputs, L"SIGFILT");
  static constexpr InputId kTyp = InputOf(kInputs, L"TYP");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  SWholeSignal m_angle, m_signal;
  std::unique_ptr<CTrackingLowpass> m_pFilter;
  platform::LargeVector<double> m_result;
  CWaveOutput m_output;
  bool m_bSpeedGiven = false;
};

bool OrderFilterAtom::Setup() {
  // A trial ends before the items are read and leaves m_pFilter null, so Compute relies on a full
  // Setup having run.
  if (IsTrial()) return true;
  if (!ReadShaftAndSignal(*this, {kAngle, Value(kAngle)}, {kWavsig, Value(kWavsig)}, m_angle, m_signal))
    return false;
  const double fs = m_signal.m_dRate;
  // HO is rounded to a whole harmonic before BO scales it: 6.4 gives trunc(6.9) = 6, and 2.5 gives
  // 3.
  const double order = std::trunc(Number(kHo) + 0.5) * Number(kBo);
  // The width in Hz: WIDTH 0.005 at 8000 Hz gives 40 Hz. With FJIT 0.1 and order 2, the tolerance
  // below becomes 0.1 x 40 / 2 = 2 revolutions per second.
  const double width = Number(kWidth) * fs;
  // The tolerance is a frequency at the order; the filter compares speeds.
  m_pFilter = std::make_unique<CTrackingLowpass>(fs, order, Number(kDelta), width, Number(kFjit) * width / order);
  m_bSpeedGiven = Integer(kTyp) == 1;
  const int n = static_cast<int>(m_signal.m_samples.size());
  m_result.resize(static_cast<size_t>(n));  // written whole at every step
  if (!m_output.Open(*this, Value(kSigfilt))) return Refuse(L"{} names no WAVE item of one channel", kSigfilt);
  return true;
}

bool OrderFilterAtom::Compute() {
  const double* a = m_angle.m_samples.data();
  const int n = static_cast<int>(m_result.size());
  const double fs = m_signal.m_dRate;
  // Gives the speed at sample i in revolutions per second. An angle track is differentiated on the
  // fly, one-sided at its two ends, where a neighbour is lacking.
  const auto speedAt = [&](int i) {
    if (m_bSpeedGiven) return a[i];
    if (n < 2) return 0.0;  // no derivative of a single angle
    if (i == 0) return (a[1] - a[0]) * fs;
    if (i == n - 1) return (a[n - 1] - a[n - 2]) * fs;
    // The neighbours lie two samples apart, hence the half: at 8000 Hz and 20 revolutions per
    // second they differ by 0.005, and 0.005 x 8000 / 2 = 20.
    return (a[i + 1] - a[i - 1]) * fs / 2;
  };
  m_pFilter->Run(m_signal.m_samples.data(), n, speedAt, m_result.data());
  if (!m_output.Write(m_result)) return Fail(L"create output buffer failed");
  return true;
}

}  // namespace

void RegisterOrderFilterAtom() { RegisterAtom<OrderFilterAtom>(); }
