#pragma once

#include <functional>
#include <span>
#include <vector>

// A linear-phase FIR band filter by the windowed-sinc method (Hamming
// window), with its own delay line.
class CFirFilter {
 public:
  // Edges as fractions of the sampling rate: f1 <= 0 gives a low pass at f2,
  // f2 >= 0.5 a high pass at f1, otherwise a band pass. The length is made
  // odd and at least 5. False, with the filter empty, when the edges are not
  // ordered, or when `stopped`, asked once per block of taps, says yes.
  bool Design(double f1, double f2, int length, const std::function<bool()>& stopped = {});
  // Filters n samples (out may be in); without a design they are copied.
  // Returns the samples processed since the design.
  int Process(const double* in, double* out, int n);
  // The same, asking `stopped` once per block of work; false when it said
  // yes, with the samples after the block it stopped at unfiltered.
  bool Process(const double* in, double* out, int n, const std::function<bool()>& stopped);
  void Free();

  int GetLength() const { return static_cast<int>(m_coefficients.size()); }
  std::span<const double> Coefficients() const { return m_coefficients; }
  // Zeros in place of the last inputs, as after the design.
  void ClearDelayLine();

 private:
  bool FreeAfterStop();  // always false

  int m_nProcessed = 0;
  std::vector<double> m_coefficients;
  // The last GetLength() inputs twice over, so that those from the oldest
  // on stand side by side wherever the oldest is: a sample moves no others.
  std::vector<double> m_delay;
  size_t m_nOldest = 0;
};
