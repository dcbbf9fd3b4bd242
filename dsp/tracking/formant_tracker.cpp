/*
 * Grows each formant's track greedily from its best pair of frames instead of searching all paths
 * at once. The frames are first cut into segments, and a tracker per segment tabulates which
 * candidates each formant may use, claims them and writes its own rows of the output. The slot
 * states and m_assigned are shared by all steps: taking a candidate changes what the neighbouring
 * formants may use and what they would pay, so the order of the formants affects the result.
 * Frames inside a tracker count from the segment's start; m_nFirst is added only to read
 * candidates or write output.
 */
#include "dsp/tracking/formant_tracker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace {

// With ranges 200 to 1000 and 800 to 2200, a candidate at 900 is kSharedAbove in the lower
// formant's cell and kSharedBelow in the upper one's. Both kRemoved and kTaken make a slot
// unavailable.
enum ESlotState { kRemoved, kOwn, kSharedBelow, kSharedAbove, kTaken };

struct SSegment {
  bool m_bVoiced = true;
  int m_nFirst = 0, m_nCount = 0;
};

// Frames are relative to the segment and slots index into a cell, not into the candidate list. On
// a backward walk m_nSecond is the earlier frame.
struct SAnchor {
  int m_nFirst = 0, m_nFirstSlot = 0, m_nSecond = 0, m_nSecondSlot = 0;
  double m_dCost = 0.0;
};

// One segment's slots: per frame and formant the candidates in its range,
// their states, and the candidate each formant takes.
class CSegmentTracker {
 public:
  CSegmentTracker(const SFormantCandidates& c, const std::vector<SFormantRange>& formants, const SSegment& segment)
      : m_c(c),
        m_formants(formants),
        m_nFirst(segment.m_nFirst),
        m_nFrames(segment.m_nCount),
        m_nFormants(static_cast<int>(formants.size())) {
    FillSlots();
  }

  void Track(std::vector<double>& out) {
    std::vector<bool> tracked(m_nFormants, false);
    for (int done = 0; done < m_nFormants; ++done) {
      int best = -1;
      double bestCost = 0.0;
      for (int f = 0; f < m_nFormants; ++f) {
        if (tracked[f]) continue;
        // Anchors are searched again in every round because each finished track changes the
        // neighbour costs. With tolerances 60 and 80, a shared candidate moving 5 per frame costs
        // the lower formant 0.083 and the upper 0.0625, so the lower one finds no anchor there
        // until the upper one has settled on another candidate.
        const std::optional<SAnchor> anchor = FindAnchor(f, 0, m_nFrames - 1);
        if (anchor && (best < 0 || anchor->m_dCost < bestCost)) {
          best = f;
          bestCost = anchor->m_dCost;
        }
      }
      // The formants left have no fitting pair and keep 0 throughout; a segment of one frame ends
      // here at once.
      if (best < 0) break;
      ExtendTrack(best, 0, m_nFrames - 1);
      tracked[best] = true;
    }
    for (int t = 0; t < m_nFrames; ++t) {
      for (int f = 0; f < m_nFormants; ++f) {
        const int j = Assigned(t, f);
        if (j >= 0) out[static_cast<size_t>(m_nFirst + t) * m_nFormants + f] = m_c.Frequency(m_nFirst + t, j);
      }
    }
  }

 private:
  size_t Cell(int t, int f) const { return static_cast<size_t>(t) * m_nFormants + f; }
  size_t SlotIndex(int t, int f, int s) const { return Cell(t, f) * m_nSlots + s; }
  int Assigned(int t, int f) const { return m_assigned[Cell(t, f)]; }
  bool Available(int t, int f, int s) const {
    const int state = m_slotState[SlotIndex(t, f, s)];
    return m_slot[SlotIndex(t, f, s)] >= 0 && state != kRemoved && state != kTaken;
  }

