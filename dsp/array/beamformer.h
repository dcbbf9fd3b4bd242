#pragma once

#include <vector>

// Focused delay-and-sum beamforming of a planar microphone array onto a
// parallel plane: for every output point the microphones' signals, each
// shifted by its extra travel time and weighted, are summed, windowed and
// transformed, and one bin of that spectrum is the map's value.
//
// Microphones on the centred NX x NY grid (channel i + NX j at
// ((i - (NX - 1)/2) DX, (j - (NY - 1)/2) DY)), output points on the centred
// NOX x NOY grid at distance Z (point p + NOX q). Everything is allocated by
// the constructor; the other calls allocate nothing.
class CBeamformer {
 public:
  // Sizes of at least 1 each; nspec the transform length N.
  CBeamformer(int nx, int ny, int nox, int noy, int nspec);

  // The microphone weights (Gaussian shading, the centre 1 and a microphone
  // a quarter of the array's width off the centre exp(-1/2) in that
  // direction, or all 1), and for every microphone and point the distance r,
  // the delay (r - |Z|) / C in samples at the rate and the gain r / M times
  // the microphone's weight.
  void SetGeometry(double dx, double dy, double dox, double doy, double z, double c, double rate, bool gaussian);
  // The map of bin 1 <= bin < N/2 from blocks of `length` samples per
  // channel (channel m at blocks[m]): per point b[n] = sum over microphones
  // of gain s_m(n + delay + offset), n = 0 .. N - 1 (s between samples on
  // the straight line, 0 outside the block), times the window
  // 2 sin(pi n / N), transformed forward (exponent negative); re[p], im[p]
  // its bin. False for a bin outside the range (nothing written).
  bool Map(const double* const* blocks, int length, double offset, int bin, double* re, double* im);

  int Channels() const { return m_nChannels; }
  int Points() const { return m_nPoints; }
  const double* Weights() const { return m_weights.data(); }
  // Of microphone m and point p at [m + M p].
  const double* Delays() const { return m_delays.data(); }
  const double* Gains() const { return m_gains.data(); }

 private:
  int m_nSpec;
  std::vector<double> m_fftWork, m_window, m_sum;
  std::vector<double> m_weights, m_delays, m_gains;
  int m_nx, m_ny, m_nox, m_noy, m_nChannels, m_nPoints;
};
