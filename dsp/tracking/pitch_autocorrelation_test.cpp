#include "dsp/tracking/pitch_autocorrelation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace pitch_autocorrelation_test {

constexpr double kRate = 16000;

// A tone of f0 Hz with the given harmonic amplitudes, from first to last
// (in seconds) of a signal of duration seconds; silence elsewhere.
std::vector<double> Tone(double f0, std::vector<double> harmonics, double duration, double first = 0,
                         double last = 1e9) {
  std::vector<double> x(static_cast<size_t>(duration * kRate));
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = i / kRate;
    if (t < first || t >= last) continue;
    for (size_t h = 0; h < harmonics.size(); ++h)
      x[i] += harmonics[h] * std::sin(2 * std::numbers::pi * f0 * (h + 1) * t);
  }
  return x;
}

TEST(PitchAutocorrelationTest, SineGivesItsFrequencyInEveryFrame) {
  const std::vector<double> x = Tone(200, {1.0}, 1.0);
  std::vector<double> f0;
  SPitchSettings s;
  s.m_dSampleRate = kRate;
  ASSERT_TRUE(TrackPitchAc(x.data(), static_cast<int>(x.size()), s, f0));
  // Step 3 / 75 / 4 = 10 ms; (1 - 0.04) / 0.01 frames.
  ASSERT_EQ(f0.size(), 96u);
  for (size_t i = 0; i < f0.size(); ++i) EXPECT_NEAR(f0[i], 200.0, 2.0) << i;
}

// Each frame's window (40 ms) lies wholly in the tone or in the silence.
TEST(PitchAutocorrelationTest, SilenceBetweenVoicedPartsIsUnvoiced) {
  const double f = 137.0;
  std::vector<double> x = Tone(f, {1.0, 0.6, 0.3}, 0.9, 0.0, 0.3);
  const std::vector<double> late = Tone(f, {1.0, 0.6, 0.3}, 0.9, 0.6);
  for (size_t i = 0; i < x.size(); ++i) x[i] += late[i];
  SPitchSettings s;
  s.m_dSampleRate = kRate;
  std::vector<double> f0;
  ASSERT_TRUE(TrackPitchAc(x.data(), static_cast<int>(x.size()), s, f0));
  for (size_t i = 0; i < f0.size(); ++i) {
    const double centre = i * 0.01 + 0.02;
    if (centre < 0.27 || centre > 0.63) {
      EXPECT_NEAR(f0[i], f, 0.01 * f) << i;
    } else if (centre > 0.33 && centre < 0.57) {
      EXPECT_EQ(f0[i], 0.0) << i;
    }
  }
}

TEST(PitchAutocorrelationTest, AtomPlanLowersTheCeilingAndNamesItsFailures) {
  const std::vector<double> x = Tone(200, {1.0}, 0.5);
  const int n = static_cast<int>(x.size());
  SPitchSettings s{.m_dSampleRate = kRate, .m_dTimeStep = 0.01, .m_dCeiling = 20000, .m_plan = EPitchFramePlan::kAtom};
  SPitchTrack track;
  ASSERT_TRUE(TrackPitch(x.data(), n, s, track));
  EXPECT_EQ(track.m_dCeiling, 8000.0);
  EXPECT_EQ(track.m_nWindow, 640);
  ASSERT_EQ(track.m_f0.size(), 46u);  // (0.5 - 0.04) / 0.01
  for (size_t i = 0; i < track.m_f0.size(); ++i) {
    EXPECT_EQ(track.m_centres[i], 320 + 160 * static_cast<int64_t>(i)) << i;
    EXPECT_NEAR(track.m_f0[i], 200.0, 1.0) << i;
  }
  const std::vector<double> flat(8000, 0.25);
  EXPECT_FALSE(TrackPitch(flat.data(), 8000, s, track));
  EXPECT_EQ(track.m_failure, EPitchFailure::kSilent);
  EXPECT_FALSE(TrackPitch(x.data(), 320, s, track));  // 20 ms, shorter than a window
  EXPECT_EQ(track.m_failure, EPitchFailure::kTooShort);
  s.m_dFloor = 1000;
  s.m_nPeriods = 1;  // a window of 16 samples is fine; of 2 is not
  EXPECT_TRUE(TrackPitch(x.data(), n, s, track));
  s.m_dFloor = 8000;
  EXPECT_FALSE(TrackPitch(x.data(), n, s, track));
  EXPECT_EQ(track.m_failure, EPitchFailure::kShortWindow);
}

