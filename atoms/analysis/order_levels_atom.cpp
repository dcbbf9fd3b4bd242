// ORDERSP2: order analysis of a rotating machine from two recordings, the
// signal and a tacho with a fixed number of pulses per revolution. At
// preparation the tacho gives the rotation frequency of every frame (FRQ),
// the frame count (N) and the transform length (LFFT); each cycle then
// analyses one frame of the signal: its level spectrum sampled at multiples
// of the frame's rotation frequency (ASP), the same reduced to its tonal
// components (MSP), and their excess over masking (XSP).

#include <algorithm>
#include <cmath>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "atoms/analysis/order_recording.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/item_share.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

// Setup works out the rotation of all frames in advance, and each Compute takes the next entry of
// m_track. m_levels is scratch space within a cycle: it holds the full spectrum first and the
// tonal one afterwards.
class OrderLevelsAtom : public AtomOf<OrderLevelsAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"WSIG", EInputKind::kText, L"name of the mono WAVE item of the signal"},
      {L"WROT", EInputKind::kText, L"name of the mono WAVE item of the tacho, as long as WSIG and at its rate"},
      {L"L", EInputKind::kInteger, 1024.0, 128.0, 1 << 24, L"frame length of the rotation analysis in samples"},
      {L"TO", EInputKind::kNumber, 1.0, 1.0, L"tacho pulses per revolution"},
      {L"NO", EInputKind::kInteger, 100.0, 10.0, 1 << 24, L"order values per order spectrum"},
      {L"DO", EInputKind::kNumber, 1.0, kAboveZero, 1.0, {}, L"is no number above 0 and at most 1",
       L"order step, above 0 and at most 1"},
      {L"LFFT", EInputKind::kInteger, 0.0, L"transform length; 0 or less: the atom chooses"},
      {L"MINSPLX", EInputKind::kNumber, -6.0, -INFINITY, 0.0, L"excess floor in dB, at most 0"},
      {L"MAXDOWN", EInputKind::kNumber, 80.0, 40.0, L"masking range in dB, 40 or more"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"FRQ", L"rotation frequency of each frame in revolutions per second, known at preparation"},
      {L"ASP", L"NO values: order spectrum of this frame's level spectrum in dB"},
      {L"MSP", L"NO values: order spectrum of its tonal components in dB"},
      {L"XSP", L"NO values: order spectrum of their excess over masking in dB"},
      {L"N", L"number of frames, one per cycle, known at preparation"},
      {L"LFFT", L"transform length used, known at preparation"}};
  static constexpr SAtomDescription kDescription{
      L"ORDERSP2", kInputs, kOutputs,
      L"order spectra of a machine signal, one frame per cycle, at the rotation a tacho recording gives"};
  static constexpr InputId kWsig = InputOf(kInputs, L"WSIG");
  static constexpr InputId kWrot = InputOf(kInputs, L"WROT");
  static constexpr InputId kL = InputOf(kInputs, L"L");
  static constexpr InputId kTo = InputOf(kInputs, L"TO");
  static constexpr InputId kNo = InputOf(kInputs, L"NO");
  static constexpr InputId kDo = InputOf(kInputs, L"DO");
  static constexpr InputId kLfftIn = InputOf(kInputs, L"LFFT");
  static constexpr InputId kMinSplx = InputOf(kInputs, L"MINSPLX");
  static constexpr InputId kMaxDown = InputOf(kInputs, L"MAXDOWN");
  static constexpr OutputId kFrq = OutputOf(kOutputs, L"FRQ");
  static constexpr OutputId kAsp = OutputOf(kOutputs, L"ASP");
  static constexpr OutputId kMsp = OutputOf(kOutputs, L"MSP");
  static constexpr OutputId kXsp = OutputOf(kOutputs, L"XSP");
  static constexpr OutputId kN = OutputOf(kOutputs, L"N");
  static constexpr OutputId kLfft = OutputOf(kOutputs, L"LFFT");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  // Keeps the levels of the tonal peaks below the bin limit and their two
  // neighbours, the other bins at the minimum mn; the excess spectrum gets
  // each peak's excess over masking.
  void ReduceToTonalPeaks(double binLimit, double mn);

  // Kept as a member because Compute goes on reading frames through m_signal after Setup; the
  // tacho is needed only in Setup and is shared there locally.
  ItemShare<CShellWave> m_signalItem;
  CWaveFrames m_signal;
  CLevelSpectrum m_spectrum;
  std::vector<double> m_track, m_levels, m_excess;
  std::vector<STonalPeak> m_peaks;
  // m_df is the width of a transform bin in Hz; m_minExcess and m_maskingRange are in dB.
  double m_fs = 1.0, m_df = 1.0, m_orderStep = 1.0, m_minExcess = -6.0, m_maskingRange = 80.0;
  int32_t m_nHop = 512, m_nOrders = 100;
  // Index into m_track of the frame that the next Compute analyses.
  size_t m_nFrame = 0;
};

