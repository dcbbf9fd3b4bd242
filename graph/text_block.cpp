#include "graph/text_block.h"

#include <algorithm>

namespace {

// A line cut after `letters` letters, blanks before the cut dropped, and an
// ellipsis that shows the cut.
std::wstring CutLine(const std::wstring& line, size_t letters) {
  std::wstring cut = line.substr(0, letters);
  cut.erase(cut.find_last_not_of(L' ') + 1);
  return cut + L'\u2026';
}

// Fits the line in `room` pixels along its direction: whole, cut as late as
// still fits, or empty when not even its first letter and the ellipsis fit.
// A block centred in a strip shorter than itself would lose both its ends to
// the strip's edges. Returns the extent of what is left.
platform::Size FitLine(platform::DrawingContext& dc, std::wstring& line, int room) {
  const platform::Size whole = dc.TextExtent(line);
  if (line.empty() || whole.cx <= room) return whole;
  size_t kept = 0;
  for (size_t low = 1, high = line.size() - 1; low <= high;) {
    const size_t mid = low + (high - low) / 2;
    if (dc.TextExtent(CutLine(line, mid)).cx <= room) {
      kept = mid;
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  line = kept == 0 ? std::wstring() : CutLine(line, kept);
  return dc.TextExtent(line);
}

}  // namespace

CText::CText(const std::wstring& text, const platform::Font& font, platform::Color screenColor,
             platform::Color printColor, uint32_t style)
    : m_font(font), m_screenColor(screenColor), m_printColor(printColor), m_style(style) {
  SetText(text);
}

void CText::SetColors(platform::Color screen, platform::Color print) {
  m_screenColor = screen;
  m_printColor = print;
}

bool CText::SetText(const std::wstring& text) {
  m_text = text;
  const int before = m_lineCount;
  m_lineCount = 1 + static_cast<int>(std::count(text.begin(), text.end(), L'\n'));
  Invalidate(true);
  return m_lineCount != before;
}

std::vector<std::wstring> CText::SplitLines() const {
  std::vector<std::wstring> lines;
  size_t start = 0;
  for (size_t end; (end = m_text.find(L'\n', start)) != std::wstring::npos; start = end + 1)
    lines.push_back(m_text.substr(start, end - start));
  lines.push_back(m_text.substr(start));
  return lines;
}

int CText::Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) {
  const int orientation = m_style & 3;
  if (!IsVisible() || orientation == 3) return 0;
  platform::SavedContext saved(dc);
  platform::Font font = m_font;
  font.escapement = orientation == 1 ? 900 : orientation == 2 ? 2700 : 0;
  dc.SetFont(font);
  if (mode == kScreen) dc.SetTextColor(m_screenColor);
  if (mode == kPrinter) dc.SetTextColor(m_printColor);
  dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);

  std::vector<std::wstring> lines = SplitLines();
  if (lines.size() > kMaxLines) lines.resize(kMaxLines);
  const int room = orientation == 0 ? rect.Width() : rect.Height();
  std::vector<platform::Size> sizes;
  int totalWidth = 0, totalHeight = 0;
  for (std::wstring& line : lines) {
    platform::Size size = FitLine(dc, line, room);
    if (orientation != 0) std::swap(size.cx, size.cy);  // "width" runs across the text on screen
    sizes.push_back(size);
    totalWidth += size.cx;
    totalHeight += size.cy;
  }
  const int across = m_style & 0xC, along = m_style & 0x30;
  const int midX = rect.left + rect.Width() / 2, midY = rect.top + rect.Height() / 2;
  if (orientation == 0) {
    int top = along == 16 ? rect.top : along == 32 ? rect.bottom - totalHeight : midY - totalHeight / 2;
    for (size_t i = 0; i < lines.size(); ++i) {
      const int w = sizes[i].cx;
      const int left = across == 4 ? rect.left : across == 8 ? rect.right - w : midX - w / 2;
      if (!lines[i].empty()) dc.TextOut({left, top}, lines[i]);
      top += sizes[i].cy;
    }
    return 0;
  }
  // Turned lines follow each other across the rectangle.
  int edge = orientation == 1 ? (across == 4 ? rect.left : across == 8 ? rect.right - totalWidth : midX - totalWidth / 2)
                              : (across == 4 ? rect.left + totalWidth : across == 8 ? rect.right : midX + totalWidth / 2);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int w = sizes[i].cx, h = sizes[i].cy;
    const int top = along == 16 ? rect.top : along == 32 ? rect.bottom - h : midY - h / 2;
    const int bottom = along == 16 ? rect.top + h : along == 32 ? rect.bottom : midY + h / 2;
    const platform::Point at = orientation == 1 ? platform::Point{edge, bottom} : platform::Point{edge, top};
    if (!lines[i].empty()) dc.TextOut(at, lines[i]);
    edge += orientation == 1 ? w : -w;
  }
  return 0;
}
