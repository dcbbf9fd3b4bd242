#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/draw/drawing_context.h"

namespace platform {

// A drawing context that draws nothing and writes one text line per call
// ("Polyline 0,0 4,2"), so that tests compare what an object drew. Text is
// measured in a fixed cell of 8 x 16 units per character.
class RecordingContext : public DrawingContext {
 public:
  static constexpr Size kCharCell{8, 16};

  const std::vector<std::string>& Calls() const { return m_calls; }
  // The calls that start with the word (the operation name).
  std::vector<std::string> CallsOf(std::string_view operation) const;
  void Clear() { m_calls.clear(); }

  void Save() override;
  void Restore() override;
  void SetPen(const Pen& pen) override;
  void SetBrush(Color color) override;
  void SetHollowBrush() override;
  void SetFont(const Font& font) override;
  void SetTextColor(Color color) override;
  void SetTextAlign(unsigned align) override;
  void SetBackgroundColor(Color color) override;
  Color GetBackgroundColor() const override { return m_background; }
  void IntersectClip(const Rect& rect) override;
  void SetTransform(const Transform& transform) override;
  Size DeviceToLogical(Size device) const override { return device; }
  Size LogicalToOutput(Size logical) const override { return {std::abs(logical.cx), std::abs(logical.cy)}; }
  Size TextExtent(std::wstring_view text) const override;
  void Line(Point from, Point to) override;
  void Polyline(std::span<const Point> points) override;
  void Polygon(std::span<const Point> points) override;
  void Ellipse(const Rect& bounds) override;
  void FillSolidRect(const Rect& rect, Color color) override;
  void SetPixel(Point point, Color color) override;
  void TextOut(Point at, std::wstring_view text) override;
  void DrawImage(const IndexedImage& image, const Rect& source, const Rect& target) override;

 private:
  void Record(std::string line) { m_calls.push_back(std::move(line)); }

  std::vector<std::string> m_calls;
  Color m_background = 0;
};

}  // namespace platform
