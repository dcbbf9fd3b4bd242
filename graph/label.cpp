/*
 * Lays out and draws the labels and the caption of one axis side. SetLabels fills the label list,
 * either generated from the range or copied from the user's labels. Draw then clears the
 * background, computes one cell per label and a rectangle for the caption, and outputs the labels
 * that fit. Cells and caption are measured with the font selected in the context, and both follow
 * the screen anchor: 1, 2, 4 and 8 run along one direction, 5, 6, 9 and 10 along a diagonal.
 */
#include "graph/label.h"

#include "graph/coordinate_object.h"
#include "graph/decimal_places.h"

namespace {
constexpr std::wstring_view kReferenceText = L"55:55:55.555";
}  // namespace

CLabel::CLabel(double min, double max, double origin, double step, const platform::Font& font,
               platform::Color screenColor, platform::Color printColor, uint32_t side,
               std::wstring caption)
    : CLabellingObject(min, max, origin, step),
      m_font(font),
      m_screenColor(screenColor),
      m_printColor(printColor),
      m_caption(std::move(caption)) {
  SetSide(side);
  // The text is aligned towards the plot: labels to the left of it end at a common right edge,
  // labels to the right of it start at a common left edge.
  if (side == kSideLeft || side == kSideZLeft) {
    m_alignment = kRightAligned;
    SetAnchor(kUpward);
  } else if (side == kSideRight || side == kSideZRight) {
    m_alignment = kLeftAligned;
    SetAnchor(kUpward);
  } else {
    m_alignment = kCentred;
    SetAnchor(kRightward);
  }
}

void CLabel::SetColors(platform::Color screen, platform::Color print) {
  m_screenColor = screen;
  m_printColor = print;
}

const std::wstring& CLabel::GetFormat() {
  if (m_format.empty()) m_format = L"%0." + std::to_wstring(GetDecimalPlaces(m_step)) + L"f";
  return m_format;
}

void CLabel::SetLabels(double min, double max, double origin, double step, const SAxisLabels& user) {
  // The range goes first because GetFormat derives an empty format from m_step, and the format
  // must be in place before Generate makes the texts.
  SetRange(min, max, origin, step);
  if (user.texts.empty()) {
    m_labels.format = GetFormat();
    m_labels.Generate(min, max, origin, step);
  } else {
    m_labels.format.clear();
    m_labels = user;
  }
}

std::vector<platform::Rect> CLabel::ComputeLabelRects(platform::DrawingContext& dc,
                                                      const platform::Rect& rect) {
  const platform::Size ref = dc.TextExtent(kReferenceText);
  const int w = ref.cx, h = ref.cy;
  const int cx = rect.left + rect.Width() / 2, cy = rect.top + rect.Height() / 2;
  int left = rect.left, right = rect.right, width = rect.Width();
  const int a = GetScreenAnchor();
  // On a diagonal the outer cells would stick out sideways, so the points are drawn in by half a
  // cell at each end. With a width of 200 and a reference width of 96 they run from 48 to 152.
  if (a != 1 && a != 2 && a != 4 && a != 8 && (m_alignment == kRightAligned || m_alignment == kLeftAligned)) {
    width -= w;
    left += w / 2;
    right -= w / 2;
  }
  const platform::Rect r{0, 0, width, rect.Height()};
  // Values and texts may differ in number; the shorter list decides.
  const size_t n = std::min<size_t>(m_labels.ticks.values.size(), m_labels.texts.size());
  std::vector<platform::Rect> cells(n);
  for (size_t i = 0; i < n; ++i) {
    const double v = m_labels.ticks.values[i];
    const int px = ValueToPixelX(v, m_min, m_max, r);
    const int py = ValueToPixelY(v, m_min, m_max, r);
    int x, y;
    switch (a) {
      case 1: x = left + px, y = cy; break;
      case 4: x = cx, y = rect.bottom - py; break;
      case 8: x = cx, y = rect.top + py; break;
      case 5: x = left + px, y = rect.bottom - py; break;
      case 6: x = right - px, y = rect.bottom - py; break;
      case 9: x = left + px, y = rect.top + py; break;
      case 10: x = right - px, y = rect.top + py; break;
      default: x = right - px, y = cy; break;
    }
    // The cell has the size of the reference text, not of the label, and is centred on the value's
    // point. Draw measures the real text later.
    cells[i] = {x - w / 2, y - h / 2, x + w / 2, y + h / 2};
  }
  return cells;
}

// Puts the caption where the large values lie: for anchor 2, whose x is right - px, that is the
// left end. On the four straight anchors it keeps half a reference text away from that end. On the
// diagonals it gets a corner field of reference size, whatever its own extent.
platform::Rect CLabel::CaptionRect(platform::DrawingContext& dc, const platform::Rect& r) {
  if (m_caption.empty()) return {};
  const platform::Size ref = dc.TextExtent(kReferenceText);
  const platform::Size cap = dc.TextExtent(m_caption);
  const int w = ref.cx, h = ref.cy, cw = cap.cx, ch = cap.cy;
  const int c = r.top + r.Height() / 2;
  switch (GetScreenAnchor()) {
    case 2: return {r.left + w / 2, c - ch / 2, r.left + w / 2 + cw, c + ch / 2};
    case 4: return {r.left, r.bottom - h / 2 - ch, r.right, r.bottom - h / 2};
    case 8: return {r.left, r.top + h / 2, r.right, r.top + h / 2 + ch};
    case 5: return {r.right - w, r.bottom - h, r.right, r.bottom};
    case 6: return {r.left, r.bottom - h, r.left + w, r.bottom};
    case 9: return {r.right - w, r.top + h / 2, r.right, r.top + h / 2 + h};
    case 10: return {r.left, r.top + h / 2, r.left + w, r.top + h / 2 + h};
    default: return {r.right - w / 2 - cw, c - ch / 2, r.right - w / 2, c + ch / 2};
  }
}

