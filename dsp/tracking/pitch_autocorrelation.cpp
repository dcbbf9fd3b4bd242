#include "dsp/tracking/pitch_autocorrelation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>
#include <thread>

#include "dsp/kit/stop_check.h"
#include "dsp/kit/worker_crew.h"
#include "dsp/vec/fft.h"

namespace {

// The frame geometry and the window shared by all frames.
struct SPitchFrames {
  int m_nPeriodSamples = 0;  // P, one period of the floor
  int m_nHalf = 0;           // h; the window has N = 2h points
  int m_nMaxLag = 0;         // L
  int m_nFrames = 0;
  double m_dFramesNeeded = 0.0;  // the frames the step makes, before they are counted in m_nFrames
  int m_nCandidates = 0;
  double m_dStep = 0.0;
  double m_dCeiling = 0.0;
  int m_nFftOrder = 0;
  std::vector<double> m_window;             // Hann, N points
  std::vector<double> m_windowCorrelation;  // its autocorrelation over r(0), h lags
};

// Candidate tables: frequencies and strengths, one row of m_nCandidates per
// frame (column 0 the unvoiced candidate), and the count used per row.
struct SCandidates {
  std::vector<double> m_frequency, m_strength;
  std::vector<int> m_count;
};

// The autocorrelation of frame (N points) for the lags 0 .. L, by the
// transform of the zero-padded frame's power spectrum; the frame and its
// correlation are kept here for the thread that analyses with it.
class CFrameCorrelator {
 public:
  // Sizes for frames of length points, lags 0 .. maxLag and a transform of
  // 2^order points; the transform is set up again only for a new order.
  void Prepare(int order, int length, int maxLag) {
    if (m_fft.Size() != size_t{1} << order) {
      m_fft.Init(order);
      m_padded.resize(size_t{1} << order);
      m_spectrum.resize((size_t{1} << order) + 2);
    }
    m_frame.resize(static_cast<size_t>(length));
    m_r.resize(static_cast<size_t>(maxLag) + 1);
  }
  std::span<double> Frame() { return m_frame; }
  std::span<double> Correlation() { return m_r; }
  void Correlate() {
    const std::span<const double> frame = m_frame;
    const std::span<double> r = m_r;
    std::copy(frame.begin(), frame.end(), m_padded.begin());
    std::fill(m_padded.begin() + frame.size(), m_padded.end(), 0.0);
    m_fft.Forward(m_padded, m_spectrum);
    for (size_t k = 0; k < m_spectrum.size(); k += 2) {
      m_spectrum[k] = m_spectrum[k] * m_spectrum[k] + m_spectrum[k + 1] * m_spectrum[k + 1];
      m_spectrum[k + 1] = 0.0;
    }
    m_fft.Inverse(m_spectrum, m_padded);
    std::copy_n(m_padded.begin(), r.size(), r.begin());
  }

 private:
  vec::RealFft m_fft;
  std::vector<double> m_padded, m_spectrum, m_frame, m_r;
};

// The window shared by all frames and its autocorrelation over r(0), h lags;
// false when stopped.
bool MakeWindow(SPitchFrames& plan, CStopCheck& stop) {
  const int length = 2 * plan.m_nHalf;
  plan.m_window.resize(length);
  for (int k = 0; k < length; ++k) {
    plan.m_window[k] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * k / (length - 1));
  }
  plan.m_windowCorrelation.resize(plan.m_nHalf);
  const bool done = stop.ForEach(0, plan.m_nHalf, CStopCheck::UnitsPerBlock(length), [&](int64_t lag) {
    double sum = 0.0;
    for (int64_t j = 0; j + lag < length; ++j) sum += plan.m_window[j] * plan.m_window[j + lag];
    plan.m_windowCorrelation[lag] = sum;
  });
  if (!done) return false;
  const double energy = plan.m_windowCorrelation[0];
  for (double& v : plan.m_windowCorrelation) v /= energy;
  return true;
}