  void FillSlots() {
    std::vector<std::vector<std::pair<int, int>>> cells(static_cast<size_t>(m_nFrames) * m_nFormants);
    m_nSlots = 0;
    for (int t = 0; t < m_nFrames; ++t) {
      for (int f = 0; f < m_nFormants; ++f) {
        const SFormantRange& range = m_formants[f];
        for (int j = 0; j < m_c.m_nPerFrame; ++j) {
          const double v = m_c.Frequency(m_nFirst + t, j);
          // Candidates ascend, so the first one above the range ends the search; the negated test
          // also stops on NaN.
          if (!(v > 0.0) || v > range.m_dHigh) break;
          if (v < range.m_dLow) continue;
          int state = kOwn;
          // One bound per neighbour is enough only if the formants are listed with rising ranges.
          // A candidate in both neighbours' ranges counts as shared with the lower one alone.
          if (f > 0 && m_formants[f - 1].m_dHigh >= v) {
            state = kSharedBelow;
          } else if (f + 1 < m_nFormants && m_formants[f + 1].m_dLow <= v) {
            state = kSharedAbove;
          }
          cells[Cell(t, f)].emplace_back(j, state);
        }
        m_nSlots = std::max(m_nSlots, static_cast<int>(cells[Cell(t, f)].size()));
      }
    }
    // Every cell gets the width of the fullest one; the padding keeps candidate -1, which
    // Available rejects.
    m_slot.assign(cells.size() * m_nSlots, -1);
    m_slotState.assign(cells.size() * m_nSlots, kRemoved);
    for (size_t cell = 0; cell < cells.size(); ++cell) {
      for (size_t s = 0; s < cells[cell].size(); ++s) {
        m_slot[cell * m_nSlots + s] = cells[cell][s].first;
        m_slotState[cell * m_nSlots + s] = cells[cell][s].second;
      }
    }
    m_assigned.assign(cells.size(), -1);
  }

  // How far candidate j of frame t lies from candidate k of frame u, in
  // formant f's tolerances.
  double Cost(int f, int t, int j, int u, int k) const {
    // A cost of 1 is the limit that callers accept. With tolerances 60 and 30, changes of 36 and
    // 24 give 0.6 and 0.8, together 1.0, which only just fits.
    const SFormantRange& range = m_formants[f];
    const double df = (m_c.Frequency(m_nFirst + t, j) - m_c.Frequency(m_nFirst + u, k)) / range.m_dTolerance;
    if (m_c.m_bandwidth.empty()) return std::fabs(df);
    const double db = (m_c.Bandwidth(m_nFirst + t, j) - m_c.Bandwidth(m_nFirst + u, k)) / range.m_dBandwidthTolerance;
    return std::sqrt(df * df + db * db);
  }

  // The cost with which neighbour g of formant f would take the candidate of
  // slot s in frame t: the smaller fitting cost against g's track in the
  // frames before and after (or its best fitting available slot there).
  std::optional<double> NeighbourCost(int t, int f, int s) const {
    const int state = m_slotState[SlotIndex(t, f, s)];
    if (state != kSharedBelow && state != kSharedAbove) return std::nullopt;
    const int g = state == kSharedBelow ? f - 1 : f + 1;
    const int j = m_slot[SlotIndex(t, f, s)];
    std::optional<double> best;
    auto consider = [&](double cost) {
      if (cost <= 1.0 && (!best || cost < *best)) best = cost;
    };
    for (int u : {t - 1, t + 1}) {
      if (u < 0 || u >= m_nFrames) continue;
      // Once g has a candidate in frame u, only that one counts, even if a free slot there would
      // be closer.
      if (Assigned(u, g) >= 0) {
        consider(Cost(g, t, j, u, Assigned(u, g)));
        continue;
      }
      for (int r = 0; r < m_nSlots; ++r) {
        if (Available(u, g, r)) consider(Cost(g, t, j, u, m_slot[SlotIndex(u, g, r)]));
      }
    }
    return best;
  }

