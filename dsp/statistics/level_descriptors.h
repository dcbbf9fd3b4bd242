#pragma once

#include <span>
#include <vector>

// The numerics of the level and spectral-shape descriptors: regression,
// decibel conversion with a 0 dB floor, weighted moments, correlation with
// a stored reference, deviations and exceedance quantiles. Plain functions
// on arrays of doubles; n is the count, and none keeps state.

struct SRegression {
  double m_dSlope = 0.0;
  double m_dIntercept = 0.0;
  double m_dCorrelation = 0.0;  // Pearson's r
  double m_dResidual = 0.0;     // RMS of y minus the line
};

// The least-squares line of y over x. All x equal give a non-finite slope
// and r; callers that can meet this say how they treat it.
SRegression LinearRegression(const double* x, const double* y, int n);

// x[i] becomes 20 log10(x[i] / ref), and 0 where that is not above 0
// (amplitudes at or below ref, zeros, NaN).
void AmplitudesToDecibels(double* x, int n, double ref);

// 20 log10(sqrt(sum of x^2) / ref), 0 when that is not above 0.
double BandLevelDecibels(const double* x, int n, double ref);

// sum w[i] x[i] / weightSum.
double WeightedMean(const double* w, const double* x, int n, double weightSum);

// sqrt(sum w[i] (x[i] - mean)^2 / weightSum) / mean.
double RelativeSpread(const double* w, const double* x, int n, double mean, double weightSum);

struct SMoments {
  double m_dCentroid = 0.0;
  double m_dSpread = 0.0;  // standard deviation / centroid
  double m_dSkewness = 0.0;
};

// The moments of the values f weighted by a, whose sum is weightSum.
SMoments SpectralMoments(const double* a, const double* f, int n, double weightSum);

// With first set: copies x into reference (n values) and gives 0; else the
// correlation of x with the stored reference.
double CorrelateWithReference(const double* x, double* reference, int n, bool first);

// The population standard deviation.
double StandardDeviation(const double* x, int n);

// The sum of x[i + h] minus the mean of x[i .. i + 2h] for i from 0 while
// i < n - 2h - 1 (the last complete window is left out); 0 for n <= 2h + 1.
double CentreDeviationSum(const double* x, int n, int h);

// qsort order of two doubles: -1, 0 or 1, with NaN after every number (and
// equal to another NaN), so that the order of a sort is defined.
int CompareDoubles(const void* a, const void* b);

// For each fraction p of fractions (0.01 .. 0.99), results the value at the
// position t = n p of the ascending order s: s[k] + (s[k+1] - s[k]) (t - k)
// with k = trunc(t) while k < n - 1, else s[n - 1] (so n = 20, p = 0.95
// gives the maximum). The two values are found by selection in scratch,
// which keeps its storage from call to call; x keeps its order. n >= 1.
void SortedQuantiles(const double* x, int n, std::span<const double> fractions, double* results,
                     std::vector<double>& scratch);
// The same position in values s already ascending.
double QuantileOfAscending(const double* s, int n, double fraction);
// One fraction of the above.
double SortedQuantile(const double* x, int n, double fraction, std::vector<double>& scratch);

// A soft step from 1 - c at x = a through 0.5 halfway to c at x = b
// (0.5 < c < 1; below 0.5 the two swap): 0.5 (1 + (2 / pi) atan(u |tan((2c - 1)
// pi / 2)|)) with u = 2 (x - a) / (b - a) - 1.
double SoftStep(double x, double a, double b, double c);
