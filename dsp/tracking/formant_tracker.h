#pragma once

#include <cstddef>
#include <vector>

// Formant tracks from per-frame candidates (for example the resonances of
// linear prediction). Each formant has a frequency range and allowed changes
// per frame; per frame it takes at most one candidate so that its track
// changes smoothly. Frames are grouped into segments by a voicing curve and
// each segment is tracked on its own: a formant starts from its best-fitting
// pair of neighbouring frames and grows outwards, the formant with the best
// start first.
struct SFormantRange {
  double m_dLow = 0.0, m_dHigh = 0.0;
  double m_dTolerance = 0.0;           // frequency change per frame that still fits
  double m_dBandwidthTolerance = 0.0;  // bandwidth change per frame (with bandwidths)
};

struct SFormantCandidates {
  int m_nFrames = 0;
  int m_nPerFrame = 0;              // K candidates per frame, ascending; a value not above 0 ends a frame's list
  std::vector<double> m_frequency;  // frame-major: [t * K + j]
  std::vector<double> m_bandwidth;  // empty, or as m_frequency
  double Frequency(int t, int j) const { return m_frequency[static_cast<size_t>(t) * m_nPerFrame + j]; }
  double Bandwidth(int t, int j) const { return m_bandwidth[static_cast<size_t>(t) * m_nPerFrame + j]; }
};

// voiced: one flag per frame, or empty for one voiced segment over all.
// Runs shorter than minFrames between two others are absorbed by their
// predecessor together with their successor; short runs at either end are
// dropped (their frames give 0). Returns frames x formants frequencies in
// frame-major order, 0 where a formant has no candidate.
std::vector<double> TrackFormants(const SFormantCandidates& candidates, const std::vector<bool>& voiced,
                                  const std::vector<SFormantRange>& formants, int minFrames);
