#pragma once

#include <span>
#include <vector>

#include "dsp/vec/fft.h"

// The real FFT of one frame at a time, as the frame-wise atoms run it: the
// frame times a window, zero-padded to the transform length N (a power of
// two), turned into N/2 + 1 complex bins (N + 2 values, re and im of bin k
// at 2k and 2k + 1), and back. Init and SetWindow allocate; the transforms
// allocate nothing.
class CFrameFft {
 public:
  // N = 2^order points; false when the FFT cannot be set up.
  bool Init(int order, vec::FftScaling scaling = vec::FftScaling::kNone);
  // The window frames are multiplied by: nPoints of a window type
  // (window_functions.h) times scale, or the caller's own. Without one a
  // frame goes in as it is.
  void SetWindow(int type, size_t nPoints, double scale = 1.0);
  void SetWindow(std::vector<double> window) { m_window = std::move(window); }
  std::span<const double> Window() const { return m_window; }

  size_t Length() const { return m_points.size(); }
  // The N points in time and the N + 2 values of the bins, for the caller
  // to fill or read around the transforms.
  std::span<double> Points() { return m_points; }
  std::span<double> Bins() { return m_bins; }

  // The frame times the window into the points from nOffset on, zeros
  // around it, transformed: the bins. What would fall past the N points or
  // the window's end is left out.
  std::span<double> Forward(std::span<const double> frame, size_t nOffset = 0);
  // The points as they stand, transformed: the bins.
  std::span<double> Forward();
  // The bins transformed back: the points.
  std::span<double> Inverse();

 private:
  vec::RealFft m_fft;
  std::vector<double> m_window;
  std::vector<double> m_points;    // N
  std::vector<double> m_bins;  // N + 2
};
