/*
 * Turns a client rectangle, the settings and measured text sizes into rectangles and flags for the
 * windows of a graph. The text sizes come from MeasureLayoutMetrics or from the caller's own
 * numbers; ComputeGraphLayout then sets the shown flags and lets one of two layouts set the
 * rectangles. Both layouts walk inward from the client edges, take off one band after another, and
 * split what is left into equal rows for the views of the mask. Shown and placed are independent,
 * so a hidden window can still get a rectangle.
 */
#include "graph/graph_layout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace {

using platform::Rect;

// Measured as one string in the title font: its height stands for a title line, its width for the
// room of the left z title.
constexpr wchar_t kAlphabet[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// This sample alone fixes the width of the label strips, so the plot edges don't move with the
// labels really drawn.
constexpr wchar_t kLabelReference[] = L"55:55:55.555";

// The quantities both layouts share.
struct Bands {
  // A negative tick length counts by its size. Lengths 5 and -2 give sw = 10, twice the longer
  // tick, and gs = 2, the gap between neighbouring bands.
  Bands(const SGraphLayoutSettings& s, const SLayoutMetrics& m)
      : ha(m.ha), wa(m.wa), titleH(m.titleH), lw(m.lw), lh(m.lh),
        sw(2 * std::max(std::abs(s.majorTickLen), std::abs(s.minorTickLen))),
        gs(std::abs(s.minorTickLen)), mv(s.marginTop), mh(s.marginSide), b(s.activationBarWidth) {}
  int ha, wa, titleH, lw, lh, sw, gs, mv, mh, b;
};

bool Has(uint32_t placement, uint32_t side) { return (placement & side) != 0; }

// The k-th of n views between top and bottom: tops rounded from the exact
// share, every view as high as the truncated share.
void ViewRows(int top, int bottom, int gapBand, int n, int k, int& viewTop, int& viewBottom) {
  // Rounding each top from the exact share keeps the error from adding up over the rows, while the
  // truncated height keeps the last row inside bottom. From 0 to 100 with a gap band of 6 and
  // three views, a = 88 and the share is 29.33: the rows are 0..29, 35..64 and 71..100, so one gap
  // is a pixel wider. n must not be 0; the callers only get here for a view counted in n.
  const int a = bottom - gapBand * (n - 1) - top;
  const double h = static_cast<double>(a) / n;
  viewTop = top + static_cast<int>(std::floor((gapBand + h) * k + 0.5));
  viewBottom = viewTop + a / n;
}

// Shows the windows by the visibility test and the placements (the
// rectangles come later).
void SetShown(SGraphLayout& layout, const SGraphLayoutSettings& s) {
  layout.Single(SingleWindow::kTitle).shown = s.title;
  // The waterfall layout takes these flags from the shown sums too, but reserves its bands from
  // the placement fields, so both must be filled in to match.
  layout.Single(SingleWindow::kXTopTitle).shown = Has(s.shownTitles, kSideTop);
  layout.Single(SingleWindow::kXBottomTitle).shown = Has(s.shownTitles, kSideBottom);
  layout.Single(SingleWindow::kXTopLabels).shown = Has(s.shownLabels, kSideTop);
  layout.Single(SingleWindow::kXBottomLabels).shown = Has(s.shownLabels, kSideBottom);
  for (int v = 0; v < kGraphViews; ++v) {
    if (!(s.viewMask >> v & 1)) continue;
    SViewLayout& view = layout.views[v];
    view.view.shown = true;
    view.Frame(FrameWindow::kYLeftTitle).shown = Has(s.shownTitles, kSideLeft);
    view.Frame(FrameWindow::kYRightTitle).shown = Has(s.shownTitles, kSideRight);
    view.Frame(FrameWindow::kYLeftLabels).shown = Has(s.shownLabels, kSideLeft);
    view.Frame(FrameWindow::kYRightLabels).shown = Has(s.shownLabels, kSideRight);
    view.Frame(FrameWindow::kYLeftScale).shown = Has(s.shownScales, kSideLeft);
    view.Frame(FrameWindow::kYRightScale).shown = Has(s.shownScales, kSideRight);
    view.Frame(FrameWindow::kXTopScale).shown = Has(s.shownScales, kSideTop);
    view.Frame(FrameWindow::kXBottomScale).shown = Has(s.shownScales, kSideBottom);
    view.Frame(FrameWindow::kLeftActivate).shown = s.showActivationBars;
    view.Frame(FrameWindow::kRightActivate).shown = s.showActivationBars;
    // z windows only in the waterfall layout (a waterfall in another view
    // than view 1 gets no z windows).
    const bool z = (s.waterfallViews >> v & 1) && (s.waterfallViews & 1);
    view.Frame(FrameWindow::kZLeftTitle).shown = z && Has(s.zTitleSide, kSideZLeft);
    view.Frame(FrameWindow::kZRightTitle).shown = z && Has(s.zTitleSide, kSideZRight);
    view.Frame(FrameWindow::kZLeftLabels).shown = z && Has(s.zLabelSide, kSideZLeft);
    view.Frame(FrameWindow::kZRightLabels).shown = z && Has(s.zLabelSide, kSideZRight);
    view.Frame(FrameWindow::kZLeftScale).shown = z && Has(s.zScaleSide, kSideZLeft);
    view.Frame(FrameWindow::kZRightScale).shown = z && Has(s.zScaleSide, kSideZRight);
  }
}

void Place(SPlacedWindow& window, int left, int top, int right, int bottom) {
  window.rect = {left, top, right, bottom};
  window.placed = true;
}

void PlaneLayout(const Rect& c, const SGraphLayoutSettings& s, const Bands& q, SGraphLayout& layout) {
  const auto vis = [](uint32_t shown, uint32_t side) { return Has(shown, side); };
  const int top0 = c.top + q.mv;
  const int yT = top0 + (s.title ? q.titleH : 0);
  // Each step adds a band only when its part is shown. With ha 20, lh 14, gs 2, sw 10, no title
  // and no margin, the edges from the top are 0, 22, 38 and, for the plot, 38 + 5 + 1 = 44.
  const int y1 = yT + (vis(s.shownTitles, kSideTop) ? q.ha + q.gs : 0);
  const int y2 = y1 + (vis(s.shownLabels, kSideTop) ? q.lh + q.gs : 0);
  // Only half the scale band is reserved because a scale window straddles the plot edge, its other
  // half lying over the plot.
  const int plotTop = y2 + (vis(s.shownScales, kSideTop) ? q.sw / 2 : 0) + 1;
  const int bottom0 = c.bottom - q.mv;
  const int y3 = bottom0 - (vis(s.shownTitles, kSideBottom) ? q.ha + q.gs : 0);
  const int y4 = y3 - (vis(s.shownLabels, kSideBottom) ? q.lh + q.gs : 0);
  const int plotBottom = y4 - (vis(s.shownScales, kSideBottom) ? q.sw / 2 : 0) - 1;
  // The activation bar's width is taken off even when the bars are hidden, so switching them on or
  // off doesn't move the plot.
  const int x1 = c.left + q.mh + q.b + (vis(s.shownTitles, kSideLeft) ? q.ha + q.gs : 0);
  const int x2 = x1 + (vis(s.shownLabels, kSideLeft) ? q.lw + q.gs : 0);
  const int plotLeft = x2 + (vis(s.shownScales, kSideLeft) ? q.sw / 2 : 0) + 1;
  const int x3 = c.right - q.mh - q.b - (vis(s.shownTitles, kSideRight) ? q.ha + q.gs : 0);
  const int x4 = x3 - (vis(s.shownLabels, kSideRight) ? q.lw + q.gs : 0);
  const int plotRight = x4 - (vis(s.shownScales, kSideRight) ? q.sw / 2 : 0) - 1;

  Place(layout.Single(SingleWindow::kTitle), c.left, top0, c.right, top0 + q.titleH);
  Place(layout.Single(SingleWindow::kXTopTitle), plotLeft, yT, plotRight, y1);
  // The strip ends gs short of its band, which leaves the gap on the plot's side.
  Place(layout.Single(SingleWindow::kXTopLabels), plotLeft, y1, plotRight, y1 + q.lh);
  Place(layout.Single(SingleWindow::kXBottomTitle), plotLeft, y3, plotRight, bottom0);
  Place(layout.Single(SingleWindow::kXBottomLabels), plotLeft, y3 - q.lh, plotRight, y3);

  // Counts just the bits the loop below visits. A stray higher bit would make every row too low
  // and leave empty space at the bottom.
  const int n = std::popcount(s.viewMask & 0xFFu);
  const int gapBand = q.sw / 2 + s.viewGap + 1;
  // v is the view and k its row. A hidden view uses up no row, so a mask with views 1, 6 and 8
  // fills rows 0, 1 and 2.
  for (int v = 0, k = 0; v < kGraphViews; ++v) {
    if (!(s.viewMask >> v & 1)) continue;
    int top, bottom;
    ViewRows(plotTop, plotBottom, gapBand, n, k++, top, bottom);
    SViewLayout& view = layout.views[v];
    Place(view.view, plotLeft, top, plotRight, bottom);
    Place(view.Frame(FrameWindow::kYLeftTitle), c.left + q.mh, top, x1, bottom);
    Place(view.Frame(FrameWindow::kYLeftLabels), x1, top, x1 + q.lw, bottom);
    Place(view.Frame(FrameWindow::kYLeftScale), x2, top, x2 + q.sw, bottom);
    Place(view.Frame(FrameWindow::kYRightTitle), x3, top, c.right - q.mh, bottom);
    Place(view.Frame(FrameWindow::kYRightLabels), x3 - q.lw, top, x3, bottom);
    // One pixel wider than the left scale, which keeps the plot's last column and the pixel next
    // to it covered: with x4 = 404 and sw = 10 it spans 393..404 around a plot edge at 398.
    Place(view.Frame(FrameWindow::kYRightScale), x4 - q.sw - 1, top, x4, bottom);
    // For the first row this starts exactly at y2 when the scale is shown: a view top of 44 gives
    // 38..48.
    Place(view.Frame(FrameWindow::kXTopScale), plotLeft, top - q.sw / 2 - 1, plotRight, top + q.sw / 2 - 1);
    Place(view.Frame(FrameWindow::kXBottomScale), plotLeft, bottom - q.sw / 2, plotRight, bottom + q.sw / 2 + 1);
    // The bars stick to the client edges, outside the side margin; the right one stops a pixel
    // before the edge.
    Place(view.Frame(FrameWindow::kLeftActivate), c.left, top, c.left + q.b, bottom);
    Place(view.Frame(FrameWindow::kRightActivate), c.right - q.b - 1, top, c.right - 1, bottom);
  }
}

void WaterfallLayout(const Rect& c, const SGraphLayoutSettings& s, const Bands& q, SGraphLayout& layout) {
  const double dx = s.depthX;
  const bool forward = dx >= 0;
  const auto bit = [](uint32_t placement, uint32_t side, int value) { return Has(placement, side) ? value : 0; };
  const int xL0 = c.left + q.mh + q.b;
  const int xA = xL0 + bit(s.yTitleSide, kSideLeft, q.ha + q.gs);
  // Unlike in the plane layout, the y label and scale bands are reserved whatever the settings
  // say; only the y title is optional. With a bar of 2, lw 71, gs 2 and sw 10, xB is 75 and pl is
  // 81.
  const int xB = xA + q.gs + q.lw;
  const int pl = xB + q.sw / 2 + 1;
  const int xR0 = c.right - q.mh - q.b;
  int r = bit(s.yTitleSide, kSideRight, q.gs + q.ha);
  // The right side keeps at least half a label's width free, even without a y title: lw 71 gives
  // 35.
  if (r <= q.lw / 2) r = q.lw / 2;
  const int xR1 = xR0 - r;
  const int xR2 = xR1 - q.gs - q.lw;
  const int pr = xR2 - q.sw / 2 - 1;
  const int w = pr - pl;
  // The width of one plane, as a share of the plot. The sign of dx only decides which side the
  // lower plane is on. A plot 601 wide with a depth of 0.5 gives 300.5, rounded to 301.
  const int d = static_cast<int>(std::floor(w * std::abs(dx) + 0.5));
  const int t0 = c.top + (s.title ? q.titleH : 0) + q.mv;
  const int yA = t0 + (s.xTitleSide != 0 ? (forward ? q.ha : q.ha + q.gs) : 0);
  const int yB = yA + bit(s.xLabelSide, kSideTop, q.lh);
  const int pt = yB + bit(s.xScaleSide, kSideTop, q.sw / 2) + 1;
  const int yC = c.bottom - bit(s.xTitleSide, kSideBottom, q.ha + q.gs);
  const int yD = yC - bit(s.xLabelSide, kSideBottom, q.lh + q.gs);
  const int pb = yD - bit(s.xScaleSide, kSideBottom, q.sw / 2) - 1;

  const int zSL = pl - 1 - bit(s.zScaleSide, kSideZLeft, q.sw / 2);
  const int zSR = pr - d + bit(s.zScaleSide, kSideZLeft, q.sw / 2 + 1);
  const int zLL = zSL - bit(s.zLabelSide, kSideZLeft, q.gs + q.lw);
  const int zLR = zSR - bit(s.zScaleSide, kSideZLeft, q.sw + q.gs);
  int zTL = zLL - bit(s.zTitleSide, kSideZLeft, q.gs + q.wa);
  // The left title is held at the side margin when the alphabet's width doesn't fit: zLL = 2 with
  // wa 400 and gs 2 would put it at -400.
  if (zTL <= q.mh) zTL = q.mh;
  // When the planes lean the other way, title and labels share the span, so the title ends in its
  // middle instead of a label's width before its end.
  const int zTR = forward ? zLR - bit(s.zLabelSide, kSideZLeft, q.lw + q.gs)
                          : zLR - bit(s.zLabelSide, kSideZLeft, (zLR - zLL) / 2);
  const int rSL = pl + d + 1 - bit(s.zScaleSide, kSideZRight, q.sw / 2);
  const int rSR = pr + 1 + bit(s.zScaleSide, kSideZRight, q.sw / 2);
  const int rLL = rSL + bit(s.zScaleSide, kSideZRight, q.sw + q.gs);
  const int rLR = rSR + bit(s.zLabelSide, kSideZRight, q.lw + q.gs);
  const int rTL = rLL + bit(s.zLabelSide, kSideZRight, (rLR - rLL) / 2);
  const int rTR = rLR + bit(s.zTitleSide, kSideZRight, q.lw + q.gs);

  // The x windows run along the lower left and upper right planes.
  const int xtL = forward ? pr - d : pl, xtR = forward ? pr : pl + d;
  // Forward, with pl 81, pr 682 and d 301, the lower plane spans 81..382 and the upper one
  // 381..682; a negative depth swaps the two spans.
  const int xbL = forward ? pl : pr - d, xbR = forward ? pl + d : pr;
  // The title starts at the client's top here, and the top margin follows it; in the plane layout
  // the margin comes first.
  Place(layout.Single(SingleWindow::kTitle), c.left, c.top, c.right, c.top + q.titleH);
  Place(layout.Single(SingleWindow::kXTopTitle), xtL, t0, xtR, yA);
  Place(layout.Single(SingleWindow::kXTopLabels), xtL, yA, xtR, yA + q.lh);
  Place(layout.Single(SingleWindow::kXBottomTitle), xbL, yC, xbR, c.bottom - q.mv);
  Place(layout.Single(SingleWindow::kXBottomLabels), xbL, yC - q.lh, xbR, yC);

  const int n = std::popcount(s.viewMask & 0xFFu);
  const int gapBand = q.sw / 2 + s.viewGap + 1;
  for (int v = 0, k = 0; v < kGraphViews; ++v) {
    if (!(s.viewMask >> v & 1)) continue;
    int top, bottom;
    ViewRows(pt, pb, gapBand, n, k++, top, bottom);
    // The height of one plane inside this view's row, so each view has its own pair of planes.
    const int dv = static_cast<int>(std::floor((bottom - top) * s.depthY + 0.5));
    // The left y windows follow whichever plane touches the left edge: the lower one when forward,
    // the upper one otherwise. The right windows take the other plane.
    const int ylTop = forward ? bottom - dv : top, ylBottom = forward ? bottom : top + dv;
    const int yrTop = forward ? top : bottom - dv, yrBottom = forward ? top + dv : bottom;
    SViewLayout& view = layout.views[v];
    Place(view.view, pl, top, pr, bottom);
    Place(view.Frame(FrameWindow::kYLeftTitle), xL0, ylTop, xA, ylBottom);
    Place(view.Frame(FrameWindow::kYLeftLabels), xA, ylTop, xA + q.lw, ylBottom);
    Place(view.Frame(FrameWindow::kYLeftScale), xB, ylTop, xB + q.sw, ylBottom);
    Place(view.Frame(FrameWindow::kYRightTitle), xR1, yrTop, xR0, yrBottom);
    Place(view.Frame(FrameWindow::kYRightLabels), xR1 - q.lw, yrTop, xR1, yrBottom);
    Place(view.Frame(FrameWindow::kYRightScale), xR2 - q.sw - 1, yrTop, xR2, yrBottom);
    Place(view.Frame(FrameWindow::kXTopScale), xtL, top - q.sw / 2 - 1, xtR, top + q.sw / 2 - 1);
    Place(view.Frame(FrameWindow::kXBottomScale), xbL, bottom - q.sw / 2, xbR, bottom + q.sw / 2 + 1);
    Place(view.Frame(FrameWindow::kLeftActivate), c.left, top, c.left + q.b, bottom);
    Place(view.Frame(FrameWindow::kRightActivate), c.right - q.b - 1, top, c.right - 1, bottom);
    // The bottom edge of the upper plane. The z windows reach from there down to the bottom of the
    // lower plane, the height the z axes climb.
    const int zTop = top + dv;
    Place(view.Frame(FrameWindow::kZLeftScale), zSL, zTop, zSR, bottom);
    Place(view.Frame(FrameWindow::kZLeftLabels), zLL, zTop, zLR, bottom);
    Place(view.Frame(FrameWindow::kZLeftTitle), zTL, zTop, zTR, bottom);
    Place(view.Frame(FrameWindow::kZRightScale), rSL, zTop, rSR, bottom);
    Place(view.Frame(FrameWindow::kZRightLabels), rLL, zTop, rLR, bottom);
    Place(view.Frame(FrameWindow::kZRightTitle), rTL, zTop, rTR, bottom);
  }
}

}  // namespace

