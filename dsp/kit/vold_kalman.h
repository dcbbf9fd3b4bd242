#pragma once

#include <span>
#include <vector>

// A Kalman filter over the Vold-Kalman model of the complex envelopes of
// several shaft orders. Each order k has an envelope a_k = re + i im; each of
// the 2K parts (re of order k is component 2k, im component 2k + 1) has D
// states, its value and its first D - 1 rates of change per second, the
// highest driven by noise of variance q0 (every other pair of states by the
// covariance q1). The signal is y = sum over k of 2 |a_k| cos(theta_k +
// arg a_k) with theta_k = 2 pi order_k x shaft angle, measured with noise of
// variance r0. State and covariance carry from one block to the next.
//
// The transition is block-diagonal and the measurement touches only the
// first state of each component, so a sample costs O(M^2) for M = 2 K D
// states, never a dense M^3 product.
class CVoldKalman {
 public:
  // K >= 1 orders, D >= 1, the sample period T > 0; state and covariance 0.
  CVoldKalman(std::span<const double> orders, int d, double period, double q0, double q1, double r0);

  // Sets the shaft angle back to 0; the filter keeps its state.
  void RestartAngle() { m_angle = 0.0; }
  // One sample: the shaft turns by T x speed, then the state is predicted and
  // updated with y (an update is skipped when the innovation variance is 0).
  void Step(double y, double speed);

  int Orders() const { return m_nOrders; }
  double Amplitude(int k) const;
  float Phase(int k) const;  // radians, -pi .. pi, in single precision as the waves keep it

 private:
  // The first state of component b.
  size_t First(int b) const { return static_cast<size_t>(b) * static_cast<size_t>(m_nD); }
  void Predict();
  void Update(double y);

  int m_nOrders, m_nD, m_nStates;
  double m_period, m_q0, m_q1, m_r0;
  double m_angle = 0.0;
  std::vector<double> m_orders;
  bool m_bWholeOrders;  // every order a whole number from 1 to 1024
  std::vector<double> m_x;  // M
  std::vector<double> m_p;  // M x M, row-major, symmetric (less the pending product), and one of padding
  std::vector<double> m_h;  // the measurement of each component's first state
  // P H and the gain P H / S of the last update, whose product P takes at
  // the next prediction.
  std::vector<double> m_v, m_gain;
  // The first state of each component, the states below its highest (in
  // ascending order) and its highest.
  std::vector<size_t> m_first, m_lower, m_highest;
  std::vector<double> m_columnStep;  // T for the states below the highest, else 0
};