bool OrderLevelsAtom::Setup() {
  // The lengths of the spectra depend on NO alone, so they are set before a trial returns.
  m_nOrders = Integer(kNo);
  for (const OutputId id : {kAsp, kMsp, kXsp}) ShapeVector(id, m_nOrders);
  if (IsTrial()) return true;
  ItemShare<CShellWave> tachoItem;
  if (!TakeRecordingAndTacho(*this, {kWsig, Value(kWsig)}, {kWrot, Value(kWrot)}, m_signalItem, tachoItem))
    return false;
  m_fs = m_signalItem.Stream().GetSamplingRate();
  const int32_t nL = Integer(kL);
  // Frames overlap by half: with L 1024 a new one begins every 512 samples.
  m_nHop = nL / 2;
  m_orderStep = Number(kDo);
  m_minExcess = Number(kMinSplx);
  m_maskingRange = Number(kMaxDown);

  CWaveFrames tachoFrames;
  // Stays 0 when the tacho yields no rotation; the transform length then comes from L alone.
  double slowest = 0.0;
  if (!tachoFrames.Open(tachoItem, CWaveStream::kRead, kRecordingBlockFrames) ||
      !TrackRotationRate(tachoFrames, m_fs, Number(kTo), nL, m_track, &slowest))
    return Refuse(L"{} cannot be read", kWrot);
  // Two revolutions of the slowest frame: bins at most half its rotation.
  double n = nL;
  // For 10 revolutions per second at 8000 Hz this is 8000 / 5 = 1600 samples, which outweighs an L
  // of 1024.
  if (slowest > 0.0) n = std::max(n, std::trunc(m_fs / (0.5 * slowest)));
  // A given LFFT may raise the minimum but not undercut it. It is still a request:
  // OrderTransformLength has the last word, and turns 8192 at 8000 Hz into 2048.
  if (Integer(kLfftIn) > 0) {
    if (Integer(kLfftIn) < n) return Refuse(L"{} is below the minimum length", kLfftIn);
    n = Integer(kLfftIn);
  }
  const int nFft = OrderTransformLength(n, m_fs);
  if (nFft < 4) return Fail(L"the sampling rate leaves a transform of fewer than 4 samples");
  // 8000 Hz over 2048 samples gives bins of 3.90625 Hz.
  m_df = m_fs / nFft;
  m_spectrum.Init(nFft);
  const size_t nBins = static_cast<size_t>(m_spectrum.Bins());
  m_levels.assign(nBins, 0.0);
  m_excess.assign(nBins, 0.0);
  // There can be no more peaks than bins, so this room is enough for every frame.
  m_peaks.reserve(nBins);
  const std::span<double> frq = ShapeVector(kFrq, static_cast<int32_t>(m_track.size()));
  // The length of the output, not of the track, bounds the copy, so it cannot write past the span.
  std::copy(m_track.begin(), m_track.begin() + static_cast<ptrdiff_t>(frq.size()), frq.begin());
  ShapeScalar(kN, static_cast<double>(m_track.size()));
  ShapeScalar(kLfft, nFft);
  if (!m_signal.Open(m_signalItem, CWaveStream::kRead, kRecordingBlockFrames))
    return Refuse(L"{} cannot be read", kWsig);
  m_nFrame = 0;
  return true;
}

