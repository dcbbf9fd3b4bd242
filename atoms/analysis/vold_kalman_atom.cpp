// VOLDKALMANFILTER: the envelopes of several shaft orders of a machine signal,
// tracked block by block by a Kalman filter over the Vold-Kalman model, as
// amplitude and phase waves of one channel per order.

#include <algorithm>
#include <memory>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "dsp/kit/vold_kalman.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "spu/wave_cursor.h"

namespace {

// Blocks and models beyond any tracking, refused before they exhaust memory.
constexpr double kMaxStates = 4096;

// A WAVE item of a fixed channel count walked block by block through a float
// cursor over its whole stream.
class CWaveBlocks {
 public:
  // False, holding nothing, when the value names no such item or its stream
  // cannot be opened (flags CWaveStream::kRead or kWrite).
  bool Open(const AtomBase& atom, const CShellData* pName, int nChannels, int flags, int nFrames) {
    if (nChannels < 1 || !m_wave.Open(atom, pName, flags, nChannels)) return false;
    m_buffer.assign(static_cast<size_t>(nFrames) * static_cast<size_t>(nChannels), 0.0f);
    return true;
  }
  // Moves the first n frames of the buffer: the frames moved, 0 at the end of
  // the stream, or the stream's negative result.
  int Transfer(int n) {
    if (n < 1) return 0;
    m_wave.Cursor().SetBuffer(n, m_buffer.data());
    return m_wave.Cursor().TransferBlock();
  }
  void Rewind() { m_wave.Cursor().Seek(0); }
  float* Frames() { return m_buffer.data(); }

 private:
  CWaveCursor m_wave;
  std::vector<float> m_buffer;
};

class VoldKalmanAtom : public AtomOf<VoldKalmanAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"SIG", EInputKind::kText, L"the name of the one-channel WAVE item of the machine signal"},
      {L"ROT", EInputKind::kText,
       L"the name of the one-channel WAVE item of the shaft speed in revolutions per second, a value per frame"},
      {L"OAMPL", EInputKind::kText, L"the name of the WAVE item that gets the amplitudes, a channel per order"},
      {L"OPHAS", EInputKind::kText, L"the name of the WAVE item that gets the phases, a channel per order"},
      {L"SR", EInputKind::kNumber, kRequired, 0.0, kUnbounded, {}, L"is no number above 0", L"the sampling rate in Hz"},
      {L"DMAX", EInputKind::kInteger, kRequired, 1.0,
       L"the order of the envelope model: the states per envelope component"},
      {L"ORDER", EInputKind::kNumeric, L"the shaft orders tracked: a number or a vector of them"},
      {L"Q0", EInputKind::kNumber, kRequired, 0.0,
       L"the process noise variance of the highest state of each component"},
      {L"Q1", EInputKind::kNumber, kRequired, 0.0, L"the process noise variance of the other states"},
      {L"R0", EInputKind::kNumber, kRequired, 0.0, L"the measurement noise variance"},
      // The switches count only as numbers: anything else is 0.
      SInputDecl{L"PHIS", EInputKind::kNumber, 0.0,
                 L"not 0 in a cycle: reading starts again at frame 0 with the shaft angle 0 (the filter keeps its "
                 L"state)"}
          .ScalarOnly(),
      SInputDecl{L"N0OUT", EInputKind::kNumber, 0.0, L"not 0 in a cycle: the filter runs but writes nothing"}
          .ScalarOnly(),
      {L"NMAX", EInputKind::kInteger, 1024.0, 1.0, kLargestCount, L"the frames tracked per cycle"}};
  static constexpr SAtomDescription kDescription{
      L"VOLDKALMANFILTER", kInputs, {},
      L"The amplitude and phase envelopes of shaft orders of a signal, by a Kalman filter."};
  static constexpr InputId kSig = InputOf(kInputs, L"SIG");
  static constexpr InputId kRot = InputOf(kInputs, L"ROT");
  static constexpr InputId kOampl = InputOf(kInputs, L"OAMPL");
  static constexpr InputId kOphas = InputOf(kInputs, L"OPHAS");
  static constexpr InputId kSr = InputOf(kInputs, L"SR");
  static constexpr InputId kDmax = InputOf(kInputs, L"DMAX");
  static constexpr InputId kOrder = InputOf(kInputs, L"ORDER");
  static constexpr InputId kQ0 = InputOf(kInputs, L"Q0");
  static constexpr InputId kQ1 = InputOf(kInputs, L"Q1");
  static constexpr InputId kR0 = InputOf(kInputs, L"R0");
  static constexpr InputId kPhis = InputOf(kInputs, L"PHIS");
  static constexpr InputId kN0out = InputOf(kInputs, L"N0OUT");
  static constexpr InputId kNmax = InputOf(kInputs, L"NMAX");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  // A switch read at every step: a number other than 0.
  bool StepSwitch(InputId id) const { return CycleNumber(id) != 0.0; }

  CWaveBlocks m_signal, m_speed, m_amplitude, m_phase;
  std::unique_ptr<CVoldKalman> m_pFilter;
  int m_nBlock = 1024;
};