TEST(PitchAutocorrelationTest, AnOffsetChangesNoFrameNotEvenAtTheEnds) {
  // A window of one period: the local means of the first and last frames
  // reach past the signal's ends, where it reads 0 and not its offset.
  const std::vector<double> x = Tone(200, {1.0, 0.4}, 0.3);
  const int n = static_cast<int>(x.size());
  const SPitchSettings s{.m_dSampleRate = kRate, .m_dTimeStep = 0.005, .m_dFloor = 75, .m_dCeiling = 600,
                         .m_nPeriods = 1, .m_plan = EPitchFramePlan::kAtom};
  SPitchTrack plain, offset;
  ASSERT_TRUE(TrackPitch(x.data(), n, s, plain));
  for (const double dc : {3.0, -0.5}) {
    std::vector<double> shifted(x);
    for (double& v : shifted) v += dc;
    ASSERT_TRUE(TrackPitch(shifted.data(), n, s, offset));
    ASSERT_EQ(offset.m_f0.size(), plain.m_f0.size());
    for (size_t i = 0; i < plain.m_f0.size(); ++i) EXPECT_NEAR(offset.m_f0[i], plain.m_f0[i], 1e-6) << dc << " " << i;
  }
}

TEST(PitchAutocorrelationTest, TrackerUsedAgainGivesWhatANewOneGives) {
  // A long voice on several threads, then a shorter one by the other plan
  // with other sizes, a failure, and the first again: nothing of an
  // earlier analysis shows in a later one.
  const std::vector<double> longer = Tone(150, {1.0, 0.5, 0.25}, 6.0, 0.0, 4.0);
  const std::vector<double> shorter = Tone(230, {1.0, 0.7}, 0.7);
  const SPitchSettings atom{.m_dSampleRate = kRate, .m_dTimeStep = 0.005, .m_dCeiling = 600,
                            .m_plan = EPitchFramePlan::kAtom};
  const SPitchSettings function{.m_dSampleRate = kRate, .m_dFloor = 200, .m_dCeiling = 500};
  struct SRun {
    const std::vector<double>* x;
    const SPitchSettings* s;
    int n;
  };
  const SRun runs[] = {{&longer, &atom, static_cast<int>(longer.size())},
                       {&shorter, &function, static_cast<int>(shorter.size())},
                       {&shorter, &atom, 100},
                       {&longer, &atom, static_cast<int>(longer.size())}};
  CPitchTracker tracker;
  SPitchTrack again;
  for (const SRun& run : runs) {
    SPitchTrack fresh;
    const bool ok = TrackPitch(run.x->data(), run.n, *run.s, fresh);
    EXPECT_EQ(tracker.Track(run.x->data(), run.n, *run.s, again), ok);
    EXPECT_EQ(again.m_failure, fresh.m_failure);
    EXPECT_EQ(again.m_f0, fresh.m_f0);
    EXPECT_EQ(again.m_centres, fresh.m_centres);
    EXPECT_EQ(again.m_nWindow, fresh.m_nWindow);
    EXPECT_EQ(again.m_nCandidates, fresh.m_nCandidates);
  }
  EXPECT_GT(again.m_f0.size(), 1000u);
}

TEST(PitchAutocorrelationTest, RefusesWhatCannotBeAnalysed) {
  const std::vector<double> x = Tone(200, {1.0}, 0.5);
  const int n = static_cast<int>(x.size());
  std::vector<double> f0{7.0};
  auto refuses = [&](SPitchSettings s, int count = -1) {
    s.m_dSampleRate = s.m_dSampleRate ? s.m_dSampleRate : kRate;
    return !TrackPitchAc(x.data(), count < 0 ? n : count, s, f0) && f0.size() == 1;
  };
  EXPECT_TRUE(refuses({.m_dCeiling = 5000}));
  EXPECT_TRUE(refuses({.m_dFloor = 400, .m_dCeiling = 400}));
  EXPECT_TRUE(refuses({}, 1279));  // shorter than two windows of 40 ms
  EXPECT_TRUE(refuses({.m_dTimeStep = 0.03}));
  EXPECT_TRUE(refuses({.m_dTimeStep = 1e-5}));
  EXPECT_TRUE(refuses({.m_dSampleRate = -1}));
  const std::vector<double> flat(8000, 0.25);
  EXPECT_FALSE(TrackPitchAc(flat.data(), 8000, {.m_dSampleRate = kRate}, f0));
}