// The candidate columns, the transform's size and the window; false when stopped.
bool PlanFftAndCandidates(const SPitchSettings& s, SPitchFrames& plan, CStopCheck& stop) {
  // A frame has at most one peak in every other lag: more columns would stay empty.
  const double wanted = std::max<double>(s.m_nMaxCandidates, std::trunc(plan.m_dCeiling / s.m_dFloor));
  plan.m_nCandidates = static_cast<int>(std::min<double>(wanted, plan.m_nMaxLag / 2 + 2));
  while ((1 << plan.m_nFftOrder) < 2 * plan.m_nHalf + plan.m_nMaxLag + 1) ++plan.m_nFftOrder;
  return MakeWindow(plan, stop);
}

EPitchFailure PlanFunctionFrames(int n, const SPitchSettings& s, SPitchFrames& plan, CStopCheck& stop) {
  const double fs = s.m_dSampleRate;
  if (!(fs > 0.0) || !(s.m_dFloor > 0.0) || !(s.m_dFloor < s.m_dCeiling) || s.m_dCeiling > fs / 4.0)
    return EPitchFailure::kSettings;
  if (s.m_nPeriods < 1 || s.m_nMaxCandidates < 1) return EPitchFailure::kSettings;
  const double duration = n / fs;
  const double window = s.m_nPeriods / s.m_dFloor;
  const double step = s.m_dTimeStep > 0.0 ? s.m_dTimeStep : window / 4.0;
  if (window > duration / 2.0 || step > window / 2.0 || step * fs < 1.0) return EPitchFailure::kSettings;
  plan.m_nPeriodSamples = static_cast<int>(fs / s.m_dFloor);
  plan.m_nHalf = static_cast<int>(window * fs) / 2;
  if (plan.m_nHalf < 2 || plan.m_nHalf < plan.m_nPeriodSamples) return EPitchFailure::kSettings;
  plan.m_nMaxLag = std::min(2 * plan.m_nHalf / s.m_nPeriods, plan.m_nHalf);
  plan.m_nFrames = static_cast<int>((duration - window) / step);
  plan.m_dStep = step;
  plan.m_dCeiling = s.m_dCeiling;
  if (plan.m_nFrames < 1) return EPitchFailure::kSettings;
  return PlanFftAndCandidates(s, plan, stop) ? EPitchFailure::kNone : EPitchFailure::kStopped;
}

EPitchFailure PlanAtomFrames(int n, const SPitchSettings& s, SPitchFrames& plan, CStopCheck& stop) {
  const double fs = s.m_dSampleRate;
  if (!(fs >= 1.0) || !(s.m_dFloor > 0.0) || !(s.m_dTimeStep > 0.0) || s.m_nPeriods < 1 || s.m_nMaxCandidates < 1)
    return EPitchFailure::kSettings;
  const double duration = n / fs;
  if (s.m_dFloor < s.m_nPeriods / duration) return EPitchFailure::kTooShort;
  plan.m_nPeriodSamples = std::max(1, static_cast<int>(fs / s.m_dFloor));
  plan.m_dCeiling = fs / 2.0 < s.m_dCeiling ? std::trunc(fs / 2.0) : s.m_dCeiling;
  const double window = s.m_nPeriods / s.m_dFloor;
  plan.m_nHalf = static_cast<int>(fs * window) / 2;
  if (plan.m_nHalf < 2) return EPitchFailure::kShortWindow;
  plan.m_nMaxLag = std::min(2 * plan.m_nHalf / s.m_nPeriods, plan.m_nHalf);
  if (duration < s.m_dTimeStep) return EPitchFailure::kTooShort;
  plan.m_dStep = s.m_dTimeStep;
  if (!PlanFftAndCandidates(s, plan, stop)) return EPitchFailure::kStopped;
  // A step far below a sample's makes more frames than a count holds, or
  // than the cells a track may keep with their candidates.
  plan.m_dFramesNeeded = std::trunc((duration - window) / s.m_dTimeStep);
  if (!(plan.m_dFramesNeeded <= std::numeric_limits<int>::max()) ||
      (s.m_nMostCells > 0 && plan.m_dFramesNeeded * plan.m_nCandidates > static_cast<double>(s.m_nMostCells)))
    return EPitchFailure::kTooManyFrames;
  plan.m_nFrames = static_cast<int>(plan.m_dFramesNeeded);
  return EPitchFailure::kNone;
}

