/*
 * Computes and paints a small sketch of a page. ComputePreviewGeometry fits the sheet into the
 * item, then scales header, margins and sizes from centimetres to pixels of that sheet;
 * DrawPreview fills the resulting rectangles from back to front, so their order matters. An empty
 * sheet stands for input that cannot be drawn: the three rectangles are then equal and nothing is
 * painted.
 */
#include "graph/print_preview_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds halves up, below zero too, where a bare cast would cut towards zero.
int RoundPreview(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// A sheet flatter than the area takes its full width, otherwise its full height. For 21 x 29.5 in
// 100 x 150 from (1, 1) the ratio 1.405 is below 1.5; half the height is cut to 70, so the sheet
// runs from row 76 - 70 = 6 to 146.
platform::Rect FitPage(float paperWidth, float paperHeight, const platform::Rect& area) {
  const int areaW = area.Width();
  const int areaH = area.Height();
  if (paperWidth <= 0 || paperHeight <= 0 || areaW <= 0 || areaH <= 0) return {area.left, area.top, area.left, area.top};
  const double centreX = area.left + areaW / 2.0;
  const double centreY = area.top + areaH / 2.0;
  const double ratio = static_cast<double>(paperHeight) / paperWidth;
  if (ratio < static_cast<double>(areaH) / areaW) {
    const int halfH = static_cast<int>(areaW * ratio / 2.0);
    const int top = static_cast<int>(centreY) - halfH;
    return {area.left, top, area.right, top + 2 * halfH};
  }
  const int halfW = static_cast<int>(areaH / ratio / 2.0);
  const int left = static_cast<int>(centreX) - halfW;
  return {left, area.top, left + 2 * halfW, area.bottom};
}

}  // namespace

SPreviewGeometry ComputePreviewGeometry(const SPreviewLayout& l, const platform::Rect& item) {
  SPreviewGeometry g;
  g.m_page = FitPage(l.m_fPaperWidth, l.m_fPaperHeight, {item.left + 1, item.top + 1, item.right - 3, item.bottom - 3});
  // Leaving here also keeps a paper size of zero out of the divisions below.
  if (g.m_page.IsEmpty()) {
    g.m_layout = g.m_picture = g.m_page;
    return g;
  }
  const double w = l.m_fPaperWidth;
  const double h = l.m_fPaperHeight;
  const double pageW = g.m_page.Width();
  const double pageH = g.m_page.Height();
  // Stays unrounded because the margin is added to it: 10.746 + 4.746 = 15.49 gives row 15, while
  // starting from the rounded 11 would give 16.
  const double headerBottom = g.m_page.top + l.m_fHeaderHeight / h * pageH;
  double layoutRight = g.m_page.right;
  double layoutBottom = g.m_page.bottom;
  if (l.m_nPageLayout == 1 || l.m_nPageLayout == 2) layoutBottom = headerBottom + (g.m_page.bottom - headerBottom) / 2;
  if (l.m_nPageLayout == 2) layoutRight = g.m_page.left + pageW / 2;
  g.m_layout = {g.m_page.left, RoundPreview(headerBottom), RoundPreview(layoutRight), RoundPreview(layoutBottom)};

  const double left = g.m_page.left + l.m_fMarginLeft / w * pageW;
  const double top = headerBottom + l.m_fMarginTop / h * pageH;
  double right = layoutRight - l.m_fMarginRight / w * pageW;
  double bottom = layoutBottom - l.m_fMarginBottom / h * pageH;
  if (l.m_nPageLayout >= 3 && l.m_nPageLayout <= 5) {
    // A free size is measured from the left and top margins; the right and bottom margins no
    // longer count.
    right = left + l.m_fWidth / w * pageW;
    bottom = top + l.m_fHeight / h * pageH;
  }
  g.m_picture = {RoundPreview(left), RoundPreview(top), RoundPreview(right), RoundPreview(bottom)};
  return g;
}

void DrawPreview(platform::DrawingContext& dc, const SPreviewGeometry& g) {
  const platform::Rect& page = g.m_page;
  if (page.IsEmpty()) return;
  dc.FillSolidRect({page.left + 3, page.top + 3, page.right + 3, page.bottom + 3}, platform::Rgb(0, 0, 0));
  dc.FillSolidRect({page.left - 1, page.top - 1, page.right + 1, page.bottom + 1}, platform::Rgb(0, 0, 0));
  dc.FillSolidRect(page, platform::Rgb(92, 92, 92));
  dc.FillSolidRect(g.m_layout, platform::Rgb(192, 192, 192));
  const platform::Rect picture{std::max(g.m_picture.left, page.left), std::max(g.m_picture.top, page.top),
                               std::min(g.m_picture.right, page.right), std::min(g.m_picture.bottom, page.bottom)};
  if (!picture.IsEmpty()) dc.FillSolidRect(picture, platform::Rgb(255, 255, 255));
}
