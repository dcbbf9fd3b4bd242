#pragma once

#include <string>
#include <vector>

#include "graph/graph_object.h"

// A block of text lines laid out in a rectangle: the graph title and the axis
// titles. Style bits 0-1 turn it (0 horizontal, 1 running upwards, 2 running
// downwards, 3 hidden); bits 2-3 align it across (0 centred, 4 left, 8
// right), bits 4-5 along (0 centred, 16 top, 32 bottom). At most 10 lines
// are drawn. A line longer than the rectangle along its direction ends in an
// ellipsis where it is cut, or is left out when not even its first letter
// fits with one.
class CText : public CGraphObject {
 public:
  static constexpr int kMaxLines = 10;

  CText(const std::wstring& text, const platform::Font& font, platform::Color screenColor,
        platform::Color printColor, uint32_t style);

  // True when the number of lines changed (the graph lays out again).
  bool SetText(const std::wstring& text);
  int GetLineCount() const { return m_lineCount; }
  // Lines separated by "\n"; a "\r" before it stays in the line.
  std::vector<std::wstring> SplitLines() const;
  void SetStyle(uint32_t style) { m_style = style; }
  void SetFont(const platform::Font& font) { m_font = font; }
  void SetColors(platform::Color screen, platform::Color print);
  int Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) override;

 private:
  platform::Font m_font;
  platform::Color m_screenColor, m_printColor;
  std::wstring m_text;
  uint32_t m_style;
  int m_lineCount = 1;
};
