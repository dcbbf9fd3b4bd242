/*
 * Turns each drawing call into one line of text, the operation name followed by its arguments, and
 * appends it to m_calls in call order. The small helpers format colours, points and rectangles the
 * same way for every operation, so lines can be compared as plain strings. CallsOf picks lines by
 * that first word, which is why a name must stay free of spaces and be followed by a space or
 * nothing.
 */
#include "platform/draw/recording_context.h"

#include <cstdio>

#include "platform/text/utf8.h"

namespace platform {
namespace {

// Prints the raw colour value, which has red in its lowest byte: Rgb(255, 0, 0) reads 0000ff, not
// ff0000.
std::string Hex(Color c) {
  char text[16];
  std::snprintf(text, sizeof text, "%06x", static_cast<unsigned>(c));
  return text;
}

std::string Pt(Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

std::string Rc(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
         "," + std::to_string(r.bottom);
}

// The name comes by value and grows into the line. An empty span leaves the bare name, which
// CallsOf still finds.
std::string Points(std::string name, std::span<const Point> points) {
  for (const Point& p : points) {
    name += ' ';
    name += Pt(p);
  }
  return name;
}

}  // namespace

std::vector<std::string> RecordingContext::CallsOf(std::string_view operation) const {
  std::vector<std::string> found;
  for (const std::string& call : m_calls) {
    // An equal prefix means the call is at least as long as the operation, so once the sizes
    // differ the index is in range. "Polygon" finds "Polygon 0,0 4,2"; "Poly" does not, as a 'g'
    // follows it.
    if (call.compare(0, operation.size(), operation) == 0 &&
        (call.size() == operation.size() || call[operation.size()] == ' '))
      found.push_back(call);
  }
  return found;
}

void RecordingContext::Save() { Record("Save"); }
void RecordingContext::Restore() { Record("Restore"); }

void RecordingContext::SetPen(const Pen& pen) {
  Record("SetPen " + std::to_string(pen.style) + " " + std::to_string(pen.width) + " " +
         Hex(pen.color) + (pen.round ? " round" : ""));
}

void RecordingContext::SetBrush(Color color) { Record("SetBrush " + Hex(color)); }
// Shares its first word with SetBrush, so CallsOf("SetBrush") returns solid and hollow brushes in
// the order they were set.
void RecordingContext::SetHollowBrush() { Record("SetBrush hollow"); }

void RecordingContext::SetFont(const Font& font) {
  Record("SetFont " + std::to_string(font.height) + " " + std::to_string(font.escapement));
}

void RecordingContext::SetTextColor(Color color) { Record("SetTextColor " + Hex(color)); }
void RecordingContext::SetTextAlign(unsigned align) { Record("SetTextAlign " + std::to_string(align)); }

void RecordingContext::SetBackgroundColor(Color color) {
  // Kept besides the line because GetBackgroundColor must answer it. Restore only records its
  // line, so it does not bring back an earlier colour.
  m_background = color;
  Record("SetBackgroundColor " + Hex(color));
}

void RecordingContext::IntersectClip(const Rect& rect) { Record("IntersectClip " + Rc(rect)); }

void RecordingContext::SetTransform(const Transform& t) {
  char text[160];
  // %g drops trailing zeros and keeps six significant digits: 1.0 reads 1, and smaller differences
  // do not show.
  std::snprintf(text, sizeof text, "SetTransform %g %g %g %g %g %g", t.m11, t.m12, t.m21, t.m22,
                t.dx, t.dy);
  Record(text);
}

Size RecordingContext::TextExtent(std::wstring_view text) const {
  return {static_cast<int>(text.size()) * kCharCell.cx, kCharCell.cy};
}

void RecordingContext::Line(Point from, Point to) { Record("Line " + Pt(from) + " " + Pt(to)); }
void RecordingContext::Polyline(std::span<const Point> points) { Record(Points("Polyline", points)); }
void RecordingContext::Polygon(std::span<const Point> points) { Record(Points("Polygon", points)); }
void RecordingContext::Ellipse(const Rect& bounds) { Record("Ellipse " + Rc(bounds)); }

void RecordingContext::FillSolidRect(const Rect& rect, Color color) {
  Record("FillSolidRect " + Rc(rect) + " " + Hex(color));
}

void RecordingContext::DrawImage(const IndexedImage& image, const Rect& source, const Rect& target) {
  // Only the image's size is recorded, so two images of equal size but different pixels give the
  // same line.
  Record("DrawImage " + std::to_string(image.width) + "x" + std::to_string(image.height) + " " +
         Rc(source) + " " + Rc(target));
}

void RecordingContext::SetPixel(Point point, Color color) {
  Record("SetPixel " + Pt(point) + " " + Hex(color));
}

void RecordingContext::TextOut(Point at, std::wstring_view text) {
  Record("TextOut " + Pt(at) + " " + ToUtf8(text));
}

}  // namespace platform
