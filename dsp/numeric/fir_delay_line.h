#pragma once

#include <vector>

// Streaming Kaiser lowpass (see kaiser_lowpass.h) that also delivers its input
// delayed by the filter's group delay of N samples. Each input is scattered
// over the 2N + 1 partial sums of an output ring it contributes to, so every
// step reads a sum that has just become complete. Parameters that describe no
// filter leave an invalid line that passes samples through undelayed.
class CFirDelayLine {
 public:
  CFirDelayLine(double ripple, double rate, double f1, double f2);

  bool IsValid() const { return m_bValid; }
  int GetHalfLength() const { return m_nHalfLength; }

  // Takes one sample; returns the input of N samples ago and the next output,
  // sum over j = 0 .. 2N of c[|j - N|] x(t - j).
  void ProcessSample(double x, double* delayed, double* filtered);

  // Puts the line in the state it reaches after a long run of the constant
  // value: both outputs then continue that constant's response.
  void Reset(double value);

 private:
  bool m_bValid = false;
  int m_nHalfLength = 0;
  int m_nPosition = 0;
  std::vector<double> m_coefficients;
  std::vector<double> m_input;
  std::vector<double> m_output;
};
