// F0AC: the pitch track of a whole mono recording by the autocorrelation
// method, written into a table (F0 per frame, 0 when unvoiced, and the
// frame's centre as a position counted from 1), with the frame grid on its
// outputs for PERIODS to follow (from preparation on).

#include <algorithm>
#include <cmath>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "dsp/tracking/pitch_autocorrelation.h"
#include "items/table/shell_table.h"
#include "shell/values/num_matrix.h"
#include "shell/values/number_text.h"
#include "spu/atom_registry.h"
#include "spu/item_share.h"
#include "spu/output_write.h"
#include "spu/track_atom.h"
#include "spu/wave_cursor.h"

namespace {

// Runs in two stages that share m_settings. Setup reads the signal, turns the inputs into tracker
// settings, takes the table and publishes the expected grid; each Compute then hands signal and
// settings to m_tracker, reports a failure in words or copies the grid found to the outputs, and
// has WriteTable replace the table's rows. Compute relies on a Setup that ran to its end, since a
// trial leaves signal, settings and table unset. A successful step also writes the ceiling and
// candidate count it used back into m_settings, so later steps start from those.
class F0AcAtom : public AtomOf<F0AcAtom, TrackAtom> {
 public:
  // Every parameter defaults to 0, which refuses or degrades the analysis:
  // the meanings give the values a speech pitch track works with.
  static constexpr SInputDecl kInputs[] = {
      {L"WaveItem", EInputKind::kWave, L"name of the WAVE item of one channel to analyse, read whole at preparation"},
      {L"DeltaT", EInputKind::kNumber, 0.0,
       L"frame step in seconds; 0 or less: PeriodsPerWindow / MinimumPitch / 4 (0.01 for speech)"},
      {L"MinimumPitch", EInputKind::kNumber, 0.0, kAboveZero, kUnbounded, {}, L"is no number above 0",
       L"lowest pitch searched, in Hz; must be given above 0 (speech: 75)"},
      {L"PeriodsPerWindow", EInputKind::kInteger, 0.0, 1.0,
       L"window length in periods of MinimumPitch; must be given, at least 1 (speech: 3)"},
      {L"MaxNCandidates", EInputKind::kInteger, 0.0, 1.0,
       L"candidates kept per frame, the unvoiced one included; must be given, at least 1 (speech: 15)"},
      {L"SilenceThreshold", EInputKind::kNumber, 0.0, 0.0,
       L"frame peak, relative to the signal's, below which a frame counts as silent (speech: 0.03)"},
      {L"VoicingThreshold", EInputKind::kNumber, 0.0, 0.0,
       L"autocorrelation strength a frame needs to count as voiced (speech: 0.45)"},
      {L"OctaveCost", EInputKind::kNumber, 0.0, 0.0, L"preference for higher candidates, per octave (speech: 0.01)"},
      {L"OctaveJumpCost", EInputKind::kNumber, 0.0, 0.0,
       L"cost per octave of a pitch change between frames (speech: 0.35)"},
      {L"VoicedUnvoicedCost", EInputKind::kNumber, 0.0, 0.0,
       L"cost of a change between voiced and unvoiced frames (speech: 0.14)"},
      {L"MaximumPitch", EInputKind::kNumber, 0.0,
       L"highest pitch searched, in Hz; must be given above MinimumPitch, lowered to half the rate (speech: 600)"},
      {L"F0Table", EInputKind::kTable,
       L"name of an extended TABLE item with fields 0 and 1 numeric; rewritten with one row per frame: field 0 the "
       L"pitch in Hz (0 unvoiced), field 1 the frame's centre sample counted from 1"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"NFrames", L"number of frames analysed (0 until the step has run)"},
      {L"NSampWindow", L"analysis window length in samples"},
      {L"DeltaTOut", L"frame step in seconds"},
      {L"x1", L"centre time of the first frame in seconds"}};
  static constexpr SAtomDescription kDescription{
      L"F0AC", kInputs, kOutputs,
      L"pitch track of a whole mono WAVE item by autocorrelation, one F0 per frame into a TABLE item",
      L"Every step analyses the whole signal again and rewrites the table, and F0AC never ends a run itself: run a "
      L"circuit with F0AC with `SET p RUN 1`, since a plain `SET p RUN` goes on until it is stopped. Frame i is "
      L"centred at `x1 + i DeltaTOut` seconds, with x1 half a window (NSampWindow / 2 samples) from the signal's "
      L"start; praat centres its grid in the signal instead, so compare the two frame by frame in time, not by "
      L"index. NFrames is trunc((duration - window) / DeltaT), the duration and the window (PeriodsPerWindow / "
      L"MinimumPitch) in seconds: the frames whose window lies inside the signal but the last, one frame fewer "
      L"than praat. A quotient that should be whole may round to just below it and lose one more: 1.2 s with a "
      L"0.04 s window and DeltaT 0.01 gives 115 frames, two fewer than praat."};
  // The ids are found by name at compile time, so the inputs can be reordered freely, but a
  // renamed input must be renamed here too.
  static constexpr InputId kWave = InputOf(kInputs, L"WaveItem");
  static constexpr InputId kDeltaT = InputOf(kInputs, L"DeltaT");
  static constexpr InputId kMinimumPitch = InputOf(kInputs, L"MinimumPitch");
  static constexpr InputId kPeriods = InputOf(kInputs, L"PeriodsPerWindow");
  static constexpr InputId kMaxCandidates = InputOf(kInputs, L"MaxNCandidates");
  static constexpr InputId kSilence = InputOf(kInputs, L"SilenceThreshold");
  static constexpr InputId kVoicing = InputOf(kInputs, L"VoicingThreshold");
  static constexpr InputId kOctave = InputOf(kInputs, L"OctaveCost");
  static constexpr InputId kOctaveJump = InputOf(kInputs, L"OctaveJumpCost");
  static constexpr InputId kVoicedUnvoiced = InputOf(kInputs, L"VoicedUnvoicedCost");
  static constexpr InputId kMaximumPitch = InputOf(kInputs, L"MaximumPitch");
  static constexpr InputId kTable = InputOf(kInputs, L"F0Table");
  static constexpr OutputId kFrames = OutputOf(kOutputs, L"NFrames");
  static constexpr OutputId kWindow = OutputOf(kOutputs, L"NSampWindow");
  static constexpr OutputId kDeltaTOut = OutputOf(kOutputs, L"DeltaTOut");
  static constexpr OutputId kX1 = OutputOf(kOutputs, L"x1");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  void PublishGrid();
  bool WriteTable();

