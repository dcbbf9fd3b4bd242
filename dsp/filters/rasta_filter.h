#pragma once

// The RASTA band-pass filter of trajectories of spectral parameters:
// y[t] = 0.2 x[t] + 0.1 x[t-1] - 0.1 x[t-3] - 0.2 x[t-4] + pole y[t-1],
// with x and y zero before the start.
class CRastaFilter {
 public:
  explicit CRastaFilter(double pole) : m_dPole(pole) {}
  double Step(double x);

 private:
  double m_x[4] = {};  // x[t-1] .. x[t-4]
  double m_dLast = 0.0;
  double m_dPole;
};

// The filter over x[0..n-1], with the four-sample delay taken out: out[k] =
// y[k + 4], the last four from zero input after the end. For n < 4 the
// output holds the first n of those values.
void RastaAligned(const double* x, int n, double pole, double* out);