  // Whether cost stays below the neighbour cost of slot s of frame t, where
  // a neighbour would take it.
  bool BeatsNeighbour(double cost, int t, int f, int s) const {
    // A tie goes to the neighbour, since the cost must be strictly lower.
    const std::optional<double> neighbour = NeighbourCost(t, f, s);
    return !neighbour || cost < *neighbour;
  }

  // The available slot of frame u that fits candidate j of frame t best for
  // formant f; with both, the cost must also beat slot a's neighbour cost.
  std::optional<std::pair<int, double>> BestFit(int f, int t, int j, int u, std::optional<double> limit) const {
    std::optional<std::pair<int, double>> best;
    for (int s = 0; s < m_nSlots; ++s) {
      if (!Available(u, f, s)) continue;
      const double cost = Cost(f, t, j, u, m_slot[SlotIndex(u, f, s)]);
      if (!(cost <= 1.0) || (limit && !(cost < *limit)) || !BeatsNeighbour(cost, u, f, s)) continue;
      if (!best || cost < best->second) best = std::make_pair(s, cost);
    }
    return best;
  }

  // The best-fitting pair of neighbouring unassigned frames between from and
  // to (either order), walking in their direction.
  std::optional<SAnchor> FindAnchor(int f, int from, int to) const {
    const int step = to >= from ? 1 : -1;
    std::optional<SAnchor> best;
    // Frame to serves only as a partner, so a range of one frame yields no anchor. Among equal
    // costs the pair met first in the walk wins.
    for (int t = from; t != to; t += step) {
      const int u = t + step;
      if (Assigned(t, f) >= 0 || Assigned(u, f) >= 0) continue;
      for (int s = 0; s < m_nSlots; ++s) {
        if (!Available(t, f, s)) continue;
        const auto partner = BestFit(f, t, m_slot[SlotIndex(t, f, s)], u, NeighbourCost(t, f, s));
        if (partner && (!best || partner->second < best->m_dCost)) {
          best = SAnchor{t, s, u, partner->first, partner->second};
        }
      }
    }
    return best;
  }

  void Take(int t, int f, int s) {
    const size_t index = SlotIndex(t, f, s);
    const int j = m_slot[index];
    const int state = m_slotState[index];
    // The same candidate also sits in the neighbour's cell under another slot number. It is struck
    // out there so that two formants never take it; the slot passed in must therefore still be
    // available.
    if (state == kSharedBelow || state == kSharedAbove) {
      const int g = state == kSharedBelow ? f - 1 : f + 1;
      for (int r = 0; r < m_nSlots; ++r) {
        if (m_slot[SlotIndex(t, g, r)] == j) m_slotState[SlotIndex(t, g, r)] = kRemoved;
      }
    }
    m_assigned[Cell(t, f)] = j;
    m_slotState[index] = kTaken;
  }

  // Takes the slot of frame u that continues formant f's candidate in frame t.
  bool Continue(int f, int t, int u) {
    // No limit is passed because the candidate in frame t already belongs to this track.
    const auto next = BestFit(f, t, Assigned(t, f), u, std::nullopt);
    if (next) Take(u, f, next->first);
    return next.has_value();
  }