void CLabel::ClearArea(platform::DrawingContext& dc, const platform::Rect& r, platform::Size ref) {
  const platform::Color background = dc.GetBackgroundColor();
  const int a = GetScreenAnchor();
  const bool fiveOrTen = a == 5 || a == 10;
  const int w = ref.cx;
  // Labels of the Z sides run along a slant, so a four-cornered shape with one slanted edge is
  // cleared instead of the whole rectangle. For the Z-left side with anchor 5, a width of 200 and
  // a reference width of 96, that edge runs from x = 96 at the top to x = 200 at the bottom.
  if (GetSide() == kSideZLeft || GetSide() == kSideZRight) {
    std::vector<platform::Point> polygon;
    if (GetSide() == kSideZLeft) {
      polygon = {{r.left, r.bottom}, {r.left, r.top}};
      if (fiveOrTen) polygon.insert(polygon.end(), {{r.left + w, r.top}, {r.right, r.bottom}});
      else polygon.insert(polygon.end(), {{r.right, r.top}, {r.left + w, r.bottom}});
    } else {
      polygon = {{r.right, r.bottom}, {r.right, r.top}};
      if (fiveOrTen) polygon.insert(polygon.end(), {{r.left, r.top}, {r.right - w, r.bottom}});
      else polygon.insert(polygon.end(), {{r.right - w, r.top}, {r.left, r.bottom}});
    }
    platform::SavedContext saved(dc);
    // Polygon also strokes its outline, so the pen must have the background color too.
    dc.SetPen({platform::PS_SOLID, 1, background});
    dc.SetBrush(background);
    dc.Polygon(polygon);
  } else {
    dc.FillSolidRect(r, background);
  }
}

int CLabel::Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) {
  if (!IsVisible()) return 0;
  platform::SavedContext saved(dc);
  // Must come before the measuring below: ComputeLabelRects and CaptionRect use the font in the
  // context and do not select m_font themselves.
  dc.SetFont(m_font);
  const platform::Size ref = dc.TextExtent(kReferenceText);
  if (mode == kScreen) dc.SetTextColor(m_screenColor);
  else if (mode == kPrinter) dc.SetTextColor(m_printColor);
  // Clearing has to precede the text, which it would otherwise wipe out.
  ClearArea(dc, rect, ref);

  const std::vector<platform::Rect> cells = ComputeLabelRects(dc, rect);
  dc.SetTextAlign(m_alignment == kRightAligned ? platform::TA_RIGHT
                  : m_alignment == kCentred    ? platform::TA_CENTER
                                               : platform::TA_LEFT);
  const platform::Rect caption = CaptionRect(dc, rect);
  const int w = ref.cx;
  // Starts at the first cell even if that label is then skipped. If cell 0 spans -48..48, a cell
  // at 32..128 is still blocked and one at 72..168 is free.
  const platform::Rect* last = cells.empty() ? nullptr : &cells[0];
  for (size_t i = 0; i < cells.size(); ++i) {
    const platform::Rect& c = cells[i];
    const std::wstring& text = m_labels.texts[i];
    const int cw = dc.TextExtent(text).cx;
    if (c.bottom > rect.bottom || c.top < rect.top) continue;
    // These tests use the width of the actual text, so a short label may be drawn although its
    // cell sticks out at the side.
    if (m_alignment == kRightAligned && (c.right - cw < rect.left || c.right > rect.right)) continue;
    if (m_alignment == kCentred &&
        (c.left + w / 2 - cw / 2 < rect.left || c.left + w / 2 + cw / 2 > rect.right))
      continue;
    if (m_alignment == kLeftAligned && (c.left < rect.left || c.left + cw > rect.right)) continue;
    // The check for i > 0 keeps the first cell from being compared with itself. Later cells are
    // compared with the last label drawn, since skipped ones do not move the pointer.
    if ((i > 0 && c.Intersects(*last)) || c.Intersects(caption)) continue;
    if (m_alignment == kRightAligned) dc.TextOut({c.right, c.top}, text);
    else if (m_alignment == kCentred) dc.TextOut({c.left + c.Width() / 2, c.top}, text);
    else dc.TextOut({c.left, c.top}, text);
    last = &c;
  }
  if (!m_caption.empty()) {
    // The text alignment set above applies here as well, so x must be the right edge, the middle
    // or the left edge to match.
    if (m_alignment == kRightAligned) dc.TextOut({caption.right, caption.top}, m_caption);
    else if (m_alignment == kCentred)
      dc.TextOut({caption.left + caption.Width() / 2, caption.top}, m_caption);
    else dc.TextOut({caption.left, caption.top}, m_caption);
  }
  return 0;
}
