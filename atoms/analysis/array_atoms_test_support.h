#pragma once

// What the microphone-array atoms' tests share: the recording of a point
// source by a planar array, as TESTARRAY makes it, and the parameters of
// their circuits.

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "atoms/analysis/analysis_atoms_test_support.h"

struct SPointSource {
  int m_nx = 2, m_ny = 2;
  double m_dx = 0.1, m_dy = 0.1, m_frequency = 1000.0, m_x0 = 0.0, m_y0 = 0.0, m_z0 = 0.5, m_c = 340.0;

  // Microphone (i, j)'s distance to the source.
  double Distance(int i, int j) const {
    const double x = (i - 0.5 * (m_nx - 1)) * m_dx + m_x0, y = (j - 0.5 * (m_ny - 1)) * m_dy + m_y0;
    return std::sqrt(x * x + y * y + m_z0 * m_z0);
  }
  double Sample(int channel, int n, double rate) const {
    const double r = Distance(channel % m_nx, channel / m_nx);
    return std::cos(2.0 * std::numbers::pi * m_frequency * (n / rate - r / m_c)) / r;
  }
  // Interleaved frames of all channels.
  std::vector<float> Frames(int length, double rate) const {
    const int channels = m_nx * m_ny;
    std::vector<float> frames(static_cast<size_t>(length * channels));
    for (int n = 0; n < length; ++n)
      for (int m = 0; m < channels; ++m)
        frames[static_cast<size_t>(n * channels + m)] = static_cast<float>(Sample(m, n, rate));
    return frames;
  }
};
