#include "dsp/kit/vold_kalman.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "dsp/vec/wide_clones.h"

CVoldKalman::CVoldKalman(std::span<const double> orders, int d, double period, double q0, double q1, double r0)
    : m_nOrders(static_cast<int>(orders.size())),
      m_nD(d),
      m_nStates(2 * m_nOrders * d),
      m_period(period),
      m_q0(q0),
      m_q1(q1),
      m_r0(r0),
      m_orders(orders.begin(), orders.end()),
      m_x(static_cast<size_t>(m_nStates), 0.0),
      m_p(m_x.size() * m_x.size() + 1, 0.0),
      m_h(2 * orders.size(), 0.0),
      m_v(m_x.size(), 0.0),
      m_gain(m_x.size(), 0.0) {
  for (size_t b = 0; b < m_h.size(); ++b) {
    m_first.push_back(First(static_cast<int>(b)));
    for (size_t j = First(static_cast<int>(b)); j + 1 < First(static_cast<int>(b) + 1); ++j) m_lower.push_back(j);
    m_highest.push_back(First(static_cast<int>(b) + 1) - 1);
  }
  m_columnStep.assign(m_x.size(), 0.0);
  for (const size_t j : m_lower) m_columnStep[j] = period;
  m_bWholeOrders = std::all_of(m_orders.begin(), m_orders.end(),
                               [](double order) { return order >= 1 && order <= 1024 && order == std::floor(order); });
}

namespace {

// x += T x' within each component, for the states below its highest
// (ascending, so each reads the state before its own change), in x, the
// pending gain, the pending P H and the rows of P; then the columns of P in
// one pass per row, with the pending product g v^T and Q: q1 everywhere but
// on the highest state of each component. Reading state c + 1 of the last
// column reaches the padding after the matrix, which a step of 0 leaves
// unused.
ZEQ_WIDE_CLONES
void PredictCovariance(double* p, size_t M, const size_t* lower, size_t nLower, const double* step, double* gain,
                       double* v, double T, double q1) {
  for (size_t i = 0; i < nLower; ++i) {
    const size_t j = lower[i];
    gain[j] += T * gain[j + 1];
    v[j] += T * v[j + 1];
    double* row = p + j * M;
    const double* next = row + M;
    for (size_t c = 0; c < M; ++c) row[c] += T * next[c];
  }
  for (size_t r = 0; r < M; ++r) {
    double* row = p + r * M;
    const double g = gain[r];
    for (size_t c = 0; c < M; ++c) row[c] += step[c] * row[c + 1] + q1 - g * v[c];
  }
}

// v = P H over the non-zero entries of H, P being symmetric: the sum of the
// rows of the measured states weighted by h.
ZEQ_WIDE_CLONES
void MeasuredRows(const double* p, size_t M, const size_t* first, const double* h, size_t nComponents, double* v) {
  for (size_t c = 0; c < M; ++c) v[c] = 0.0;
  for (size_t b = 0; b < nComponents; ++b) {
    const double* row = p + first[b] * M;
    const double hb = h[b];
    for (size_t c = 0; c < M; ++c) v[c] += hb * row[c];
  }
}

// z^n for n >= 1 by squaring.
std::complex<double> Power(std::complex<double> z, int n) {
  std::complex<double> result = 1.0;
  for (; n > 0; n >>= 1, z *= z)
    if (n & 1) result *= z;
  return result;
}

}  // namespace

void CVoldKalman::Step(double y, double speed) {
  m_angle += m_period * speed;
  if (m_bWholeOrders) {
    // Whole orders repeat every turn: one sine and cosine of the angle within
    // the turn, the orders by powers of it.
    const double turn = m_angle - std::floor(m_angle);
    const std::complex<double> z = std::polar(1.0, 2 * std::numbers::pi * turn);
    for (size_t k = 0; k < m_orders.size(); ++k) {
      const std::complex<double> zk = Power(z, static_cast<int>(m_orders[k]));
      m_h[2 * k] = 2 * zk.real();
      m_h[2 * k + 1] = -2 * zk.imag();
    }
  } else {
    for (size_t k = 0; k < m_orders.size(); ++k) {
      const double theta = 2 * std::numbers::pi * m_orders[k] * m_angle;
      m_h[2 * k] = 2 * std::cos(theta);
      m_h[2 * k + 1] = -2 * std::sin(theta);
    }
  }
  Predict();
  Update(y);
}

void CVoldKalman::Predict() {
  // x = F x and P = F (P - g v^T) F^T + Q, the last update's product still
  // pending: F P F^T - (F g)(F v)^T + Q.
  for (const size_t j : m_lower) m_x[j] += m_period * m_x[j + 1];
  PredictCovariance(m_p.data(), m_x.size(), m_lower.data(), m_lower.size(), m_columnStep.data(), m_gain.data(),
                    m_v.data(), m_period, m_q1);
  const size_t M = m_x.size();
  for (const size_t j : m_highest) m_p[j * M + j] += m_q0 - m_q1;
}

void CVoldKalman::Update(double y) {
  const size_t nComponents = m_h.size();
  MeasuredRows(m_p.data(), m_x.size(), m_first.data(), m_h.data(), nComponents, m_v.data());
  // S = R0 + H^T v.
  double s = m_r0, predicted = 0.0;
  for (size_t b = 0; b < nComponents; ++b) {
    s += m_h[b] * m_v[m_first[b]];
    predicted += m_h[b] * m_x[m_first[b]];
  }
  // No noise anywhere (S = 0): nothing to weigh the sample by, no update.
  const double e = s != 0.0 ? (y - predicted) / s : 0.0;
  // x += G e; P -= G (H^T P) = g v^T with g = v / S (P being symmetric),
  // left to the next prediction, which passes over P anyway.
  const double inverse = s != 0.0 ? 1.0 / s : 0.0;
  for (size_t r = 0; r < m_x.size(); ++r) {
    m_x[r] += m_v[r] * e;
    m_gain[r] = m_v[r] * inverse;
  }
}

double CVoldKalman::Amplitude(int k) const {
  const double re = m_x[First(2 * k)], im = m_x[First(2 * k + 1)];
  return std::sqrt(re * re + im * im);
}

float CVoldKalman::Phase(int k) const {
  const double re = m_x[First(2 * k)], im = m_x[First(2 * k + 1)];
  // Scaled into the float range first; the single-precision arc tangent is
  // several times faster and as exact as the float waves that keep it.
  const double scale = std::max(std::abs(re), std::abs(im));
  if (!(scale > 0.0) || !std::isfinite(scale)) return static_cast<float>(std::atan2(im, re));
  const double inverse = 1.0 / scale;
  return std::atan2(static_cast<float>(im * inverse), static_cast<float>(re * inverse));
}
