#pragma once

// Hearing-related weightings of a frequency.

// Linear gain of the A (mode 0) or C (mode 1) frequency weighting at f Hz,
// 1.0 at 1000 Hz; 0.0 for another mode, a negative f or NaN.
double FrequencyWeighting(double hz, int mode);

// Interpolates in rows curves sampled on a common ascending grid: at x the
// rows give the levels v_j (between grid points on a logarithmic axis when
// logGrid is set, else linearly); the result places y on the scale on which
// row j stands at base + j step. Outside the grid, or at or below row 0, it
// is base; above every row base + (rows - 1) step.
double InterpolateContours(double x, double y, const double* grid, int gridCount, const double* table, int rows,
                           double base, double step, bool logGrid);

// Loudness level in phon (0 to 140) of a tone of f Hz at level dB SPL, from
// the equal-loudness contours of 0 to 140 phon between 10 Hz and 20 kHz.
double LoudnessLevel(double hz, double level);
