#pragma once

#include <cstddef>
#include <vector>

// One signal (or its first differences) cut into whole periods of a known
// length L: normalised by a slowly varying level, folded into a mean and a
// deviation per phase (a template), compared with a template over every
// circular shift, divided by a periodic pattern. Period b holds samples
// b L .. b L + L - 1; a signal needs at least 4 periods of at least 4
// samples. The combined operations load, work and release in one call;
// output vectors of the wrong size are made for the caller, and emptied
// again when a later step fails.
class CPeriodFoldBuffer {
 public:
  // Stores the values as they are, or their differences; fails when samples
  // are held already, L < 4 or fewer than 4 periods fit.
  bool Load(const double* values, int count, int period, bool asIs);
  // The signal back (count values; from differences the running sum from the
  // first value); the samples are released. Empty when none are held.
  std::vector<double> Unload();
  void Release();

  // Divides the samples of whole periods by a positive level: method 0 a
  // parabola through the means of three neighbouring periods, method 1 the
  // moving average over one period. Fails on a level that is not positive.
  bool Detrend(int method);
  // Divides sample j by the pattern (L values, scaled to mean 1) rotated by
  // the offset, at phase j mod L; the total of the signal stays the same.
  bool DividePattern(const double* pattern, int offset);
  // Scales every period to mean 1 (the samples change) and folds them into
  // the mean and the deviation (divided by P - 1) of every phase.
  bool FoldStatistics(double* mean, double* deviation);
  // out[s]: the probability that the buffer's folded signal matches the
  // reference shifted by s, e^(-q_s) normalised over the shifts, q_s the sum
  // of squared differences scaled by the summed deviations (0 for q >= 308).
  bool PhaseLikelihood(const double* referenceMean, const double* referenceDeviation, double* out);

  static void ScaleToUnitMean(double* period, int length);
  // index: the first largest value when above 1 - 1/v, else -1. False (and
  // -1) for fewer than 4 values or v < 3.
  static bool FindPhase(const double* values, int length, double v, int& index);

  static bool RemovePattern(const double* values, int count, int period, bool asIs, const double* pattern,
                            int offset, std::vector<double>& out);
  static bool BuildTemplate(const double* values, int count, int period, bool asIs, int method,
                            std::vector<double>& mean, std::vector<double>& deviation);
  static bool MatchTemplate(const double* values, int count, int period, bool asIs, int method,
                            const double* referenceMean, const double* referenceDeviation, std::vector<double>& out);
  // The result is that of the phase likelihood; index as FindPhase gives it.
  static bool LocatePhase(const double* values, int count, int period, bool asIs, int method,
                          const double* referenceMean, const double* referenceDeviation, double v, int& index);

 private:
  bool Holds() const { return !m_samples.empty(); }
  double* Period(int b) { return m_samples.data() + static_cast<size_t>(b) * m_nPeriod; }

  bool m_bAsIs = true;
  double m_dStart = 0.0;
  std::vector<double> m_samples;
  int m_nCount = 0;  // N
  int m_nUsed = 0;   // P L
  int m_nPeriod = 0;
  int m_nPeriods = 0;
};
