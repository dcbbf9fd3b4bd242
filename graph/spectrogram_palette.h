#pragma once

#include <array>
#include <span>
#include <vector>

#include "graph/graph_object.h"

// The colour scale of a spectrogram: two tables of equal length (screen and
// printer). Colour i covers the values from low + i (high - low) / n up;
// low and below (no data too) take colour 0, high and above colour n - 1,
// NaN colour 0. Drawn as an object of its own, it is a colour bar.
class CSpecPalette : public CGraphObject {
 public:
  static constexpr int kDefaultCount = 16;
  static const std::array<platform::Color, kDefaultCount> kDefaultScreenColors;
  static const std::array<platform::Color, kDefaultCount> kDefaultPrintColors;
  static constexpr double kDefaultLow = -150.0;
  static constexpr double kDefaultHigh = 0.0;

  // Direction bits 0 and 1: exactly one set puts colour 0 at the top of the bar.
  CSpecPalette(std::span<const platform::Color> screen, std::span<const platform::Color> print,
               double low, double high, int directionFlags);
  // The defaults the graph uses for a new spectrogram.
  CSpecPalette();

  // The screen table sets the count; a printer table of another length is
  // spread over it. An empty table leaves one black colour.
  void SetColors(std::span<const platform::Color> screen, std::span<const platform::Color> print);
  void SetRange(double low, double high);
  void MapValues(std::span<const double> values, std::span<int> out);
  std::span<const platform::Color> GetScreenColors() const { return m_screen; }
  std::span<const platform::Color> GetPrintColors() const { return m_print; }
  int GetColorCount() const { return static_cast<int>(m_screen.size()); }
  double GetLow() const { return m_low; }
  double GetHigh() const { return m_high; }

  int Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) override;

 private:
  int m_direction;
  std::vector<platform::Color> m_screen, m_print;
  double m_low, m_high;
};