  // Filled by Setup and used by every step; Compute never reads the item again.
  SWholeSignal m_signal;
  // The candidates of every frame are kept as matrices are: within a
  // matrix's elements.
  SPitchSettings m_settings{.m_plan = EPitchFramePlan::kAtom, .m_nMostCells = CNumMatrix::kMaxElements};
  CPitchTracker m_tracker;  // every step analyses the same signal again: its buffers stay
  // Result of the latest Track call: pitches, centres and grid after a success, and after a
  // failure its reason with the figures quoted in the error text.
  SPitchTrack m_track;
  // Kept as a member so that a repeated step, which has the same number of frames, reuses its
  // memory.
  std::vector<double> m_rows;  // the table's numbers: F0 and position of each frame
  // Taken in Setup and written only after a step has tracked successfully, so a failed analysis
  // leaves the old rows in place.
  ItemShare<CShellTable> m_table;
};

bool F0AcAtom::Setup() {
  // Done before the trial returns, so that the outputs are scalars in a trial as well.
  for (OutputId id : {kFrames, kWindow, kDeltaTOut, kX1}) ShapeScalar(id);
  if (IsTrial()) return true;
  if (!ReadWholeSignal(*this, Value(kWave), m_signal))
    return Refuse(L"{} names no readable WAVE item of one channel", kWave);
  SPitchSettings& s = m_settings;
  // Whole hertz from here on: 22050.7 becomes 22050, and PublishGrid computes with this rate too.
  // The negated test below also refuses a rate that is not a number.
  s.m_dSampleRate = std::trunc(m_signal.m_dRate);
  if (!(s.m_dSampleRate >= 1.0)) return Refuse(L"{} has no sampling rate", kWave);
  s.m_dTimeStep = Number(kDeltaT);
  // Above 0: every size derived from the floor divides by it.
  s.m_dFloor = Number(kMinimumPitch);
  s.m_nPeriods = Integer(kPeriods);
  s.m_nMaxCandidates = Integer(kMaxCandidates);
  s.m_dSilenceThreshold = Number(kSilence);
  s.m_dVoicingThreshold = Number(kVoicing);
  s.m_dOctaveCost = Number(kOctave);
  s.m_dOctaveJumpCost = Number(kOctaveJump);
  s.m_dVoicedUnvoicedCost = Number(kVoicedUnvoiced);
  s.m_dCeiling = Number(kMaximumPitch);
  // The input declares no range of its own, so its default of 0 is caught here. Equal limits are
  // refused as well: 75 with a floor of 75 does not pass.
  if (!(s.m_dCeiling > s.m_dFloor)) return Refuse(L"{} is no number above {}", kMaximumPitch, kMinimumPitch);
  if (!m_table.Take(*this, Value(kTable))) return Refuse(L"{} names no extended TABLE item", kTable);
  // Covers the two fields that WriteTable fills.
  if (!m_table->AreFieldsNumeric(0, 2)) return Refuse(L"the fields 0 and 1 of {} are not both numeric", kTable);
  const double ratio = s.m_dCeiling / s.m_dFloor;
  // The candidate count is raised to at least the whole part of ceiling / floor: 600 / 75 gives 8,
  // so 5 candidates become 8 while 15 stay 15. The cap of 1e9 keeps the cast within an int when
  // the floor is tiny.
  if (ratio > s.m_nMaxCandidates) s.m_nMaxCandidates = static_cast<int>(std::min(ratio, 1e9));
  // A quarter of the window: 3 periods of 75 Hz last 0.04 s, which gives a step of 0.01 s. It must
  // precede PublishGrid, which puts the step on an output.
  if (s.m_dTimeStep <= 0.0) s.m_dTimeStep = s.m_nPeriods / s.m_dFloor * 0.25;
  PublishGrid();
  return true;
}

// The grid the steps will use, known from the settings, so that atoms
// prepared after this one (PERIODS) can be connected to it.
void F0AcAtom::PublishGrid() {
  const SPitchSettings& s = m_settings;
  const double window = s.m_nPeriods / s.m_dFloor;
  // A signal shorter than the window is no refusal: the grid outputs stay as Setup shaped them,
  // preparation succeeds, and the step reports the failure. Testing this before the cast below
  // also bounds the window by the number of samples.
  if (window * s.m_dSampleRate > static_cast<double>(m_signal.m_samples.size())) return;
  // Halving as an integer makes the published window even: 0.04 s at 11025 Hz is about 441
  // samples, so half is 220 and the window 440. At 10000 Hz half is 200, the window 400 and x1
  // 0.02 s.
  const int half = static_cast<int>(s.m_dSampleRate * window) / 2;
  if (half < 2) return;
  ShapeScalar(kWindow, 2.0 * half);
  ShapeScalar(kDeltaTOut, s.m_dTimeStep);
  ShapeScalar(kX1, half / s.m_dSampleRate);
}

bool F0AcAtom::Compute() {
  // A step over millions of frames takes a minute: the end of the program
  // or of the shell does not wait for it.
  const CAtomOwner* owner = GetOwner();
  // The callback is how a long analysis learns that it should give up; without an owner it answers
  // false and the analysis runs through.
  if (!m_tracker.Track(m_signal.m_samples.data(), static_cast<int>(m_signal.m_samples.size()), m_settings, m_track,
                       [owner] { return owner && owner->IsStopping(); })) {
    // Each branch returns before any output or the table is written.
    switch (m_track.m_failure) {
      case EPitchFailure::kStopped: return Fail(L"stopped, as the program or its shell ends");
      case EPitchFailure::kShortWindow: return Fail(L"analysis window too short");
      case EPitchFailure::kSilent: return Fail(L"all signal samples are 0");
      // Frames times candidates is what counts against m_nMostCells: 46000000 frames of 15
      // candidates are 690000000 cells, above the 2^28 a matrix holds.
      case EPitchFailure::kTooManyFrames:
        return Fail(FormatNumber(m_track.m_dFramesNeeded) + L" frames of DeltaT " +
                    FormatNumber(m_settings.m_dTimeStep) + L" s with " + std::to_wstring(m_track.m_nCellsPerFrame) +
                    L" candidates each need more than a matrix holds");
      default: return Fail(L"signal too short");
    }
  }
  // What the step found stays for the next one, which analyses the same signal.
  m_settings.m_dCeiling = m_track.m_dCeiling;
  // Never below 1, the least the MaxNCandidates input accepts. Setup sets both values from the
  // inputs again, so nothing carries over into a new preparation.
  m_settings.m_nMaxCandidates = std::max(1, m_track.m_nCandidates);
  // From here on the outputs show the grid the tracker really used, replacing the one computed in
  // PublishGrid.
  WriteScalar(Out(kFrames), static_cast<double>(m_track.m_f0.size()));
  WriteScalar(Out(kWindow), m_track.m_nWindow);
  WriteScalar(Out(kDeltaTOut), m_track.m_dStep);
  WriteScalar(Out(kX1), m_track.m_dFirstCentre);
  // The outputs are already new at this point, even if the table then cannot be written.
  return WriteTable() || Fail(L"add/set table entry failed");
}

// Lays the track out row by row, two numbers a frame, as ReplaceRows is given it: frame i takes
// elements 2i and 2i + 1.
bool F0AcAtom::WriteTable() {
  const size_t nFrames = m_track.m_f0.size();
  m_rows.resize(2 * nFrames);
  for (size_t i = 0; i < nFrames; ++i) {
    m_rows[2 * i] = m_track.m_f0[i];
    // The tracker counts samples from 0, the table from 1: a first centre on sample 200 is written
    // as 201.
    m_rows[2 * i + 1] = static_cast<double>(m_track.m_centres[i] + 1);
  }
  return ReplaceRows(*m_table, static_cast<int32_t>(nFrames), 2, m_rows);
}

}  // namespace

// The class is local to this file, so other code registers the atom through this function.
void RegisterF0AcAtom() { RegisterAtom<F0AcAtom>(); }