// The local strength of every candidate of frame i: the unvoiced one from
// the frame's intensity, a voiced one lowered by the octave cost.
void ComputeLocalStrengths(const SPitchSettings& s, const SPitchFrames& plan, double intensity, int i,
                           SCandidates& c) {
  const double voicing = s.m_dVoicingThreshold, silence = s.m_dSilenceThreshold;
  const double unvoiced =
      silence > 0.0 ? voicing + std::max(0.0, 2.0 - intensity / (silence / (1.0 + voicing))) : voicing;
  const size_t row = static_cast<size_t>(i) * plan.m_nCandidates;
  for (int j = 0; j < c.m_count[i]; ++j) {
    const double f = c.m_frequency[row + j];
    double& strength = c.m_strength[row + j];
    strength = f == 0.0 || f > plan.m_dCeiling ? unvoiced : strength - s.m_dOctaveCost * std::log2(plan.m_dCeiling / f);
  }
}

// Candidates and their local strengths for the frames first .. last - 1;
// their centre samples too when centres is given. The signal is read less
// its global mean; beyond its ends it reads 0. Ends early when stopped.
void FindCandidates(std::span<const double> x, double globalMean, double peak, const SPitchSettings& s,
                    const SPitchFrames& plan, int first, int last, CFrameCorrelator& correlator, SCandidates& out,
                    int64_t* centres, CStopCheck& stop) {
  const bool atom = s.m_plan == EPitchFramePlan::kAtom;
  const double fs = s.m_dSampleRate;
  const int h = plan.m_nHalf, length = 2 * h, p = plan.m_nPeriodSamples, columns = plan.m_nCandidates;
  // The frame's first sample and local mean relative to its centre; the
  // stretch whose magnitudes give the local peak.
  const long start = atom ? 1 - h : -h;
  const long meanFirst = atom ? 1 - p : -p, meanLast = p - 1;
  const int halfPeriod = p / 2 + 1;
  const int peakFirst = atom ? std::max(0, h - halfPeriod) : h - p / 2 - 1;
  const int peakLast = atom ? std::min(length, h + halfPeriod) : h - p / 2 - 1 + p;
  const SPeakCandidateRules rules{.m_dRate = fs,
                                  .m_dFloor = s.m_dFloor,
                                  .m_dVoicingThreshold = s.m_dVoicingThreshold,
                                  .m_dOctaveCost = s.m_dOctaveCost,
                                  .m_nFirstLag = atom ? 1 : 2,
                                  .m_nEndLag = atom ? plan.m_nMaxLag : plan.m_nMaxLag - 1,
                                  .m_dReplaceBelow = atom ? 1.0 : std::numeric_limits<double>::infinity()};
  const std::span<double> frame = correlator.Frame(), r = correlator.Correlation();
  const int n = static_cast<int>(x.size());
  // A frame costs about a transform of its size.
  const int64_t framesPerQuestion = CStopCheck::UnitsPerBlock(int64_t{8} << plan.m_nFftOrder);
  stop.ForEach(first, last, framesPerQuestion, [&](int64_t index) {
    const int i = static_cast<int>(index);
    const long centre = static_cast<long>((i * plan.m_dStep + length / (2.0 * fs)) * fs + 0.5);
    if (centres) centres[i] = centre;
    double mean = 0.0;
    for (long j = centre + meanFirst; j <= centre + meanLast; ++j) mean += j >= 0 && j < n ? x[j] - globalMean : 0.0;
    mean /= static_cast<double>(meanLast - meanFirst + 1);
    for (int j = 0; j < length; ++j) {
      const long at = centre + start + j;
      frame[j] = ((at >= 0 && at < n ? x[at] - globalMean : 0.0) - mean) * plan.m_window[j];
    }
    double local = atom ? *std::max_element(frame.begin(), frame.end()) : 0.0;
    for (int j = peakFirst; j < peakLast; ++j) local = std::max(local, std::fabs(frame[j]));
    const double intensity = std::min(1.0, local / peak);

    double* frequency = &out.m_frequency[static_cast<size_t>(i) * columns];
    double* strength = &out.m_strength[static_cast<size_t>(i) * columns];
    int count = 1;
    if (local > 0.0) {
      correlator.Correlate();
      const double energy = r[0];
      for (int k = 0; k <= plan.m_nMaxLag; ++k) r[k] = r[k] / energy / (k < h ? plan.m_windowCorrelation[k] : 1.0);
      count = AddPeakCandidates(r, rules, columns, frequency, strength, count);
    }
    out.m_count[i] = count;
    ComputeLocalStrengths(s, plan, intensity, i, out);
  });
}

