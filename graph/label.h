#pragma once

#include <string>
#include <vector>

#include "graph/labelling_object.h"
#include "graph/tick_values.h"

// The tick labels of one axis side with an optional caption. Each label
// stands in a cell the size of the reference text "55:55:55.555"; labels
// that would leave the rectangle, touch the last label drawn or the caption
// are left out.
class CLabel : public CLabellingObject {
 public:
  enum Alignment { kRightAligned = 16, kLeftAligned = 32, kCentred = 64 };

  CLabel(double min, double max, double origin, double step, const platform::Font& font,
         platform::Color screenColor, platform::Color printColor, uint32_t side, std::wstring caption);

  void SetFormat(std::wstring format) { m_format = std::move(format); }
  // The format, made from the step when empty ("%0.1f" for 0.25) and then kept.
  const std::wstring& GetFormat();
  // Regular labels from the range, or a copy of the user's when they have texts.
  void SetLabels(double min, double max, double origin, double step, const SAxisLabels& user);
  const SAxisLabels& GetLabels() const { return m_labels; }
  void SetFont(const platform::Font& font) { m_font = font; }
  void SetColors(platform::Color screen, platform::Color print);
  void SetCaption(std::wstring caption) { m_caption = std::move(caption); }

  std::vector<platform::Rect> ComputeLabelRects(platform::DrawingContext& dc, const platform::Rect& rect);
  platform::Rect CaptionRect(platform::DrawingContext& dc, const platform::Rect& rect);
  int Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) override;

 private:
  void ClearArea(platform::DrawingContext& dc, const platform::Rect& rect, platform::Size reference);

  platform::Font m_font;
  platform::Color m_screenColor, m_printColor;
  std::wstring m_format = L"%0.2f";
  std::wstring m_caption;
  SAxisLabels m_labels;
  int m_alignment;
};
