#pragma once

#include <span>
#include <vector>

// An IIR filter in direct form I with optional decimation:
// y(t) = (sum_i b[i] x(t-i) - sum_{i>=1} a[i] y(t-i)) / a[0].
// The histories are the filter's whole state: a caller that keeps them
// between calls (InputHistory, OutputHistory) continues a signal seamlessly.
class CIirFilter {
 public:
  // Band edges f1 < f2 as fractions of the sampling rate: f1 <= 0 gives a low
  // pass at f2, f2 >= 0.5 a high pass at f1, otherwise a band pass (or band
  // stop). designType as DesignIIRFilter; the stop-band attenuation in dB
  // (elliptic). False, with the filter left empty, when the edges are not
  // ordered or the design fails.
  bool Design(double f1, double f2, double order, double passRipple, double stopAttenuation, bool bandStop,
              int designType);
  // A low pass at 0.5 / factor that outputs every factor-th sample; factor 2 .. 50.
  bool DesignDecimator(int factor, double order, double passRipple, double stopAttenuation, int designType);
  // Given coefficients a (a[0] not 0) and b, histories zeroed; false, with the
  // filter left empty, for an empty a or b or a[0] of 0.
  bool SetCoefficients(std::span<const double> a, std::span<const double> b);

  // Filters x in place; true when the sample is output (every sample unless decimating).
  bool ProcessSample(double& x);
  // Each input is filtered into the next output place, which is used up only
  // when the sample is output, so out (which may be in) receives the
  // decimated run. With reset, Reset(false) comes first. Returns the number
  // of samples output since the last reset.
  int Process(const double* in, double* out, int n, bool reset);
  int ProcessFloat(const float* in, float* out, int n, bool reset);

  // With freeAll: no coefficients, no decimation; otherwise histories and counters zeroed.
  void Reset(bool freeAll);
  void Free() { Reset(true); }

  bool IsDesigned() const { return !m_a.empty(); }
  int GetDecimation() const { return m_nDecimation; }
  std::span<const double> Denominator() const { return m_a; }  // a[0 .. p]
  std::span<const double> Numerator() const { return m_b; }    // b[0 .. q]
  // x(t-1) .. x(t-q) at [1 .. q], y(t-1) .. y(t-p) at [1 .. p]; index 0 is scratch.
  std::span<double> InputHistory() { return m_xHistory; }
  std::span<double> OutputHistory() { return m_yHistory; }

 private:
  template <typename T>
  int ProcessAny(const T* in, T* out, int n, bool reset);

  int m_nDecimation = 1;
  int m_nInputs = 0;
  int m_nOutputs = 0;
  std::vector<double> m_a, m_b;
  std::vector<double> m_xHistory, m_yHistory;
};
