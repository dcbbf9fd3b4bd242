#pragma once

#include <span>
#include <vector>

// Delay-and-sum focusing of freely placed microphones onto freely placed
// points: the signal at a point is the average of the microphones'
// signals, each advanced by its travel time to the point and scaled by the
// inverse distance.
class CDelaySum {
 public:
  // For every point o and microphone a (positions as x, y, z spans of
  // equal length per set): the distance r, the delay d(o, a) = r / c in
  // samples at the rate and the gain g(o, a) = 1 / r / NA. False, and
  // nothing usable, when a point lies on a microphone or a delay or gain
  // is not a finite number (c of 0, say).
  bool Init(std::span<const double> xa, std::span<const double> ya, std::span<const double> za,
            std::span<const double> xo, std::span<const double> yo, std::span<const double> zo, double c,
            double rate);
  bool IsReady() const { return m_bReady; }
  int Microphones() const { return m_nMicrophones; }
  int Points() const { return m_nPoints; }
  double Delay(int o, int a) const { return m_delays[Pair(o, a)]; }
  double Gain(int o, int a) const { return m_gains[Pair(o, a)]; }

  // y[k] = the signal at point o at sample begin + k, k < count, from the
  // microphones' signals of `length` samples (microphone a at signals[a]):
  // the sum over a of g(o, a) s_a(n + d(o, a)), s between samples on the
  // straight line; a term is left out where floor(n + d) is negative or
  // floor(n + d) + 1 reaches the length.
  void Focus(const double* const* signals, int length, int o, int begin, int count, double* y) const;

 private:
  size_t Pair(int o, int a) const { return static_cast<size_t>(o) * static_cast<size_t>(m_nMicrophones) + a; }

  int m_nMicrophones = 0, m_nPoints = 0;
  bool m_bReady = false;
  std::vector<double> m_delays, m_gains;
};