SLayoutMetrics MeasureLayoutMetrics(platform::DrawingContext& dc, const SGraphLayoutSettings& settings) {
  platform::SavedContext saved(dc);
  SLayoutMetrics m;
  // The font must be set before each measurement, as the extents depend on it; the title sizes are
  // therefore read before the label font goes in.
  dc.SetFont(settings.titleFont);
  const platform::Size alphabet = dc.TextExtent(kAlphabet);
  m.ha = alphabet.cy;
  m.wa = alphabet.cx;
  // Lines times height is a whole number before the factor, and the cast drops the fraction: one
  // line of 14 pixels gives 16.8, so 16.
  m.titleH = static_cast<int>(settings.titleLines * m.ha * 1.2);
  dc.SetFont(settings.labelFont);
  const platform::Size label = dc.TextExtent(kLabelReference);
  m.lw = label.cx;
  m.lh = label.cy;
  return m;
}

SGraphLayout ComputeGraphLayout(const Rect& client, const SGraphLayoutSettings& settings,
                                const SLayoutMetrics& metrics) {
  SGraphLayout layout;
  // View 1 alone decides for the whole graph. A waterfall only in view 3 still gets the plane
  // layout and no z windows.
  layout.waterfall = (settings.waterfallViews & 1) != 0;
  SetShown(layout, settings);
  const Bands bands(settings, metrics);
  if (layout.waterfall) WaterfallLayout(client, settings, bands, layout);
  else PlaneLayout(client, settings, bands, layout);
  return layout;
}