// The forward pass: each candidate of frame t > 0 adds the best score over
// the candidates of frame t - 1 less the transition cost, and notes it.
// pitch: room for log2 f of every candidate, or NaN when unvoiced. False
// when stopped.
bool ForwardPath(const SPitchSettings& s, const SPitchFrames& plan, SCandidates& c, std::vector<double>& pitch,
                 std::vector<int>& back, CStopCheck& stop) {
  const int m = plan.m_nFrames, columns = plan.m_nCandidates;
  if (!stop.Assign(pitch, static_cast<size_t>(m) * columns, 0.0)) return false;
  const int64_t cells = static_cast<int64_t>(pitch.size());
  const bool logged = stop.ForEach(0, cells, CStopCheck::UnitsPerBlock(16), [&](int64_t k) {
    const double f = c.m_frequency[k];
    pitch[k] = f > 0.0 && f <= plan.m_dCeiling ? std::log2(f) : std::nan("");
  });
  if (!logged) return false;
  return stop.ForEach(1, m, CStopCheck::UnitsPerBlock(static_cast<int64_t>(columns) * columns), [&](int64_t t) {
    const size_t row = static_cast<size_t>(t) * columns, previous = row - columns;
    for (int j = 0; j < c.m_count[t]; ++j) {
      const bool voiced = !std::isnan(pitch[row + j]);
      double best = -HUGE_VAL;
      int from = 0;
      for (int k = 0; k < c.m_count[t - 1]; ++k) {
        const bool wasVoiced = !std::isnan(pitch[previous + k]);
        double cost = 0.0;
        if (voiced && wasVoiced) {
          cost = s.m_dOctaveJumpCost * std::fabs(pitch[previous + k] - pitch[row + j]);
        } else if (voiced != wasVoiced) {
          cost = s.m_dVoicedUnvoicedCost;
        }
        const double score = c.m_strength[previous + k] - cost;
        if (score > best) {
          best = score;
          from = k;
        }
      }
      c.m_strength[row + j] += best;
      back[row + j] = from;
    }
  });
}