// Works in place on m_levels and leaves the excess in m_excess. Bins from binLimit upwards keep
// their measured levels.
void OrderLevelsAtom::ReduceToTonalPeaks(double binLimit, double mn) {
  const int nBins = static_cast<int>(m_levels.size());
  FindTonalPeaks(m_levels.data(), nBins, m_df, binLimit * m_df, m_maskingRange, m_peaks);
  // One dB below the floor marks a bin without a peak; the last loop tells such bins from kept
  // ones by this.
  std::fill(m_excess.begin(), m_excess.end(), m_minExcess - 1.0);
  for (const STonalPeak& peak : m_peaks) {
    if (!(peak.m_dExcess > m_minExcess)) continue;
    const size_t k = static_cast<size_t>(peak.m_nBin);
    m_excess[k] = peak.m_dExcess;
    // The neighbours get 6 dB less, but never less than the floor, or the loop below would erase
    // them. With floor -6, a peak of 10 gives 4, and a peak of -2 gives -6 instead of -8. Both
    // neighbours are written, so a peak must not sit on the first or last bin.
    m_excess[k - 1] = m_excess[k + 1] = std::max(peak.m_dExcess - 6.0, m_minExcess);
  }
  const int nLimit = static_cast<int>(std::min<double>(binLimit, nBins));
  for (int i = 0; i < nLimit; ++i)
    if (m_excess[static_cast<size_t>(i)] < m_minExcess) m_levels[static_cast<size_t>(i)] = mn;
}

bool OrderLevelsAtom::Compute() {
  // Past the last frame, or with no frames at all, the cycle succeeds and leaves the outputs as
  // they are.
  if (m_nFrame >= m_track.size()) return true;
  // Bins per order value: 20 revolutions per second over 3.90625 Hz is 5.12 bins, halved for an
  // order step of 0.5.
  const double step = m_track[m_nFrame] / m_df * m_orderStep;
  // Frame 0 is centred one hop into the signal, at sample 512 for L 1024. The factors are widened
  // first so that long recordings do not overflow 32 bits.
  const int64_t centre = static_cast<int64_t>(m_nHop) * static_cast<int64_t>(m_nFrame + 1);
  if (!m_spectrum.Compute(m_signal, centre, m_levels)) return Refuse(L"{} cannot be read", kWsig);
  const int nBins = static_cast<int>(m_levels.size());
  const double mn = *std::min_element(m_levels.begin(), m_levels.end());
  // ASP has to be sampled before the reduction, which overwrites m_levels.
  SampleOrderSpectrum(m_levels.data(), nBins, step, ElementsOf(Out(kAsp)).data(), m_nOrders, mn);
  // The limit is the bin where the order axis ends: 10 values of 5.12 bins give 51. A frame at
  // standstill gives 0, and no level is replaced.
  ReduceToTonalPeaks(std::trunc(m_nOrders * step + 0.5), mn);
  SampleOrderSpectrum(m_levels.data(), nBins, step, ElementsOf(Out(kMsp)).data(), m_nOrders, mn);
  SampleOrderSpectrum(m_excess.data(), nBins, step, ElementsOf(Out(kXsp)).data(), m_nOrders, m_minExcess - 1.0);
  // Advances only after a successful read, so a failed cycle does not skip its frame.
  ++m_nFrame;
  return true;
}

}  // namespace

void RegisterOrderLevelsAtom() { RegisterAtom<OrderLevelsAtom>(); }
