#include "dsp/tracking/formant_tracker.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

const std::vector<SFormantRange> kThree = {{200, 1000, 60, 30}, {800, 2200, 80, 30}, {2000, 3500, 100, 30}};

SFormantCandidates Candidates(const std::vector<std::vector<double>>& rows) {
  SFormantCandidates c;
  c.m_nFrames = static_cast<int>(rows.size());
  for (const auto& row : rows) c.m_nPerFrame = std::max(c.m_nPerFrame, static_cast<int>(row.size()));
  c.m_frequency.assign(static_cast<size_t>(c.m_nFrames) * c.m_nPerFrame, 0.0);
  for (int t = 0; t < c.m_nFrames; ++t) {
    for (size_t j = 0; j < rows[t].size(); ++j) c.m_frequency[t * c.m_nPerFrame + j] = rows[t][j];
  }
  return c;
}

double At(const std::vector<double>& out, int t, int f, int formants = 3) { return out[t * formants + f]; }

// Three resonances gliding apart and together, with a spurious candidate
// between F1 and F2 every fourth frame and one above F3.
TEST(FormantTrackerTest, FollowsThreeResonances) {
  std::vector<std::vector<double>> rows;
  std::vector<std::array<double, 3>> truth;
  for (int t = 0; t < 60; ++t) {
    const double f1 = 500 + 200 * std::sin(t / 10.0), f2 = 1500 - 300 * std::sin(t / 15.0), f3 = 2500 + 5 * t;
    truth.push_back({f1, f2, f3});
    std::vector<double> row = {f1};
    if (t % 4 == 0) row.push_back(f1 + 350);
    row.insert(row.end(), {f2, f3, 3900});
    rows.push_back(row);
  }
  const std::vector<double> out = TrackFormants(Candidates(rows), {}, kThree, 2);
  for (int t = 0; t < 60; ++t) {
    for (int f = 0; f < 3; ++f) EXPECT_EQ(At(out, t, f), truth[t][f]) << t << " " << f;
  }
}

TEST(FormantTrackerTest, SharedCandidatesJumpsAndGaps) {
  // A candidate at 900 lies in the ranges of F1 and F2; F1 continues at
  // 900 from 880, F2 keeps its own 1500.
  std::vector<std::vector<double>> rows;
  for (int t = 0; t < 10; ++t) rows.push_back({860.0 + 5 * t, 1500.0, 2500.0});
  const std::vector<double> out = TrackFormants(Candidates(rows), {}, kThree, 2);
  for (int t = 0; t < 10; ++t) {
    EXPECT_EQ(At(out, t, 0), 860.0 + 5 * t);
    EXPECT_EQ(At(out, t, 1), 1500.0);
  }

  // F3 jumps by 400 after frame 4 (far beyond its tolerance of 100): the
  // track breaks there and starts again from a new anchor; a frame without
  // an F2 candidate is bridged and stays 0.
  rows.clear();
  for (int t = 0; t < 10; ++t) {
    std::vector<double> row = {500};
    if (t != 6) row.push_back(1500 + 10 * t);
    row.push_back(t < 5 ? 2400 : 2800);
    rows.push_back(row);
  }
  const std::vector<double> broken = TrackFormants(Candidates(rows), {}, kThree, 2);
  for (int t = 0; t < 10; ++t) {
    EXPECT_EQ(At(broken, t, 2), t < 5 ? 2400 : 2800) << t;
    EXPECT_EQ(At(broken, t, 1), t == 6 ? 0.0 : 1500 + 10 * t) << t;
  }
}

TEST(FormantTrackerTest, SegmentsByVoicing) {
  std::vector<std::vector<double>> rows(12, std::vector<double>{500, 1500, 2500});
  const SFormantCandidates c = Candidates(rows);
  // A short voiced run at the start is dropped; a short one between two
  // unvoiced runs is absorbed and tracked with them.
  const std::vector<bool> voiced = {true, false, false, false, false, true, false, false, false, false, false, false};
  const std::vector<double> out = TrackFormants(c, voiced, kThree, 3);
  EXPECT_EQ(At(out, 0, 0), 0.0);
  for (int t = 1; t < 12; ++t) EXPECT_EQ(At(out, t, 0), 500.0) << t;
}

}  // namespace