// One frame's candidate rules on a made autocorrelation: 0.1 at every lag
// but 0 (1.0) and the peaks, each given by its value and its neighbours'.
// A candidate's frequency and strength are those of the parabola's vertex
// through the three, f = rate / (k + d e) and s = r(k) + d^2 e / 2 with
// d = (r(k+1) - r(k-1)) / 2 and e = 1 / (2 r(k) - r(k-1) - r(k+1)).
TEST(PitchAutocorrelationTest, PeakCandidateRules) {
  struct SPeak {
    int lag;
    double before, top, after;
  };
  struct SCase {
    const char* name;
    std::vector<SPeak> peaks;  // by rising lag
    double octaveCost;
    double replaceBelow;
    int columns;
    std::vector<size_t> want;  // the peak in column 1, 2, ...
  };
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const SCase cases[] = {
      // 1.2 + 0.05^2 x 2 / 2 = 1.2025 is stored as 1 / 1.2025; a top at
      // exactly half the voicing threshold is no peak.
      {"vertex above 1", {{10, 0.9, 1.2, 1.0}, {20, 0.1, 0.2, 0.15}}, 0, kInf, 4, {0}},
      {"a stronger peak takes the weakest place of a full row",
       {{10, 0.4, 0.6, 0.5}, {20, 0.6, 0.8, 0.7}, {30, 0.5, 0.7, 0.6}}, 0, kInf, 3, {2, 1}},
      {"a weaker one does not", {{10, 0.4, 0.6, 0.5}, {20, 0.6, 0.8, 0.7}, {30, 0.3, 0.5, 0.4}}, 0, kInf, 3, {0, 1}},
      {"of two equally weak the first goes", {{10, 0.4, 0.6, 0.5}, {20, 0.4, 0.6, 0.5}, {30, 0.5, 0.7, 0.6}}, 0,
       kInf, 3, {2, 1}},
      // Without the octave cost the peak at lag 10 is the weakest; with 0.1
      // per octave its higher frequency ranks it above the one at lag 40.
      {"ranked by strength", {{10, 0.4, 0.6, 0.5}, {40, 0.45, 0.65, 0.55}, {50, 0.5, 0.7, 0.6}}, 0, kInf, 3, {2, 1}},
      {"ranked with the octave cost", {{10, 0.4, 0.6, 0.5}, {40, 0.45, 0.65, 0.55}, {50, 0.5, 0.7, 0.6}}, 0.1, kInf, 3,
       {0, 2}},
      // With 0.2 per octave every rank is above 1: the atom's rule keeps the row.
      {"any rank may be replaced", {{4, 0.4, 0.6, 0.5}, {7, 0.4, 0.6, 0.5}, {10, 0.7, 0.9, 0.8}}, 0.2, kInf, 3, {0, 2}},
      {"only a rank below 1", {{4, 0.4, 0.6, 0.5}, {7, 0.4, 0.6, 0.5}, {10, 0.7, 0.9, 0.8}}, 0.2, 1.0, 3, {0, 1}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> r(61, 0.1);
    r[0] = 1.0;
    for (const SPeak& p : c.peaks) {
      r[static_cast<size_t>(p.lag) - 1] = p.before;
      r[static_cast<size_t>(p.lag)] = p.top;
      r[static_cast<size_t>(p.lag) + 1] = p.after;
    }
    const SPeakCandidateRules rules{.m_dRate = kRate,
                                    .m_dFloor = 75,
                                    .m_dVoicingThreshold = 0.4,
                                    .m_dOctaveCost = c.octaveCost,
                                    .m_nFirstLag = 2,
                                    .m_nEndLag = 60,
                                    .m_dReplaceBelow = c.replaceBelow};
    std::vector<double> frequency(static_cast<size_t>(c.columns)), strength(static_cast<size_t>(c.columns));
    const int count = AddPeakCandidates(r, rules, c.columns, frequency.data(), strength.data(), 1);
    ASSERT_EQ(count, static_cast<int>(c.want.size()) + 1);
    for (size_t j = 0; j < c.want.size(); ++j) {
      const SPeak& p = c.peaks[c.want[j]];
      const double d = (p.after - p.before) / 2, e = 1 / (2 * p.top - p.before - p.after);
      const double vertex = p.top + d * d * e / 2;
      EXPECT_NEAR(frequency[j + 1], kRate / (p.lag + d * e), 1e-9) << j;
      EXPECT_NEAR(strength[j + 1], vertex > 1 ? 1 / vertex : vertex, 1e-12) << j;
    }
  }
}

// A long analysis on several threads asks its stop test once per block of
// frames, and gives up with no track when it says yes, at the first
// question or only at the last; a tracker stopped once analyses as before.
TEST(PitchAutocorrelationTest, ALongAnalysisGivesUpWhenStopped) {
  const std::vector<double> x = Tone(150, {1.0, 0.5}, 6.0);
  const int n = static_cast<int>(x.size());
  for (const EPitchFramePlan plan : {EPitchFramePlan::kFunction, EPitchFramePlan::kAtom}) {
    SCOPED_TRACE(static_cast<int>(plan));
    const SPitchSettings s{.m_dSampleRate = kRate, .m_dTimeStep = 0.0005, .m_dCeiling = 500, .m_plan = plan};
    std::atomic<int> questions{0};
    CPitchTracker tracker;
    SPitchTrack plain, asking;
    ASSERT_TRUE(TrackPitch(x.data(), n, s, plain));
    ASSERT_TRUE(tracker.Track(x.data(), n, s, asking, [&questions] { return ++questions < 0; }));
    EXPECT_EQ(asking.m_f0, plain.m_f0);
    const int all = questions;
    EXPECT_GT(all, 20);  // 11920 frames
    for (int from : {1, all / 2, all}) {
      std::atomic<int> asked{0};
      SPitchTrack stopped;
      EXPECT_FALSE(tracker.Track(x.data(), n, s, stopped, [&] { return ++asked >= from; })) << from;
      EXPECT_EQ(stopped.m_failure, EPitchFailure::kStopped);
      EXPECT_TRUE(stopped.m_f0.empty());
      EXPECT_TRUE(stopped.m_centres.empty());
    }
    ASSERT_TRUE(tracker.Track(x.data(), n, s, asking));
    EXPECT_EQ(asking.m_f0, plain.m_f0);
  }
}

}  // namespace