  // Grows formant f's track from frame from towards frame to.
  void ExtendTrack(int f, int from, int to) {
    // Each round walks over assigned or fitting frames until the track breaks, then restarts from
    // a run or a new anchor ahead and fills backwards to the break by recursion. A call with from
    // equal to to returns at once if that frame is assigned.
    const int step = to >= from ? 1 : -1;
    auto inside = [&](int t) { return step > 0 ? t >= from && t <= to : t <= from && t >= to; };
    int current = from;
    for (;;) {
      while (current != to && Assigned(current, f) >= 0) {
        const int next = current + step;
        // A frame that is already assigned is joined without checking its cost, which lets a
        // backward call meet an earlier track.
        if (Assigned(next, f) >= 0 || Continue(f, current, next)) {
          current = next;
          continue;
        }
        // One frame may be skipped and stays unassigned. The tolerance is not widened for the gap:
        // 1550 to 1570 across a missing frame costs 20 / 80 = 0.25 and fits.
        const int bridge = next + step;
        if (inside(bridge) && Assigned(bridge, f) < 0 && Continue(f, current, bridge)) {
          current = bridge;
          continue;
        }
        current = next;
        break;
      }
      if (Assigned(current, f) >= 0) return;  // reached the end
      const int stop = current;
      // The longest run of assigned frames ahead.
      int runStart = -1, runLength = 0;
      for (int t = stop; inside(t);) {
        if (Assigned(t, f) < 0) {
          t += step;
          continue;
        }
        int end = t;
        while (inside(end + step) && Assigned(end + step, f) >= 0) end += step;
        const int length = std::abs(end - t) + 1;
        if (length > runLength) {
          runStart = t;
          runLength = length;
        }
        t = end + step;
      }
      // The run is grown back to the break first, then the walk goes on from its last frame.
      if (runStart >= 0) {
        ExtendTrack(f, runStart, stop);
        current = runStart + step * (runLength - 1);
        continue;
      }
      const std::optional<SAnchor> anchor = FindAnchor(f, stop, to);
      if (!anchor) return;
      Take(anchor->m_nFirst, f, anchor->m_nFirstSlot);
      Take(anchor->m_nSecond, f, anchor->m_nSecondSlot);
      // Frames that could not continue the old track may still fit the new one, so they are tried
      // backwards from the anchor before the walk moves on from its second frame.
      ExtendTrack(f, anchor->m_nFirst, stop);
      current = anchor->m_nSecond;
    }
  }

  const SFormantCandidates& m_c;
  const std::vector<SFormantRange>& m_formants;
  int m_nFirst, m_nFrames, m_nFormants, m_nSlots = 0;
  std::vector<int> m_slot, m_slotState;  // [(t * formants + f) * slots + s]
  std::vector<int> m_assigned;           // [t * formants + f]
};

std::vector<SSegment> Segments(const std::vector<bool>& voiced, int frames, int minFrames) {
  std::vector<SSegment> segments;
  if (voiced.empty()) return {SSegment{true, 0, frames}};
  for (int t = 0; t < frames; ++t) {
    if (segments.empty() || segments.back().m_bVoiced != voiced[t]) {
      segments.push_back({voiced[t], t, 0});
    }
    ++segments.back().m_nCount;
  }
  // The leftmost short run is settled first and the scan restarts, since a merge changes the
  // lengths. With minFrames 3, runs of 1, 4, 1 and 6 frames lose the first, then become one run of
  // 4 + 1 + 6 = 11 starting at frame 1.
  for (;;) {
    // A single remaining run is kept however short it is.
    if (segments.size() < 2) break;
    size_t k = 0;
    while (k < segments.size() && segments[k].m_nCount >= minFrames) ++k;
    if (k == segments.size()) break;
    if (k == 0 || k + 1 == segments.size()) {
      segments.erase(segments.begin() + k);
    } else {
      segments[k - 1].m_nCount += segments[k].m_nCount + segments[k + 1].m_nCount;
      segments.erase(segments.begin() + k, segments.begin() + k + 2);
    }
  }
  for (size_t k = 1; k < segments.size();) {
    if (segments[k].m_bVoiced == segments[k - 1].m_bVoiced) {
      segments[k - 1].m_nCount += segments[k].m_nCount;
      segments.erase(segments.begin() + k);
    } else {
      ++k;
    }
  }
  return segments;
}

}  // namespace

std::vector<double> TrackFormants(const SFormantCandidates& candidates, const std::vector<bool>& voiced,
                                  const std::vector<SFormantRange>& formants, int minFrames) {
  std::vector<double> out(static_cast<size_t>(candidates.m_nFrames) * formants.size(), 0.0);
  // Unvoiced segments are tracked just like voiced ones; voicing only decides where tracks are
  // cut.
  for (const SSegment& segment : Segments(voiced, candidates.m_nFrames, minFrames)) {
    CSegmentTracker(candidates, formants, segment).Track(out);
  }
  return out;
}
