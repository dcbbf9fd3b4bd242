/*
 * Fits a constant and sine and cosine pairs of shaft orders to samples around a position. Init
 * maps each line to its columns, then UseLu or UseSvd picks the solver and sizes the buffers from
 * that column count, so one of them must follow each Init and precede Fit. Fit builds the rows
 * from the angle signal, solves for one coefficient per column and copies these back to the lines.
 */
#include "dsp/kit/order_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "dsp/kit/angle_resampling.h"
#include "dsp/numeric/linear_algebra.h"

bool COrderFit::Init(std::span<const double> orders, std::span<const int> counts, double eps) {
  m_orders.assign(orders.begin(), orders.end());
  m_counts.assign(counts.begin(), counts.end());
  m_lines.assign(1, SLine{});
  std::vector<SLine> unique;
  for (size_t i = 0; i < orders.size(); ++i) {
    for (int m = 1; m <= counts[i]; ++m) {
      const double d = m * orders[i];
      if (std::abs(d) < eps) return false;
      SLine line{d, 0, 0, false};
      // Orders {1, 2} with counts {3, 2}: orders 1, 2, 3 take columns 1/2, 3/4, 5/6; the second
      // row's order 2 reuses 3/4 and its order 4 takes 7/8, which makes nine columns.
      const auto same =
          std::find_if(unique.begin(), unique.end(), [&](const SLine& u) { return std::abs(d - u.m_order) < eps; });
      if (same != unique.end()) {
        line.m_nSine = same->m_nSine;
        line.m_nCosine = same->m_nCosine;
      } else {
        line.m_nSine = 1 + 2 * static_cast<int>(unique.size());
        line.m_nCosine = line.m_nSine + 1;
        line.m_bOwns = true;
        unique.push_back(line);
      }
      m_lines.push_back(line);
    }
  }
  m_nColumns = 1 + 2 * static_cast<int>(unique.size());
  return true;
}

void COrderFit::Allocate(int rows) {
  const size_t r = static_cast<size_t>(rows), c = static_cast<size_t>(m_nColumns);
  m_nRows = rows;
  m_design.assign(r * c, 0.0);
  m_rowPointers.resize(r);
  // These pointers refer into m_design, so they must be rebuilt whenever it is resized.
  for (size_t i = 0; i < r; ++i) m_rowPointers[i] = &m_design[i * c];
  m_b.assign(std::max(r, c), 0.0);
  m_x.assign(c, 0.0);
}

void COrderFit::UseLu(int step) {
  m_bLu = true;
  m_nStep = step;
  // The column count is odd, so the rows lie symmetrically about the centre: nine columns with
  // step 4 reach from -16 to +16 samples.
  m_nHalf = (m_nColumns - 1) / 2;
  Allocate(m_nColumns);
  m_permutation.assign(static_cast<size_t>(m_nColumns), 0);
  m_scale.assign(static_cast<size_t>(m_nColumns), 0.0);
}

void COrderFit::UseSvd(int window, double tolerance, double sigma) {
  m_bLu = false;
  m_nStep = 1;
  // An even window has one more row before the centre than after it: 64 gives offsets -32 to 31.
  m_nHalf = window / 2;
  m_tolerance = std::max(tolerance, std::ldexp(1.0, -22));
  m_sigma = sigma;
  Allocate(window);
  const size_t m = static_cast<size_t>(window), n = static_cast<size_t>(m_nColumns);
  const size_t nu = std::min(m, n);
  m_s.assign(std::min(m + 1, n), 0.0);
  m_e.assign(n, 0.0);
  m_work.assign(m, 0.0);
  m_u.assign(m * nu, 0.0);
  m_v.assign(n * n, 0.0);
  m_uRows.resize(m);
  for (size_t i = 0; i < m; ++i) m_uRows[i] = &m_u[i * nu];
  m_vRows.resize(n);
  for (size_t i = 0; i < n; ++i) m_vRows[i] = &m_v[i * n];
}

