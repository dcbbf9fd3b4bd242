#pragma once

#include <span>
#include <vector>

// Amplitudes and phases of a list of shaft orders fitted by least squares to
// the samples around a position: a constant plus a sine and a cosine column
// per distinct order. Rows (order o, harmonic count c) give the lines
// m x o for m = 1 .. c in row order after line 0, the constant; a line whose
// order lies within eps of an earlier one shares that one's columns.
//
// With step > 0 the system is square (one row per column, samples `step`
// apart, centred on the position) and solved by LU decomposition; with
// window > 0 it has one row per sample of the window and is solved by a
// damped singular value decomposition. Sized at Init; a fit allocates nothing.
class COrderFit {
 public:
  // False when an order lies within eps of 0 (it would share the constant).
  bool Init(std::span<const double> orders, std::span<const int> counts, double eps);
  void UseLu(int step);
  // Singular values above max(m, n) s[0] max(2^-22, tolerance) are kept,
  // each damped by adding sigma.
  void UseSvd(int window, double tolerance, double sigma);

  int Lines() const { return static_cast<int>(m_lines.size()); }
  double LineOrder(int v) const { return m_lines[static_cast<size_t>(v)].m_order; }
  int Columns() const { return m_nColumns; }

  // Fits around sample p (rounded) of x with the angle per sample (n values
  // each; outside, the angle continues linearly and x is 0): sine and cosine
  // part per line. A singular square system gives NaN for every line.
  void Fit(const double* angle, const double* x, int n, double p, double* sine, double* cosine);

 private:
  struct SLine {
    double m_order = 0.0;
    int m_nSine = 0, m_nCosine = 0;  // columns
    bool m_bOwns = false;            // the first line of its order
  };
  void FillRows(const double* angle, const double* x, int n, double p);
  bool SolveLu();
  bool SolveSvd();
  void Allocate(int rows);

  std::vector<double> m_orders;
  std::vector<int> m_counts;
  std::vector<SLine> m_lines;
  int m_nColumns = 1;
  int m_nRows = 0, m_nStep = 1, m_nHalf = 0;
  bool m_bLu = true;
  double m_tolerance = 0.0, m_sigma = 0.0;
  std::vector<double> m_design, m_b, m_x;
  std::vector<double*> m_rowPointers;
  std::vector<int> m_permutation;
  std::vector<double> m_scale;
  std::vector<double> m_s, m_e, m_work, m_u, m_v;
  std::vector<double*> m_uRows, m_vRows;
};