// The best path through the candidates; the frequency of each frame's pick.
// pitch and back: room the forward pass keeps its scores and choices in.
// False, f0 empty, when stopped.
bool ChoosePath(const SPitchSettings& s, const SPitchFrames& plan, SCandidates& c, std::vector<double>& pitch,
                std::vector<int>& back, std::vector<double>& f0, CStopCheck& stop) {
  const int m = plan.m_nFrames, columns = plan.m_nCandidates;
  f0.clear();
  if (m < 1) return true;
  if (!stop.Assign(back, static_cast<size_t>(m) * columns, 0) || !ForwardPath(s, plan, c, pitch, back, stop))
    return false;
  f0.assign(m, 0.0);
  // The path ends on the last frame's best score, the unvoiced candidate
  // 0's among them: a candidate above the ceiling, whose frequency is no
  // pitch, scores as candidate 0 does and so never wins.
  const size_t lastRow = static_cast<size_t>(m - 1) * columns;
  int pick = 0;
  double best = s.m_plan == EPitchFramePlan::kAtom ? 0.0 : -HUGE_VAL;
  for (int j = 0; j < c.m_count[m - 1]; ++j) {
    if (c.m_strength[lastRow + j] > best) {
      pick = j;
      best = c.m_strength[lastRow + j];
    }
  }
  for (int t = m - 1; t >= 0; --t) {
    f0[t] = c.m_frequency[static_cast<size_t>(t) * columns + pick];
    pick = back[static_cast<size_t>(t) * columns + pick];
  }
  return true;
}

// Empties the track, keeping the room of its vectors.
void ClearTrack(SPitchTrack& track) {
  track.m_f0.clear();
  track.m_centres.clear();
  track.m_nWindow = 0;
  track.m_dFirstCentre = track.m_dStep = track.m_dCeiling = 0.0;
  track.m_nCandidates = 0;
  track.m_failure = EPitchFailure::kNone;
  track.m_dFramesNeeded = 0.0;
  track.m_nCellsPerFrame = 0;
}

// Empties the track of an analysis stopped before its end; false.
bool GiveUp(SPitchTrack& track) {
  ClearTrack(track);
  track.m_failure = EPitchFailure::kStopped;
  return false;
}

}  // namespace

int AddPeakCandidates(std::span<const double> r, const SPeakCandidateRules& rules, int columns, double* frequency,
                      double* strength, int count) {
  auto rank = [&](double f, double st) { return st - rules.m_dOctaveCost * std::log2(rules.m_dFloor / f); };
  for (int k = rules.m_nFirstLag; k < rules.m_nEndLag; ++k) {
    if (!(r[k] > rules.m_dVoicingThreshold / 2.0 && r[k] > r[k - 1] && r[k] >= r[k + 1])) continue;
    const double d = (r[k + 1] - r[k - 1]) / 2.0, e = 1.0 / (2.0 * r[k] - r[k - 1] - r[k + 1]);
    const double f = rules.m_dRate / (k + d * e);
    double st = r[k] + d * d * e / 2.0;
    if (st > 1.0) st = 1.0 / st;
    if (count < columns) {
      frequency[count] = f;
      strength[count++] = st;
      continue;
    }
    int weakest = 0;
    double weakestRank = rules.m_dReplaceBelow;
    for (int j = 1; j < count; ++j) {
      const double rj = rank(frequency[j], strength[j]);
      if (rj < weakestRank) {
        weakest = j;
        weakestRank = rj;
      }
    }
    if (weakest > 0 && rank(f, st) > weakestRank) {
      frequency[weakest] = f;
      strength[weakest] = st;
    }
  }
  return count;
}

struct CPitchTracker::SWork {
  SPitchFrames m_plan;
  SCandidates m_candidates;
  std::vector<double> m_pitch;
  std::vector<int> m_back;
  std::vector<std::unique_ptr<CFrameCorrelator>> m_correlators;  // one per part of the frames
  CWorkerCrew m_crew;
};

CPitchTracker::CPitchTracker() : m_pWork(std::make_unique<SWork>()) {}
CPitchTracker::~CPitchTracker() = default;

