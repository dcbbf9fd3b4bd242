#pragma once

#include <vector>

// Zero-phase Kaiser lowpass evaluated at any position of an array and
// redesigned on demand. Its arrays grow only when a design needs more than
// the capacity. Until the first successful design it passes samples through.
class CSymFir {
 public:
  explicit CSymFir(int capacity);

  // Designs the filter (see kaiser_lowpass.h); false, with the filter
  // unchanged, when the parameters describe no filter.
  bool DesignKaiser(double ripple, double rate, double f1, double f2);

  // unfiltered = x[i]; filtered = c[0] x[i] + sum over k of c[k] (x[i-k] + x[i+k]),
  // samples outside 0 .. n-1 counting as zero (also for i itself).
  void ApplyAt(const double* x, int n, int i, double* unfiltered, double* filtered) const;

  int GetHalfLength() const { return m_nHalfLength; }
  int GetCapacity() const { return static_cast<int>(m_coefficients.size()); }
  const double* GetCoefficients() const { return m_coefficients.data(); }
  const double* GetWindow() const { return m_window.data(); }

 private:
  // The filter at a sample whose taps all lie inside the array.
  double ApplyInside(const double* centre) const;

  int m_nHalfLength = 0;
  std::vector<double> m_coefficients;
  std::vector<double> m_window;
  std::vector<double> m_ideal;
};
