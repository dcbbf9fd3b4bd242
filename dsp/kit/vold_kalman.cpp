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
      m_p(m_x.size() * m_x.size(), 0.0),
      m_h(2 * orders.size(), 0.0),
      m_v(m_x.size(), 0.0) {}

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
  const int nComponents = 2 * m_nOrders;
  // x = F x and P = F P F^T: within each component, state j takes T times
  // state j + 1 (ascending, so each reads the state before its own change).
  for (int b = 0; b < nComponents; ++b) {
    for (size_t j = First(b); j + 1 < First(b + 1); ++j) {
      m_x[j] += T * m_x[j + 1];
      double* row = &m_p[j * M];
      const double* next = row + M;
      for (size_t c = 0; c < M; ++c) row[c] += T * next[c];
    }
  }
  for (size_t r = 0; r < M; ++r) {
    double* row = &m_p[r * M];
    for (int b = 0; b < nComponents; ++b)
      for (size_t j = First(b); j + 1 < First(b + 1); ++j) row[j] += T * row[j + 1];
    // Q: q1 everywhere but on the highest state of each component.
    for (size_t c = 0; c < M; ++c) row[c] += m_q1;
    if ((r + 1) % static_cast<size_t>(m_nD) == 0) row[r] += m_q0 - m_q1;
  }
}

void CVoldKalman::Update(double y) {
  const size_t M = static_cast<size_t>(m_nStates);
  const int nComponents = 2 * m_nOrders;
  // v = P H over the 2K non-zero entries of H; S = R0 + H^T v.
  double predicted = 0.0;
  for (size_t r = 0; r < M; ++r) {
    const double* row = &m_p[r * M];
    double sum = 0.0;
    for (int b = 0; b < nComponents; ++b) sum += row[First(b)] * m_h[static_cast<size_t>(b)];
    m_v[r] = sum;
  }
  double s = m_r0;
  for (int b = 0; b < nComponents; ++b) {
    s += m_h[static_cast<size_t>(b)] * m_v[First(b)];
    predicted += m_h[static_cast<size_t>(b)] * m_x[First(b)];
  }
  if (s == 0.0) return;  // no noise anywhere: nothing to weigh the sample by
  // x += G e and P -= G (H^T P) = v v^T / S, P being symmetric.
  const double e = (y - predicted) / s;
  for (size_t r = 0; r < M; ++r) {
    m_x[r] += m_v[r] * e;
    const double g = m_v[r] / s;
    double* row = &m_p[r * M];
    for (size_t c = 0; c < M; ++c) row[c] -= g * m_v[c];
  }
}

double CVoldKalman::Amplitude(int k) const {
  const double re = m_x[First(2 * k)], im = m_x[First(2 * k + 1)];
  return std::sqrt(re * re + im * im);
}

double CVoldKalman::Phase(int k) const { return std::atan2(m_x[First(2 * k + 1)], m_x[First(2 * k)]); }