bool VoldKalmanAtom::Setup() {
  if (IsTrial()) return true;
  m_nBlock = Integer(kNmax);
  if (!m_signal.Open(*this, Value(kSig), 1, CWaveStream::kRead, m_nBlock))
    return Refuse(L"{} names no readable WAVE item of one channel", kSig);
  if (!m_speed.Open(*this, Value(kRot), 1, CWaveStream::kRead, m_nBlock))
    return Refuse(L"{} names no readable WAVE item of one channel", kRot);
  const double rate = Number(kSr);
  if (!(rate > 0.0)) return Refuse(L"{} is no number above 0", kSr);
  const double d = Number(kDmax);
  const CShellData* pOrder = Value(kOrder);
  const std::span<const double> orders = ElementsOf(*pOrder);
  if (orders.empty() || pOrder->GetType() == CShellData::TypeMatrix)
    return Refuse(L"{} is no number or vector", kOrder);
  const int nOrders = static_cast<int>(orders.size());
  if (2.0 * nOrders * d > kMaxStates) return Refuse(L"{} and {} give more than 4096 states", kDmax, kOrder);
  if (!m_amplitude.Open(*this, Value(kOampl), nOrders, CWaveStream::kWrite, m_nBlock))
    return Refuse(L"{} names no WAVE item of one channel per order", kOampl);
  if (!m_phase.Open(*this, Value(kOphas), nOrders, CWaveStream::kWrite, m_nBlock))
    return Refuse(L"{} names no WAVE item of one channel per order", kOphas);
  m_pFilter =
      std::make_unique<CVoldKalman>(orders, Integer(kDmax), 1.0 / rate, Number(kQ0), Number(kQ1), Number(kR0));
  return true;
}

bool VoldKalmanAtom::Compute() {
  if (StepSwitch(kPhis)) {
    m_pFilter->RestartAngle();
    m_signal.Rewind();
    m_speed.Rewind();
  }
  const bool bWrite = !StepSwitch(kN0out);
  // Only the frames both waves still hold are filtered and written.
  const int n = std::min(std::max(m_signal.Transfer(m_nBlock), 0), std::max(m_speed.Transfer(m_nBlock), 0));
  const float* y = m_signal.Frames();
  const float* speed = m_speed.Frames();
  const int nOrders = m_pFilter->Orders();
  float* amplitude = m_amplitude.Frames();
  float* phase = m_phase.Frames();
  for (int i = 0; i < n; ++i) {
    m_pFilter->Step(y[i], speed[i]);
    for (int k = 0; k < nOrders; ++k) {
      amplitude[i * nOrders + k] = static_cast<float>(m_pFilter->Amplitude(k));
      phase[i * nOrders + k] = static_cast<float>(m_pFilter->Phase(k));
    }
  }
  if (bWrite && (m_amplitude.Transfer(n) < 0 || m_phase.Transfer(n) < 0))
    return Fail(L"the output waves refuse the block");
  return true;
}

}  // namespace

void RegisterVoldKalmanAtom() { RegisterAtom<VoldKalmanAtom>(); }
