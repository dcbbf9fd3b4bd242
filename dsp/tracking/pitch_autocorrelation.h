#pragma once

#include <vector>

// Pitch by the autocorrelation method of Boersma (1993): per frame the
// peaks of the windowed autocorrelation, corrected by the window's own,
// become candidates beside an unvoiced one; dynamic programming with octave,
// octave-jump and voicing-transition costs picks one per frame.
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
};

// One frequency per frame, 0 for unvoiced frames; frame i is centred at
// i * step + window / 2. False (f0 untouched) when the settings or the
// signal cannot be analysed: floor not below ceiling, ceiling above a
// quarter of the rate, a signal shorter than two windows, a step above half
// a window or below one sample, a half window shorter than 2 samples or one
// period of the floor, or a signal that is all zero once its mean is removed.
// Frames are analysed on several threads.
bool TrackPitchAc(const double* x, int n, const SPitchSettings& settings, std::vector<double>& f0);
