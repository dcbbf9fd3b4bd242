#include "dsp/kit/vold_kalman.h"

#include <cmath>
#include <numbers>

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
}

void CVoldKalman::Step(double y, double speed) {
  m_angle += m_period * speed;
  for (int k = 0; k < m_nOrders; ++k) {
    const double theta = 2 * std::numbers::pi * m_orders[static_cast<size_t>(k)] * m_angle;
    m_h[2 * static_cast<size_t>(k)] = 2 * std::cos(theta);
    m_h[2 * static_cast<size_t>(k) + 1] = -2 * std::sin(theta);
  }
  Predict();
  Update(y);
}

void CVoldKalman::Predict() {
  const size_t M = static_cast<size_t>(m_nStates);
  const double T = m_period;
  // x = F x and P = F (P - g v^T) F^T + Q, the last update's product still
  // pending: F P F^T - (F g)(F v)^T + Q. Within each component state j takes
  // T times state j + 1 (ascending, so each reads the state before its own
  // change).
  for (const size_t j : m_lower) {
    m_x[j] += T * m_x[j + 1];
    m_gain[j] += T * m_gain[j + 1];
    m_v[j] += T * m_v[j + 1];
    double* row = &m_p[j * M];
    const double* next = row + M;
    for (size_t c = 0; c < M; ++c) row[c] += T * next[c];
  }
  // The columns in one pass per row, with the pending product and Q: q1
  // everywhere but on the highest state of each component. Reading state
  // c + 1 of the last column reaches the padding after the matrix, which a
  // step of 0 leaves unused.
  const double* step = m_columnStep.data();
  const double* v = m_v.data();
  const double q1 = m_q1;
  for (size_t r = 0; r < M; ++r) {
    double* row = &m_p[r * M];
    const double g = m_gain[r];
    for (size_t c = 0; c < M; ++c) row[c] += step[c] * row[c + 1] + q1 - g * v[c];
  }
  for (const size_t j : m_highest) m_p[j * M + j] += m_q0 - m_q1;
}

void CVoldKalman::Update(double y) {
  const size_t M = static_cast<size_t>(m_nStates);
  const size_t nComponents = m_h.size();
  // v = P H over the 2K non-zero entries of H, P being symmetric: the sum of
  // the rows of the measured states; S = R0 + H^T v.
  for (size_t b = 0; b < nComponents; ++b) {
    const double* row = &m_p[m_first[b] * M];
    const double h = m_h[b];
    if (b == 0) {
      for (size_t c = 0; c < M; ++c) m_v[c] = h * row[c];
    } else {
      for (size_t c = 0; c < M; ++c) m_v[c] += h * row[c];
    }
  }
  double s = m_r0, predicted = 0.0;
  for (size_t b = 0; b < nComponents; ++b) {
    s += m_h[b] * m_v[m_first[b]];
    predicted += m_h[b] * m_x[m_first[b]];
  }
  // No noise anywhere (S = 0): nothing to weigh the sample by, no update.
  const double e = s != 0.0 ? (y - predicted) / s : 0.0;
  // x += G e; P -= G (H^T P) = g v^T with g = v / S (P being symmetric),
  // left to the next prediction, which passes over P anyway.
  for (size_t r = 0; r < M; ++r) {
    m_x[r] += m_v[r] * e;
    m_gain[r] = s != 0.0 ? m_v[r] / s : 0.0;
  }
}

double CVoldKalman::Amplitude(int k) const {
  const double re = m_x[First(2 * k)], im = m_x[First(2 * k + 1)];
  return std::sqrt(re * re + im * im);
}

double CVoldKalman::Phase(int k) const { return std::atan2(m_x[First(2 * k + 1)], m_x[First(2 * k)]); }
