#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <vector>

// Pitch by the autocorrelation method of Boersma (1993): per frame the
// peaks of the windowed autocorrelation, corrected by the window's own,
// become candidates beside an unvoiced one; dynamic programming with octave,
// octave-jump and voicing-transition costs picks one per frame.

// How frames are laid over the signal and candidates kept. Both centre
// frame i at h / rate + i * step (h the half window) on sample
// trunc(rate t + 0.5).
enum class EPitchFramePlan : uint8_t {
  // The built-in function's: the frame starts h samples before the centre,
  // the local mean covers 2P samples (P one period of the floor), lags 2
  // to L - 2 are searched, the local peak is the largest magnitude of the
  // central period, and settings outside the method's range are refused.
  kFunction,
  // The F0AC atom's: the frame starts h - 1 samples before the centre, the
  // local mean covers the 2P - 1 samples around it, lags 1 to L - 1 are
  // searched (L the lag limit, at most h), the local peak is the frame's
  // largest value or the largest magnitude within one period of the centre,
  // a ceiling above half the rate is lowered to it, a full candidate list
  // only takes a peak in place of one ranked below 1, the path ends on
  // candidate 0 unless a candidate of the last frame scores above 0, and a
  // signal too short for one frame gives none.
  kAtom,
};

struct SPitchSettings {
  double m_dSampleRate = 0.0;
  double m_dTimeStep = 0.0;  // 0: periods / floor / 4
  double m_dFloor = 75.0;
  double m_dCeiling = 400.0;
  int m_nPeriods = 3;         // periods of the floor per analysis window
  int m_nMaxCandidates = 15;  // the unvoiced one included
  double m_dSilenceThreshold = 0.05;
  double m_dVoicingThreshold = 0.4;
  double m_dOctaveCost = 0.01;
  double m_dOctaveJumpCost = 0.4;
  double m_dVoicedUnvoicedCost = 0.2;
  EPitchFramePlan m_plan = EPitchFramePlan::kFunction;
  // The atom's plan: the most candidate cells (frames times candidates per
  // frame) a track may keep; 0 bounds them only by the frames a count holds.
  int64_t m_nMostCells = 0;
};

enum class EPitchFailure : uint8_t {
  kNone,
  kSettings,      // settings outside the method's range (the function's plan)
  kTooShort,      // the floor below periods / duration, or a step above the duration
  kShortWindow,   // a half window below 2 samples
  kSilent,        // every sample equals the mean
  kTooManyFrames,  // the atom's plan: a step that makes more frames than a count or the cells hold
  kStopped,        // the caller's stop test said yes before the analysis ended
};

// What one analysis gives beside the track.
struct SPitchTrack {
  std::vector<double> m_f0;         // one per frame, 0 when unvoiced
  std::vector<int64_t> m_centres;   // the centre sample of each frame
  int m_nWindow = 0;                // samples per window, even
  double m_dFirstCentre = 0.0;      // the first frame's centre time, seconds
  double m_dStep = 0.0;             // seconds between frames
  double m_dCeiling = 0.0;          // the ceiling used
  int m_nCandidates = 0;            // the most candidates any frame had
  EPitchFailure m_failure = EPitchFailure::kNone;
  double m_dFramesNeeded = 0.0;     // with kTooManyFrames: the frames the step makes
  int m_nCellsPerFrame = 0;         // with kTooManyFrames: the candidates each of them keeps
};

// The analysis by the settings' plan, with buffers and threads kept from
// one analysis to the next: once a signal has been analysed, another of
// the same length and settings (into the same track) allocates nothing.
// Frames are analysed on several threads.
class CPitchTracker {
 public:
  CPitchTracker();
  CPitchTracker(const CPitchTracker&) = delete;
  CPitchTracker& operator=(const CPitchTracker&) = delete;
  ~CPitchTracker();

  // False with the failure in track (the track then empty) when the
  // settings or the signal cannot be analysed, or when `stopped`, asked
  // once per block of work (about a millisecond) from any of the analysis's
  // threads, says yes.
  bool Track(const double* x, int n, const SPitchSettings& settings, SPitchTrack& track,
             const std::function<bool()>& stopped = {});

 private:
  struct SWork;
  std::unique_ptr<SWork> m_pWork;
};

// One analysis by a tracker of its own.
bool TrackPitch(const double* x, int n, const SPitchSettings& settings, SPitchTrack& track,
                const std::function<bool()>& stopped = {});

// The built-in function's form: one frequency per frame, 0 for unvoiced
// frames; frame i is centred at i * step + window / 2. False (f0 untouched)
// when the settings or the signal cannot be analysed: floor not below
// ceiling, ceiling above a quarter of the rate, a signal shorter than two
// windows, a step above half a window or below one sample, a half window
// shorter than 2 samples or one period of the floor, or a signal that is
// all zero once its mean is removed.
bool TrackPitchAc(const double* x, int n, const SPitchSettings& settings, std::vector<double>& f0);

// How the peaks of one frame's corrected autocorrelation become its
// candidates: a peak at lag k (first <= k < end) above half the voicing
// threshold, interpolated by a parabola, gives the frequency rate / lag and
// the strength of the vertex (its reciprocal when above 1). A full row
// replaces its weakest candidate, ranked by s - octave cost x log2(floor /
// f) (the first of equal ones), when the new one ranks higher and the
// weakest ranks below the limit.
struct SPeakCandidateRules {
  double m_dRate = 0.0;
  double m_dFloor = 0.0;
  double m_dVoicingThreshold = 0.0;
  double m_dOctaveCost = 0.0;
  int m_nFirstLag = 1;
  int m_nEndLag = 0;
  double m_dReplaceBelow = std::numeric_limits<double>::infinity();
};

// Adds the peaks of r (lags 0 .. end, r[end] read as a neighbour only) to
// a row of columns candidates of which count are used (column 0 the
// unvoiced one); returns the new count.
int AddPeakCandidates(std::span<const double> r, const SPeakCandidateRules& rules, int columns, double* frequency,
                      double* strength, int count);
