/*
 * Does its whole job inside Setup, where Synchronise opens the three recordings, hands both pairs
 * of time lists to a CClockSync and publishes the alignment as outputs. The resampler made from
 * that alignment yields the positions to read in recording 2, and the lengths of all three
 * recordings are checked against it before a sample is written. The block size then decides
 * between one pass over the whole recording and a loop through an input queue. Both ways share the
 * cursors m_in2 and m_out, which Setup closes whatever the result.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "dsp/kit/clock_sync.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "spu/wave_cursor.h"

namespace {

// Blocks of fewer frames resample the recording in one piece.
constexpr int32_t kShortestBlock = 512;
constexpr int kHalfWidth = 16;

// Brings two recordings of one process onto the time base of the first:
// their event lists are aligned by clock synchronisation, and recording 2
// is resampled onto recording 1's samples into WO2. The whole job is done
// at preparation; a circuit with the atom ends after its first cycle.
class EventSyncAtom : public AtomOf<EventSyncAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"OT1", EInputKind::kVector,
       L"event times of recording 1 in seconds, ascending (7 or more), e.g. shaft-encoder pulses"},
      {L"DZ1", EInputKind::kVector,
       L"finer time list of recording 1 in seconds, ascending, on the same clock (7 MDZ1 entries or more)"},
      {L"MDZ1", EInputKind::kNumber, kRequired, 2.0, L"window of recording 1, in entries of DZ1 (2 or more)"},
      {L"WI1", EInputKind::kText, L"name of the mono WAVE item of recording 1, the reference"},
      {L"OT2", EInputKind::kVector, L"event times of recording 2 in seconds, ascending: the same events as OT1"},
      {L"DZ2", EInputKind::kVector, L"finer time list of recording 2 in seconds, ascending"},
      {L"MDZ2", EInputKind::kNumber, kRequired, 2.0, L"window of recording 2, in entries of DZ2 (2 or more)"},
      {L"WI2", EInputKind::kText, L"name of the mono WAVE item of recording 2, at the sampling rate of WI1"},
      {L"WO2", EInputKind::kText,
       L"name of a writable mono WAVE item at that rate that receives recording 2 on the time base of recording 1"},
      {L"BL2", EInputKind::kInteger, 0.0, L"frames per block read of recording 2; below 512: resampled in one piece"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"IOT1", L"index of the first aligned event of recording 1"},
      {L"IOT2", L"index of the event of recording 2 aligned with event IOT1 of recording 1"},
      {L"NOT", L"number of aligned events"},
      {L"I1", L"sample of recording 1 that the first sample of WO2 belongs to"},
      {L"N1", L"samples written to WO2"},
      {L"I2", L"first sample of recording 2 used"},
      {L"N2", L"samples of recording 2 spanned"}};
  static constexpr SAtomDescription kDescription{
      L"VATDS", kInputs, kOutputs,
      L"aligns two recordings by their event times and resamples the second onto the first's time base, at "
      L"preparation"};
  static constexpr InputId kOt1 = InputOf(kInputs, L"OT1");
  static constexpr InputId kDz1 = InputOf(kInputs, L"DZ1");
  static constexpr InputId kMdz1 = InputOf(kInputs, L"MDZ1");
  static constexpr InputId kWi1 = InputOf(kInputs, L"WI1");
  static constexpr InputId kOt2 = InputOf(kInputs, L"OT2");
  static constexpr InputId kDz2 = InputOf(kInputs, L"DZ2");
  static constexpr InputId kMdz2 = InputOf(kInputs, L"MDZ2");
  static constexpr InputId kWi2 = InputOf(kInputs, L"WI2");
  static constexpr InputId kWo2 = InputOf(kInputs, L"WO2");
  static constexpr InputId kBl2 = InputOf(kInputs, L"BL2");

 protected:
  // The items are needed only for the job.
  bool Setup() override {
    // Every output gets its shape before the trial call returns, so a trial knows them too;
    // Synchronise shapes them again with their values.
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kOutputs)); ++i) ShapeScalar(OutputId{i});
    if (IsTrial()) return true;
    // The result is held back so that the three items are let go after a failure as well as after
    // success.
    const bool bDone = Synchronise();
    m_in1.Release();
    m_in2.Close();
    m_out.Close();
    return bDone;
  }
  // Nothing is left to do: the run ends here.
  bool Compute() override {
    GetOwner()->SetDone();
    return true;
  }

 private:
  bool Synchronise();
  // The mono WAVE item the input names at the rate of WI1, opened
  // (CWaveStream::kRead or kWrite).
  bool OpenWave(InputId id, CWaveCursor& wave, int flags, double rate);
  bool SetChannel(CClockSync& sync, int i, InputId events, InputId times, InputId window);
  bool Resample(const CSyncResampler& resampler);
  bool ResampleInBlocks(CSyncResampler& resampler, int32_t nBlock);

  ItemShare<CShellWave> m_in1;  // only its rate and length are read
  CWaveCursor m_in2, m_out;
};

// A rate of 0 or below skips the comparison. The rates must otherwise be exactly equal, because
// the resampler is created with the single rate of WI1.
bool EventSyncAtom::OpenWave(InputId id, CWaveCursor& wave, int flags, double rate) {
  if (!wave.Open(*this, Value(id), flags)) return Refuse(L"{} names no mono WAVE item", id);
  if (rate > 0.0 && wave.Stream().GetSamplingRate() != rate)
    return Refuse(L"{} is not at the sampling rate of {}", id, kWi1);
  return true;
}

// Passes one recording's events and finer times to the synchroniser as channel i. The flag i == 0
// is set for recording 1 alone, whose time base is the target.
bool EventSyncAtom::SetChannel(CClockSync& sync, int i, InputId events, InputId times, InputId window) {
  const std::span<const double> e = ElementsOf(*Value(events));
  const std::span<const double> t = ElementsOf(*Value(times));
  if (sync.SetChannel(i, e.data(), static_cast<int>(e.size()), t.data(), static_cast<int>(t.size()),
                      Integer(window), i == 0, 0.0))
    return true;
  return Refuse(L"{} and {} make no channel", events, times);
}

bool EventSyncAtom::Synchronise() {
  // Recording 1 is held as a plain share without a cursor, so its channel count is checked here
  // and not by OpenWave.
  if (!m_in1.Take(*this, Value(kWi1)) || m_in1.Stream().GetChannels() != 1)
    return Refuse(L"{} names no mono WAVE item", kWi1);
  const double rate = m_in1.Stream().GetSamplingRate();
  // WO2 is opened before the alignment is tried, so a wrong item is refused early; nothing is
  // written to it until the length checks below have passed.
  if (!OpenWave(kWi2, m_in2, CWaveStream::kRead, rate) || !OpenWave(kWo2, m_out, CWaveStream::kWrite, rate))
    return false;

  CClockSync sync(2, true, 0.0, kHalfWidth);
  // Both channels must be in place before AlignToReference. Their numbers matter later: 0 is read
  // back as the reference, and 1 is the channel that gets resampled.
  if (!SetChannel(sync, 0, kOt1, kDz1, kMdz1) || !SetChannel(sync, 1, kOt2, kDz2, kMdz2)) return false;
  if (!sync.AlignToReference(0.0, 0.0)) return Fail(L"the events of the recordings cannot be aligned");
  const CSyncChannel& reference = *sync.GetChannel(0);
  const CSyncChannel& second = *sync.GetChannel(1);
  ShapeScalar(OutputOf(kOutputs, L"IOT1"), reference.m_nOffset);
  // The second channel's offset is the distance between the two event indices. With offsets 5 and
  // 3, event 5 of recording 1 is paired with event 2 of recording 2.
  ShapeScalar(OutputOf(kOutputs, L"IOT2"), reference.m_nOffset - second.m_nOffset);
  ShapeScalar(OutputOf(kOutputs, L"NOT"), reference.m_nAlignedCount);

  std::unique_ptr<CSyncResampler> resampler = sync.CreateResampler(1, rate, 0, 0);
  if (!resampler) return Fail(L"the aligned events leave no sample to resample");
  // Places in recording 2, as fractional sample numbers, from which the output is taken. The first
  // and last entries are read without a test for an empty list, as a resampler exists only if
  // there are samples to make.
  const std::vector<double>& positions = resampler->Positions();
  const auto first = static_cast<int64_t>(positions.front() + 0.5);
  ShapeScalar(OutputOf(kOutputs, L"I1"), resampler->First());
  ShapeScalar(OutputOf(kOutputs, L"N1"), resampler->Count());
  ShapeScalar(OutputOf(kOutputs, L"I2"), static_cast<double>(first));
  // Both ends are rounded to the nearest sample and both are counted: positions from 100.3 to
  // 600.7 span samples 100 to 601, which makes 502.
  ShapeScalar(OutputOf(kOutputs, L"N2"), static_cast<double>(static_cast<int64_t>(positions.back() + 0.5) - first + 1));

  // The sum is formed in 64 bits, so a late start plus a long count cannot overflow. No samples of
  // WI1 are read; it only has to cover the stretch that WO2 stands for.
  if (m_in1.Stream().GetLength() < static_cast<int64_t>(resampler->First()) + resampler->Count())
    return Refuse(L"{} is shorter than the aligned events", kWi1);
  if (m_in2.Stream().GetLength() < resampler->InputLengthNeeded())
    return Refuse(L"{} is shorter than the aligned events", kWi2);
  if (m_out.Stream().GetLength() < resampler->Count())
    return Refuse(L"{} cannot hold {} samples", kWo2, OutputOf(kOutputs, L"N1"));
  // The default of 0 falls below the shortest block and so selects the single pass.
  const int32_t nBlock = Integer(kBl2);
  return nBlock < kShortestBlock ? Resample(*resampler) : ResampleInBlocks(*resampler, nBlock);
}

// The whole of WI2 at once.
bool EventSyncAtom::Resample(const CSyncResampler& resampler) {
  // Memory grows with the full length of WI2, even if the aligned events cover only part of it.
  std::vector<float> input(static_cast<size_t>(m_in2.GetLength()));
  if (m_in2.Transfer(input) != static_cast<int>(input.size())) return Refuse(L"{} cannot be read", kWi2);
  std::vector<float> output(static_cast<size_t>(resampler.Count()));
  resampler.ResampleFloat(input.data(), static_cast<int>(input.size()), output.data());
  if (m_out.Transfer(output) != static_cast<int>(output.size())) return Refuse(L"{} cannot be written", kWo2);
  return true;
}

// WI2 block by block through the resampler's input queue.
bool EventSyncAtom::ResampleInBlocks(CSyncResampler& resampler, int32_t nBlock) {
  // What AddBuffer puts into this queue is what the resampler draws on, so each round of the loop
  // queues input first and then takes out whatever has become available.
  CFrameQueue* pQueue = resampler.CreateInputQueue(false, false);
  if (!pQueue) return Refuse(L"no input queue for {}", kWi2);
  std::vector<float> block(static_cast<size_t>(nBlock)), output;
  bool bPadded = false;
  while (!resampler.IsFinished()) {
    const bool bEnd = m_in2.Cursor().GetPosition() >= m_in2.GetLength();
    // Only the nRead frames obtained are queued. A read that gives nothing before the end adds no
    // input, and the round is then refused below if no output is waiting, so the loop cannot spin
    // on a failing read.
    const int nRead = bEnd ? 0 : m_in2.Transfer(block);
    if (nRead > 0 && !pQueue->AddBuffer(block.data(), nRead)) return Refuse(L"{} cannot be queued", kWi2);
    // Past its end WI2 reads as zeros, as in one piece: a block of them
    // (longer than the queue's frames) completes the frames that hold its
    // last samples.
    const bool bPadding = bEnd && !bPadded;
    if (bPadding) {
      std::fill(block.begin(), block.end(), 0.0f);
      if (!pQueue->AddBuffer(block.data(), nBlock)) return Refuse(L"{} cannot be queued", kWi2);
      // The zeros are queued only once. If the resampler is still unfinished after that and has
      // nothing to give, the next round ends in the refusal below.
      bPadded = true;
    }
    const int nAvailable = resampler.GetAvailableCount();
    // Without input left nothing more can come: the samples written stay.
    if (nAvailable <= 0 && nRead <= 0 && !bPadding) return Refuse(L"{} ended before {} was complete", kWi2, kWo2);
    // Input was added but does not yet complete any output, so the next block is fetched.
    if (nAvailable <= 0) continue;
    // The buffer is cut to exactly the available count because Transfer takes its length from the
    // vector; a larger one left from an earlier round would write old samples again.
    output.resize(static_cast<size_t>(nAvailable));
    if (resampler.Read(output.data(), nAvailable) != nAvailable) return Fail(L"the resampler gave less than it had");
    if (m_out.Transfer(output) != nAvailable) return Refuse(L"{} cannot be written", kWo2);
  }
  return true;
}

}  // namespace

void RegisterEventSyncAtom() { RegisterAtom<EventSyncAtom>(); }