bool CPitchTracker::Track(const double* x, int n, const SPitchSettings& settings, SPitchTrack& track,
                          const std::function<bool()>& stopped) {
  ClearTrack(track);
  CStopCheck stop(stopped);
  SWork& work = *m_pWork;
  SPitchFrames& plan = work.m_plan;
  plan.m_nFftOrder = 0;  // the planning counts it up from here; the rest it sets
  track.m_failure = n < 2 ? (settings.m_plan == EPitchFramePlan::kAtom ? EPitchFailure::kTooShort
                                                                        : EPitchFailure::kSettings)
                  : settings.m_plan == EPitchFramePlan::kAtom ? PlanAtomFrames(n, settings, plan, stop)
                                                              : PlanFunctionFrames(n, settings, plan, stop);
  if (track.m_failure == EPitchFailure::kTooManyFrames) {
    track.m_dFramesNeeded = plan.m_dFramesNeeded;
    track.m_nCellsPerFrame = plan.m_nCandidates;
  }
  if (track.m_failure != EPitchFailure::kNone) return false;
  // The global mean goes before the frames': a frame that reaches past an
  // end of the signal reads zeros there, not the signal's offset.
  double mean = 0.0;
  for (int i = 0; i < n; ++i) mean += x[i];
  mean /= n;
  double peak = 0.0;
  for (int i = 0; i < n; ++i) peak = std::max(peak, std::fabs(x[i] - mean));
  if (!(peak > 0.0)) {
    track.m_failure = EPitchFailure::kSilent;
    return false;
  }
  const std::span<const double> signal(x, n);

  const int m = plan.m_nFrames, columns = plan.m_nCandidates;
  SCandidates& candidates = work.m_candidates;
  const size_t cells = static_cast<size_t>(m) * columns;
  if (!stop.Assign(candidates.m_frequency, cells, 0.0) || !stop.Assign(candidates.m_strength, cells, 0.0))
    return GiveUp(track);
  candidates.m_count.assign(m, 1);
  int64_t* centres = nullptr;
  if (settings.m_plan == EPitchFramePlan::kAtom) {
    track.m_centres.assign(m, 0);
    centres = track.m_centres.data();
  }
  const int wanted = static_cast<int>(
      std::clamp<unsigned>(std::thread::hardware_concurrency(), 1u, static_cast<unsigned>(std::max(1, m / 256))));
  const int parts = std::min(wanted, work.m_crew.Reserve(wanted));
  while (static_cast<int>(work.m_correlators.size()) < parts)
    work.m_correlators.push_back(std::make_unique<CFrameCorrelator>());
  for (int k = 0; k < parts; ++k) work.m_correlators[k]->Prepare(plan.m_nFftOrder, 2 * plan.m_nHalf, plan.m_nMaxLag);
  auto part = [&](int k) {
    const int first = static_cast<int>(static_cast<int64_t>(m) * k / parts);
    const int last = static_cast<int>(static_cast<int64_t>(m) * (k + 1) / parts);
    FindCandidates(signal, mean, peak, settings, plan, first, last, *work.m_correlators[k], candidates, centres, stop);
  };
  work.m_crew.Run(parts, part);
  if (stop() || !ChoosePath(settings, plan, candidates, work.m_pitch, work.m_back, track.m_f0, stop))
    return GiveUp(track);
  track.m_nWindow = 2 * plan.m_nHalf;
  track.m_dFirstCentre = plan.m_nHalf / settings.m_dSampleRate;
  track.m_dStep = plan.m_dStep;
  track.m_dCeiling = plan.m_dCeiling;
  track.m_nCandidates = m > 0 ? *std::max_element(candidates.m_count.begin(), candidates.m_count.end()) : 0;
  return true;
}

bool TrackPitch(const double* x, int n, const SPitchSettings& settings, SPitchTrack& track,
                const std::function<bool()>& stopped) {
  CPitchTracker tracker;
  return tracker.Track(x, n, settings, track, stopped);
}
bool TrackPitchAc(const double* x, int n, const SPitchSettings& settings, std::vector<double>& f0) {
  SPitchTrack track;
  SPitchSettings s = settings;
  s.m_plan = EPitchFramePlan::kFunction;
  if (!TrackPitch(x, n, s, track)) return false;
  f0 = std::move(track.m_f0);
  return true;
}
