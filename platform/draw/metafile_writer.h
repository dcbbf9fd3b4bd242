#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/draw/drawing_context.h"

namespace platform {

// The screen a metafile's frame is measured on: 96 pixels per inch.
constexpr Size kReferenceScreenPixels{1920, 1080};
constexpr Size kReferenceScreenMillimetres{508, 286};

// A picture kept as the list of its draw calls. Graphs and displays draw into
// it once; it is then played into images, printer pages and previews, or
// written as an enhanced metafile (EMF). Its logical units are tenths of a
// pixel of a picture of the client size: Bounds() is the rectangle to draw
// into. Text is measured by the given function, in pixels.
class MetafileWriter : public DrawingContext {
 public:
  static constexpr int kUnitsPerPixel = 10;
  using TextMeasure = std::function<Size(const Font& font, std::wstring_view text)>;

  MetafileWriter(Size clientSize, TextMeasure measure);

  Size ClientSize() const { return m_clientSize; }
  Rect Bounds() const { return {0, 0, kUnitsPerPixel * m_clientSize.cx, kUnitsPerPixel * m_clientSize.cy}; }
  // An empty client area makes no picture.
  bool IsEmpty() const { return m_clientSize.cx <= 0 || m_clientSize.cy <= 0; }

  // The pixel size of what the recording will be played into, when it is
  // made for a page or image of another size than the client's (an empty
  // size keeps the client's): drawings that compute per output pixel ask
  // LogicalToOutput. Set before drawing.
  void SetOutputSize(Size pixels);

  // Called once the drawing is done: a Restore that memory refused to
  // record (it runs in a destructor, where a refusal must not leave) left
  // the picture unbalanced, and the refusal is thrown here instead.
  void Finish() const;

  // Plays every recorded call into the context, in the same logical units.
  void Play(DrawingContext& dc) const;
  // The enhanced metafile file: header (frame in 0.01 mm of the reference
  // screen, description "Zeq" / "Graphics Export"), the mapping of ten
  // logical units to the pixel, the calls as records and the end record.
  std::string EmfBytes() const;

  void Save() override;
  void Restore() override;
  void SetPen(const Pen& pen) override;
  void SetBrush(Color color) override;
  void SetHollowBrush() override;
  void SetFont(const Font& font) override;
  void SetTextColor(Color color) override;
  void SetTextAlign(unsigned align) override;
  void SetBackgroundColor(Color color) override;
  Color GetBackgroundColor() const override { return m_state.background; }
  void IntersectClip(const Rect& rect) override;
  void SetTransform(const Transform& transform) override;
  Size DeviceToLogical(Size device) const override;
  Size LogicalToOutput(Size logical) const override;
  Size TextExtent(std::wstring_view text) const override;
  void Line(Point from, Point to) override;
  void Polyline(std::span<const Point> points) override;
  void Polygon(std::span<const Point> points) override;
  void Ellipse(const Rect& bounds) override;
  void FillSolidRect(const Rect& rect, Color color) override;
  void SetPixel(Point point, Color color) override;
  void TextOut(Point at, std::wstring_view text) override;
  void DrawImage(const IndexedImage& image, const Rect& source, const Rect& target) override;

  // The recorded calls (public for the EMF encoder and the player).
  struct SaveCall {};
  struct RestoreCall {};
  struct BrushCall { Color color; };
  struct HollowBrushCall {};
  struct TextColorCall { Color color; };
  struct TextAlignCall { unsigned align; };
  struct BackgroundCall { Color color; };
  struct ClipCall { Rect rect; };
  struct LineCall { Point from, to; };
  struct PolylineCall { std::vector<Point> points; };
  struct PolygonCall { std::vector<Point> points; };
  struct EllipseCall { Rect bounds; };
  struct FillCall { Rect rect; Color color; };
  struct PixelCall { Point point; Color color; };
  struct TextCall { Point at; std::wstring text; };
  // The pixels of the source rectangle, copied: rows top down, width bytes each.
  struct ImageCall {
    int width, height;
    std::vector<uint8_t> bits;
    std::vector<Color> colors;
    Rect target;
  };
  using Call = std::variant<SaveCall, RestoreCall, Pen, BrushCall, HollowBrushCall, Font, TextColorCall,
                            TextAlignCall, BackgroundCall, ClipCall, Transform, LineCall, PolylineCall,
                            PolygonCall, EllipseCall, FillCall, PixelCall, TextCall, ImageCall>;
  const std::vector<Call>& Calls() const { return m_calls; }
  // Pixel size of a text, as measured while recording.
  Size MeasurePixels(const Font& font, std::wstring_view text) const { return m_measure(font, text); }

 private:
  struct State {
    Font font;
    Color background = Rgb(255, 255, 255);
  };

  Size m_clientSize;
  Size m_outputSize;  // the client size unless set
  TextMeasure m_measure;
  std::vector<Call> m_calls;
  State m_state;
  std::vector<State> m_saved;
  bool m_bRestoreLost = false;
};

}  // namespace platform
