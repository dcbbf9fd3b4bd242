#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int cx = 0;
  int cy = 0;
  bool operator==(const Size&) const = default;
};

// Edges as in a window: right and bottom lie just outside the rectangle.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Intersects(const Rect& other) const {
    return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
  }
  bool operator==(const Rect&) const = default;
};

// A colour as 0x00BBGGRR: red in the low byte, as colour values of macros hold it.
using Color = uint32_t;
constexpr Color Rgb(int r, int g, int b) {
  return static_cast<Color>(r & 0xFF) | static_cast<Color>(g & 0xFF) << 8 |
         static_cast<Color>(b & 0xFF) << 16;
}
constexpr int RedOf(Color c) { return c & 0xFF; }
constexpr int GreenOf(Color c) { return (c >> 8) & 0xFF; }
constexpr int BlueOf(Color c) { return (c >> 16) & 0xFF; }
// Red, green and blue complemented; the top byte kept.
constexpr Color InvertColor(Color c) { return c ^ 0x00FFFFFFu; }

enum PenStyle : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5 };

// Width 0, and any width up to one pixel of the context, is one pixel of the
// device the drawing ends up on, whatever the scale; wider pens scale.
struct Pen {
  int style = PS_SOLID;
  int width = 0;
  Color color = 0;
  bool round = false;  // round ends and joins (wide printer pens)
  bool operator==(const Pen&) const = default;
};

// Height in tenths of a point; escapement in tenths of a degree, counter-clockwise.
struct Font {
  int height = 100;
  std::wstring face;  // empty: the default sans face
  int weight = 0;     // 700 is bold
  bool italic = false;
  bool underline = false;
  int escapement = 0;
  bool operator==(const Font&) const = default;
};

// Reference point of TextOut: one horizontal and one vertical choice, or'ed.
enum TextAlign : unsigned {
  TA_LEFT = 0,
  TA_RIGHT = 2,
  TA_CENTER = 6,
  TA_TOP = 0,
  TA_BOTTOM = 8,
  TA_BASELINE = 24,
};

// An 8-bit image whose bytes index a colour table, rows top down, each row
// stride bytes long. Spectrograms keep their picture in one.
struct IndexedImage {
  const uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  std::span<const Color> colors;
};

// Logical to device: x' = m11 x + m21 y + dx, y' = m12 x + m22 y + dy.
struct Transform {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
  bool operator==(const Transform&) const = default;
};

// Where graph objects draw: the screen back buffer, a bitmap, a printer page,
// a PDF file or a recorder. Coordinates are logical units; a surface may
// scale them (pictures and printers use ten logical units per pixel). Lines
// drawn with Line leave out their end point; polylines draw every vertex.
class DrawingContext {
 public:
  virtual ~DrawingContext() = default;

  // Save pushes pen, brush, font, colours, alignment, clip and transform; Restore pops them.
  virtual void Save() = 0;
  virtual void Restore() = 0;

  virtual void SetPen(const Pen& pen) = 0;
  // A solid brush of the colour fills polygons and ellipses; a hollow brush fills nothing.
  virtual void SetBrush(Color color) = 0;
  virtual void SetHollowBrush() = 0;
  virtual void SetFont(const Font& font) = 0;
  virtual void SetTextColor(Color color) = 0;
  virtual void SetTextAlign(unsigned align) = 0;
  virtual void SetBackgroundColor(Color color) = 0;
  virtual Color GetBackgroundColor() const = 0;

  virtual void IntersectClip(const Rect& rect) = 0;
  virtual void SetTransform(const Transform& transform) = 0;
  // Logical size of a size in device pixels (both positive).
  virtual Size DeviceToLogical(Size device) const = 0;
  // Pixels that a logical size covers where the drawing ends up (both
  // positive): on the device itself, or for a recording on the page or
  // image it is played into.
  virtual Size LogicalToOutput(Size logical) const = 0;
  virtual Size TextExtent(std::wstring_view text) const = 0;

  virtual void Line(Point from, Point to) = 0;
  virtual void Polyline(std::span<const Point> points) = 0;
  virtual void Polygon(std::span<const Point> points) = 0;
  virtual void Ellipse(const Rect& bounds) = 0;
  virtual void FillSolidRect(const Rect& rect, Color color) = 0;
  virtual void SetPixel(Point point, Color color) = 0;
  virtual void TextOut(Point at, std::wstring_view text) = 0;
  // Copies the source rectangle of the image into the target rectangle,
  // stretched when the sizes differ (nearest pixel).
  virtual void DrawImage(const IndexedImage& image, const Rect& source, const Rect& target) = 0;
};

// Saves the context for one scope.
class SavedContext {
 public:
  explicit SavedContext(DrawingContext& dc) : m_dc(dc) { m_dc.Save(); }
  ~SavedContext() { m_dc.Restore(); }
  SavedContext(const SavedContext&) = delete;
  SavedContext& operator=(const SavedContext&) = delete;

 private:
  DrawingContext& m_dc;
};

}  // namespace platform
