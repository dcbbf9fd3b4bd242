// ORDERANGLE: the shaft angle in revolutions (and, when asked, the speed in
// revolutions per second) per sample of a tacho recording with a fixed
// number of pulses per revolution; the angle input of the order atoms.

#include <memory>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "dsp/kit/tacho_angle.h"
#include "spu/atom_registry.h"
#include "spu/kit_atom.h"
#include "spu/wave_cursor.h"

namespace {

// Setup reads the whole recording and opens the outputs; each Compute then takes the converter
// through pulses, smoothed intervals, angle and, if wanted, speed. The converter carries the
// results from stage to stage, so the calls keep this order.
class OrderAngleAtom : public AtomOf<OrderAngleAtom, KitAtom> {
 public:
  // Setup uses the three item names; the numeric inputs are read in every Compute, so their
  // current values apply to each step.
  static constexpr SInputDecl kInputs[] = {
      {L"WAVORD", EInputKind::kText, L"name of the mono WAVE item of the tacho signal"},
      {L"TICKORD", EInputKind::kNumber, L"tacho pulses per shaft revolution"},
      {L"ANGLE", EInputKind::kText,
       L"name of a mono WAVE item that receives the shaft angle in revolutions, one value per sample"},
      {L"DELTA", EInputKind::kNumber,
       L"ripple of the lowpass that smooths the pulse intervals (attenuation -20 log10 DELTA dB)"},
      {L"TE", EInputKind::kNumber, L"passband edge of that smoothing, as a period in pulses"},
      {L"TG", EInputKind::kNumber, L"stopband edge of that smoothing, as a period in pulses"},
      // A mono WAVE item for the speed; none written without one, or for a
      // ROTATION that is no text.
      SInputDecl{L"ROTATION", EInputKind::kText, kByAtom,
                 L"name of a mono WAVE item that receives the speed in revolutions per second; none: not written"}
          .ReadsUnreadableAs(kNotGiven),
      {L"WINDOW", EInputKind::kNumber,
       L"length in samples of the window of the pulse thresholds; 0 or less finds no pulse"}};
  static constexpr SAtomDescription kDescription{
      L"ORDERANGLE", kInputs, {},
      L"shaft angle (and speed) per sample from a tacho recording, into WAVE items"};
  // Looked up by name, so the declarations above can change order without shifting an id.
  static constexpr InputId kWavord = InputOf(kInputs, L"WAVORD");
  static constexpr InputId kTickord = InputOf(kInputs, L"TICKORD");
  static constexpr InputId kAngle = InputOf(kInputs, L"ANGLE");
  static constexpr InputId kDelta = InputOf(kInputs, L"DELTA");
  static constexpr InputId kTe = InputOf(kInputs, L"TE");
  static constexpr InputId kTg = InputOf(kInputs, L"TG");
  static constexpr InputId kRotation = InputOf(kInputs, L"ROTATION");
  static constexpr InputId kWindow = InputOf(kInputs, L"WINDOW");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  SWholeSignal m_tacho;
  // Built for the length of one recording, hence replaced in each Setup.
  std::unique_ptr<CTachoAngle> m_pConverter;
  // Holds the angle first and then the speed, one value per tacho sample.
  platform::LargeVector<double> m_values;
  // Whether m_speed is open also tells Compute whether to work out the speed.
  CWaveOutput m_angle, m_speed;
};

bool OrderAngleAtom::Setup() {
  // A trial run succeeds without looking up or opening an item.
  if (IsTrial()) return true;
  if (!ReadWholeSignal(*this, Value(kWavord), m_tacho))
    return Refuse(L"{} names no readable WAVE item of one channel", kWavord);
  const int n = static_cast<int>(m_tacho.m_samples.size());
  m_pConverter = std::make_unique<CTachoAngle>(n);
  m_values.resize(static_cast<size_t>(n));  // written whole at every step
  if (!m_angle.Open(*this, Value(kAngle))) return Refuse(L"{} names no WAVE item of one channel", kAngle);
  // An output left open by an earlier Setup would otherwise still receive a speed when ROTATION is
  // no longer given.
  m_speed.Close();
  // ROTATION makes Setup fail only when it names an existing WAVE item that Open rejects; with no
  // value or no text m_speed just stays closed.
  const CShellData* pRotation = Value(kRotation);
  // A name of no WAVE item writes no speed.
  if (pRotation && pRotation->GetString() && FindNamedItem<CShellWave>(*this, pRotation) &&
      !m_speed.Open(*this, pRotation))
    return Refuse(L"{} names no WAVE item of one channel", kRotation);
  return true;
}

bool OrderAngleAtom::Compute() {
  // Angle and speed share this scale: at 4 pulses per revolution, 10 pulse intervals are 2.5
  // revolutions.
  const double pulses = Number(kTickord);
  m_pConverter->DetectTicks(m_tacho.m_samples.data(), Integer(kWindow));
  m_pConverter->SmoothIntervals(Number(kDelta), Number(kTe), Number(kTg));
  m_pConverter->ComputeAngle(pulses, m_values.data());
  // The angle has to be written out before ComputeSpeed reuses the buffer.
  if (!m_angle.Write(m_values)) return Fail(L"create output buffer 1 failed");
  if (m_speed.IsOpen()) {
    // The sample rate turns a change per sample into one per second: 0.001 revolutions per sample
    // at 48000 samples per second is 48 revolutions per second.
    m_pConverter->ComputeSpeed(pulses, m_tacho.m_dRate, m_values.data());
    if (!m_speed.Write(m_values)) return Fail(L"create output buffer 2 failed");
  }
  return true;
}

}  // namespace

// The class is local to this file, so registration from elsewhere goes through this function.
void RegisterOrderAngleAtom() { RegisterAtom<OrderAngleAtom>(); }