void COrderFit::FillRows(const double* angle, const double* x, int n, double p) {
  const double centre = std::floor(p + 0.5);
  for (int r = 0; r < m_nRows; ++r) {
    const double s = m_nStep * static_cast<double>(r - m_nHalf) + centre;
    double* row = m_rowPointers[static_cast<size_t>(r)];
    row[0] = 1.0;
    const double theta = AngleAt(angle, n, s);
    // v walks the lines in the order in which Init appended them; both loops must keep the same
    // nesting.
    size_t v = 1;
    for (size_t i = 0; i < m_orders.size(); ++i) {
      const double phi = 2 * std::numbers::pi * m_orders[i] * theta;
      const double s1 = std::sin(phi), c1 = std::cos(phi);
      double sm = s1, cm = c1;
      for (int m = 1; m <= m_counts[i]; ++m, ++v) {
        if (m > 1) {
          // Angle addition steps from harmonic m - 1 to m without new sin or cos calls. next holds
          // the new sine because the cosine update still needs the old one.
          const double next = sm * c1 + cm * s1;
          cm = cm * c1 - sm * s1;
          sm = next;
        }
        const SLine& line = m_lines[v];
        // The skip comes after the recurrence, since later harmonics of this row build on a shared
        // one. Each column pair has one owner, so every fit rewrites the whole design.
        if (!line.m_bOwns) continue;
        row[line.m_nSine] = sm;
        row[line.m_nCosine] = cm;
      }
    }
    m_b[static_cast<size_t>(r)] = s >= 0.0 && s < n ? x[static_cast<size_t>(s)] : 0.0;
  }
}

bool COrderFit::SolveLu() {
  double sign = 0.0;
  if (!LuDecompose(m_rowPointers.data(), m_nColumns, m_permutation.data(), m_scale.data(), &sign, true)) return false;
  LuSolve(m_rowPointers.data(), m_nColumns, m_permutation.data(), m_b.data());
  // LuSolve leaves the solution in m_b, the right side it was given.
  std::copy_n(m_b.begin(), m_nColumns, m_x.begin());
  return true;
}

bool COrderFit::SolveSvd() {
  const int m = m_nRows, n = m_nColumns, nu = std::min(m, n);
  if (!SvdDecompose(m_rowPointers.data(), m, n, nu, m_s.data(), m_e.data(), m_uRows.data(), m_vRows.data(),
                    m_work.data()))
    return false;
  const int rank = SvdRank(m_s.data(), m, n, nu, m_tolerance);
  std::fill(m_x.begin(), m_x.end(), 0.0);
  for (int l = 0; l < rank; ++l) {
    double projection = 0.0;
    for (int r = 0; r < m; ++r) projection += m_uRows[static_cast<size_t>(r)][l] * m_b[static_cast<size_t>(r)];
    // With s = 2 and m_sigma = 0.5, a projection of 5 contributes 5 / 2.5 = 2 instead of 2.5;
    // directions beyond the rank contribute nothing.
    projection /= m_s[static_cast<size_t>(l)] + m_sigma;
    for (int c = 0; c < n; ++c) m_x[static_cast<size_t>(c)] += m_vRows[static_cast<size_t>(c)][l] * projection;
  }
  return true;
}

void COrderFit::Fit(const double* angle, const double* x, int n, double p, double* sine, double* cosine) {
  FillRows(angle, x, n, p);
  if (!(m_bLu ? SolveLu() : SolveSvd())) {
    // A failed singular value decomposition ends here too, not just a singular square system. Both
    // outputs need room for Lines() values.
    std::fill(sine, sine + Lines(), std::numeric_limits<double>::quiet_NaN());
    std::fill(cosine, cosine + Lines(), std::numeric_limits<double>::quiet_NaN());
    return;
  }
  cosine[0] = m_x[0];
  sine[0] = 0.0;
  // Lines of a shared order each receive the full amplitude, so summing over lines would count
  // that order more than once.
  for (size_t v = 1; v < m_lines.size(); ++v) {
    sine[v] = m_x[static_cast<size_t>(m_lines[v].m_nSine)];
    cosine[v] = m_x[static_cast<size_t>(m_lines[v].m_nCosine)];
  }
}
