/*
 * Turns spectrum values into colour indices and paints the colour scale as a bar. SetColors keeps
 * the screen and printer tables at equal length, so an index from MapValues is valid in both, and
 * Draw picks one table by its mode. MapValues works from the current range and colour count, so
 * indices made before a SetRange or SetColors call belong to the old scale.
 */
#include "graph/spectrogram_palette.h"

#include <algorithm>
#include <cmath>

using platform::Rgb;

const std::array<platform::Color, CSpecPalette::kDefaultCount> CSpecPalette::kDefaultScreenColors = {
    Rgb(0, 0, 0),      Rgb(36, 36, 18),   Rgb(36, 36, 36),   Rgb(36, 36, 48),
    Rgb(36, 36, 60),   Rgb(32, 36, 72),   Rgb(36, 28, 88),   Rgb(32, 52, 124),
    Rgb(12, 80, 128),  Rgb(0, 108, 132),  Rgb(28, 124, 108), Rgb(56, 148, 100),
    Rgb(60, 168, 80),  Rgb(100, 200, 96), Rgb(144, 216, 116), Rgb(224, 252, 180)};

const std::array<platform::Color, CSpecPalette::kDefaultCount> CSpecPalette::kDefaultPrintColors = {
    Rgb(255, 255, 255), Rgb(240, 240, 240), Rgb(226, 226, 226), Rgb(192, 192, 192),
    Rgb(178, 178, 178), Rgb(169, 169, 169), Rgb(143, 143, 143), Rgb(128, 128, 128),
    Rgb(112, 112, 112), Rgb(104, 104, 104), Rgb(88, 88, 88),    Rgb(76, 76, 76),
    Rgb(57, 57, 57),    Rgb(39, 39, 39),    Rgb(21, 21, 21),    Rgb(0, 0, 0)};

CSpecPalette::CSpecPalette(std::span<const platform::Color> screen, std::span<const platform::Color> print,
                           double low, double high, int directionFlags)
    : m_direction(directionFlags), m_low(low), m_high(high) {
  SetColors(screen, print);
}

CSpecPalette::CSpecPalette()
    : CSpecPalette(kDefaultScreenColors, kDefaultPrintColors, kDefaultLow, kDefaultHigh, 0) {}

void CSpecPalette::SetColors(std::span<const platform::Color> screen, std::span<const platform::Color> print) {
  // One empty table resets both, so the colour count stays at least 1 and index 0 can be looked up
  // in either.
  if (screen.empty() || print.empty()) {
    m_screen.assign(1, 0);
    m_print.assign(1, 0);
    return;
  }
  m_screen.assign(screen.begin(), screen.end());
  // The printer table spreads over the screen's colours: colour i of n takes
  // the printer colour at the same place of its own scale.
  m_print.resize(screen.size());
  // Multiplying before dividing keeps the index below print.size(). Four screen colours over two
  // printer colours take entries 0, 0, 1, 1; two over eight take 0 and 4.
  for (size_t i = 0; i < screen.size(); ++i) m_print[i] = print[i * print.size() / screen.size()];
}

void CSpecPalette::SetRange(double low, double high) {
  m_low = low;
  m_high = high;
}

void CSpecPalette::MapValues(std::span<const double> values, std::span<int> out) {
  const int n = GetColorCount();
  // Colours per unit of value: 16 colours over -150..0 make each 9.375 wide, so -140.625 gives
  // exactly 1 and takes colour 1.
  const double scale = n / (m_high - m_low);
  const double top = n - 1;
  const size_t count = std::min(values.size(), out.size());
  for (size_t k = 0; k < count; ++k) {
    const double v = (values[k] - m_low) * scale;
    // Written so that NaN (also from an empty range) lands on colour 0.
    out[k] = static_cast<int>(v > 0 ? (v < top ? v : top) : 0.0);
  }
}

int CSpecPalette::Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) {
  if (!IsVisible()) return 0;
  const std::vector<platform::Color>& colors = mode == kPrinter ? m_print : m_screen;
  const int n = GetColorCount();
  const int w = rect.Width(), h = rect.Height();
  const bool lowOnTop = ((m_direction & 1) != 0) != ((m_direction & 2) != 0);
  platform::SavedContext saved(dc);
  for (int i = 0; i < n; ++i) {
    const int c = lowOnTop ? i : n - 1 - i;
    // Neighbouring stripes compute their common edge by the same formula, so rounding leaves no
    // gap: with h = 100 and n = 16 the first ends at 6, where the second starts, and the last ends
    // at 100.
    dc.FillSolidRect({rect.left, rect.top + h * i / n, rect.left + w, rect.top + h * (i + 1) / n}, colors[c]);
  }
  dc.SetPen({platform::PS_SOLID, 0, 0});
  const int l = rect.left, t = rect.top;
  dc.Line({l, t}, {l, t + h - 1});
  dc.Line({l, t + h - 1}, {l + w - 1, t + h - 1});
  dc.Line({l + w - 1, t}, {l + w - 1, t + h - 1});
  // The line for i = 0 is also the top edge of the frame, which the three lines above leave open.
  for (int i = 0; i < n; ++i) dc.Line({l, t + h * i / n}, {l + w, t + h * i / n});
  return 0;
}
