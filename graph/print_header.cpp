/*
 * Draws the page header from a logo, a line of text and a rule. Sizes are worked out in
 * millimetres and converted to device units separately for each direction, as the resolutions may
 * differ. The text is measured after its font is set, and its height then decides where logo and
 * text stand.
 */
#include "graph/print_header.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kLogoAspect = 2.0;  // width / height
constexpr platform::Color kLogoBack = platform::Rgb(0, 51, 102);
constexpr platform::Color kLogoWave = platform::Rgb(255, 204, 0);

}  // namespace

void DrawPrintLogo(platform::DrawingContext& dc, const platform::Rect& rect) {
  if (rect.IsEmpty()) return;
  dc.FillSolidRect(rect, kLogoBack);
  // A decaying tone across the logo, as the program's signature.
  const int w = rect.Width();
  const int h = rect.Height();
  // One step per pixel of width, within 2 to 200; the lower bound also keeps the division by steps
  // valid.
  const int steps = std::max(2, std::min(w, 200));
  std::vector<platform::Point> wave;
  wave.reserve(static_cast<size_t>(steps) + 1);
  for (int i = 0; i <= steps; ++i) {
    const double t = static_cast<double>(i) / steps;
    // Three full periods, fading to about 8 percent at the right end. The factor 0.38 keeps the
    // curve between 12 and 88 percent of the height.
    const double y = std::exp(-2.5 * t) * std::sin(t * 6 * M_PI) * 0.38;
    wave.push_back({rect.left + static_cast<int>(t * (w - 1)), rect.top + static_cast<int>((0.5 - y) * h)});
  }
  dc.SetPen({platform::PS_SOLID, std::max(1, h / 12), kLogoWave, true});
  dc.Polyline(wave);
}

void DrawPrintHeader(platform::DrawingContext& dc, const SPrintDevice& device, const std::wstring& text,
                     float headerCm) {
  platform::SavedContext saved(dc);
  // Leaves 3 mm of the band for the rule: a 1.5 cm header gives a logo 12 mm high and 24 mm wide,
  // with the rule at 13.5 mm.
  const double logoMm = (headerCm - 0.3) * 10.0;
  const int hb = MillimetresToDeviceY(device, logoMm);
  const int wb = MillimetresToDeviceX(device, kLogoAspect * logoMm);
  dc.SetFont({100, L"Arial Unicode MS"});
  dc.SetTextColor(platform::Rgb(0, 0, 0));
  dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
  const int textX = wb + MillimetresToDeviceX(device, 5.0);
  // An empty text is measured as a space, so it still has a line's height for the centring below.
  const int textH = dc.TextExtent(text.empty() ? std::wstring_view(L" ") : std::wstring_view(text)).cy;
  int logoTop = 0;
  int textTop = 0;
  // The lower of the two is centred on the higher: a logo of 120 and text of 40 put the text at
  // 40.
  if (hb >= textH) textTop = hb / 2 - textH / 2;
  else logoTop = textH / 2 - hb / 2;
  DrawPrintLogo(dc, {0, logoTop, wb, logoTop + hb});
  {
    // The inner scope ends the clip before the rule is drawn, which starts left of the text.
    platform::SavedContext clipped(dc);
    dc.IntersectClip({textX, textTop, device.m_nResolutionX, textTop + textH});
    dc.TextOut({textX, textTop}, text);
  }
  const int ruleY = MillimetresToDeviceY(device, headerCm * 10.0) - MillimetresToDeviceY(device, 3.0) / 2;
  dc.SetPen({platform::PS_SOLID, 1, platform::Rgb(0, 0, 0)});
  dc.Line({0, ruleY}, {device.m_nResolutionX, ruleY});
}
