/*
 * Records drawing calls as a list of variants, then replays them in order into another context or
 * hands them to the EMF encoder. Beside the list it tracks just the font and background colour,
 * with a stack of saved copies, because measuring text and reading the background must work while
 * recording, before anything is played. Points, texts and image pixels are copied into the calls,
 * so the caller's buffers may go once a call returns. The stack also tells playback how many saves
 * are still open.
 */
#include "platform/draw/metafile_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "platform/draw/emf_encoder.h"

namespace platform {

MetafileWriter::MetafileWriter(Size clientSize, TextMeasure measure)
    : m_clientSize(clientSize), m_outputSize(clientSize), m_measure(std::move(measure)) {}

void MetafileWriter::Save() {
  m_saved.push_back(m_state);
  m_calls.emplace_back(SaveCall{});
}

void MetafileWriter::Restore() {
  // An unbalanced Restore would pop the player's own state: ignore it.
  if (m_saved.empty()) return;
  // State and stack are put back before recording, which may need memory, so text measures in the
  // outer font again even if the call is lost.
  m_state = m_saved.back();
  m_saved.pop_back();
  try {
    m_calls.emplace_back(RestoreCall{});
  } catch (const std::bad_alloc&) {
    // The flag is never cleared, so from here on each Finish throws, whatever is recorded
    // afterwards.
    m_bRestoreLost = true;
  }
}

void MetafileWriter::Finish() const {
  if (m_bRestoreLost) throw std::bad_alloc();
}

void MetafileWriter::SetPen(const Pen& pen) { m_calls.emplace_back(pen); }
void MetafileWriter::SetBrush(Color color) { m_calls.emplace_back(BrushCall{color}); }
void MetafileWriter::SetHollowBrush() { m_calls.emplace_back(HollowBrushCall{}); }

void MetafileWriter::SetFont(const Font& font) {
  // Kept besides the recorded call because TextExtent measures in it.
  m_state.font = font;
  m_calls.emplace_back(font);
}

void MetafileWriter::SetTextColor(Color color) { m_calls.emplace_back(TextColorCall{color}); }
void MetafileWriter::SetTextAlign(unsigned align) { m_calls.emplace_back(TextAlignCall{align}); }

void MetafileWriter::SetBackgroundColor(Color color) {
  m_state.background = color;
  m_calls.emplace_back(BackgroundCall{color});
}

void MetafileWriter::IntersectClip(const Rect& rect) { m_calls.emplace_back(ClipCall{rect}); }
void MetafileWriter::SetTransform(const Transform& transform) { m_calls.emplace_back(transform); }

// The sign is dropped and the output size plays no part: {-2, 3} gives {20, 30}.
Size MetafileWriter::DeviceToLogical(Size device) const {
  return {std::abs(device.cx) * kUnitsPerPixel, std::abs(device.cy) * kUnitsPerPixel};
}

void MetafileWriter::SetOutputSize(Size pixels) {
  if (pixels.cx > 0 && pixels.cy > 0) m_outputSize = pixels;
}

Size MetafileWriter::LogicalToOutput(Size logical) const {
  const auto scale = [](int units, int output, int client) {
    // A client side of zero would make the divisor below zero, so such sizes skip the ratio and
    // truncate to whole client pixels.
    if (client <= 0) return std::abs(units) / kUnitsPerPixel;
    // The double keeps the product from overflowing int. With a client 30 wide and an output of
    // 150, 150 units become 150 * 150 / 300 = 75 pixels.
    return static_cast<int>(std::llround(std::abs(units) * static_cast<double>(output) / (kUnitsPerPixel * client)));
  };
  return {scale(logical.cx, m_outputSize.cx, m_clientSize.cx), scale(logical.cy, m_outputSize.cy, m_clientSize.cy)};
}

Size MetafileWriter::TextExtent(std::wstring_view text) const {
  const Size pixels = m_measure(m_state.font, text);
  return {pixels.cx * kUnitsPerPixel, pixels.cy * kUnitsPerPixel};
}

void MetafileWriter::Line(Point from, Point to) { m_calls.emplace_back(LineCall{from, to}); }

void MetafileWriter::Polyline(std::span<const Point> points) {
  if (!points.empty()) m_calls.emplace_back(PolylineCall{{points.begin(), points.end()}});
}

void MetafileWriter::Polygon(std::span<const Point> points) {
  if (!points.empty()) m_calls.emplace_back(PolygonCall{{points.begin(), points.end()}});
}

void MetafileWriter::Ellipse(const Rect& bounds) { m_calls.emplace_back(EllipseCall{bounds}); }
void MetafileWriter::FillSolidRect(const Rect& rect, Color color) { m_calls.emplace_back(FillCall{rect, color}); }
void MetafileWriter::SetPixel(Point point, Color color) { m_calls.emplace_back(PixelCall{point, color}); }

void MetafileWriter::TextOut(Point at, std::wstring_view text) {
  if (!text.empty()) m_calls.emplace_back(TextCall{at, std::wstring(text)});
}

void MetafileWriter::DrawImage(const IndexedImage& image, const Rect& source, const Rect& target) {
  if (!image.bits || image.width <= 0 || image.height <= 0 || source.IsEmpty() || target.IsEmpty()) return;
  // Only the source rectangle is kept, so a later change of the image (a
  // spectrogram scrolls on) leaves the picture as it was drawn. Parts of the
  // source outside the image stay index 0, as stretching them would read nothing.
  ImageCall call{source.Width(), source.Height(), {}, {image.colors.begin(), image.colors.end()}, target};
  call.bits.assign(static_cast<size_t>(call.width) * call.height, 0);
  // Clamps the copy to the image. For a 3 by 3 image and source {1, 1, 4, 3}, left is 1 and right
  // 3, so rows 1 and 2 each copy two pixels and the third column keeps its 0. A source wholly to
  // one side gives left >= right, and the loop copies nothing.
  const int left = std::max(source.left, 0), right = std::min(source.right, image.width);
  for (int y = std::max(source.top, 0); y < std::min(source.bottom, image.height) && left < right; ++y) {
    const uint8_t* row = image.bits + static_cast<size_t>(y) * image.stride;
    std::copy(row + left, row + right,
              call.bits.begin() + static_cast<ptrdiff_t>(y - source.top) * call.width + (left - source.left));
  }
  m_calls.emplace_back(std::move(call));
}

namespace {

// Visitor with one overload for each alternative of Call; std::visit needs them all, so a new kind
// of call must get its overload here too.
struct Player {
  DrawingContext& dc;
  void operator()(const MetafileWriter::SaveCall&) const { dc.Save(); }
  void operator()(const MetafileWriter::RestoreCall&) const { dc.Restore(); }
  void operator()(const Pen& pen) const { dc.SetPen(pen); }
  void operator()(const MetafileWriter::BrushCall& c) const { dc.SetBrush(c.color); }
  void operator()(const MetafileWriter::HollowBrushCall&) const { dc.SetHollowBrush(); }
  void operator()(const Font& font) const { dc.SetFont(font); }
  void operator()(const MetafileWriter::TextColorCall& c) const { dc.SetTextColor(c.color); }
  void operator()(const MetafileWriter::TextAlignCall& c) const { dc.SetTextAlign(c.align); }
  void operator()(const MetafileWriter::BackgroundCall& c) const { dc.SetBackgroundColor(c.color); }
  void operator()(const MetafileWriter::ClipCall& c) const { dc.IntersectClip(c.rect); }
  void operator()(const Transform& t) const { dc.SetTransform(t); }
  void operator()(const MetafileWriter::LineCall& c) const { dc.Line(c.from, c.to); }
  void operator()(const MetafileWriter::PolylineCall& c) const { dc.Polyline(c.points); }
  void operator()(const MetafileWriter::PolygonCall& c) const { dc.Polygon(c.points); }
  void operator()(const MetafileWriter::EllipseCall& c) const { dc.Ellipse(c.bounds); }
  void operator()(const MetafileWriter::FillCall& c) const { dc.FillSolidRect(c.rect, c.color); }
  void operator()(const MetafileWriter::PixelCall& c) const { dc.SetPixel(c.point, c.color); }
  void operator()(const MetafileWriter::TextCall& c) const { dc.TextOut(c.at, c.text); }
  void operator()(const MetafileWriter::ImageCall& c) const {
    // Recorded rows are packed, so the stride equals the width, and the source is the whole copy
    // since cropping was done while recording.
    const IndexedImage image{c.bits.data(), c.width, c.height, c.width, c.colors};
    dc.DrawImage(image, {0, 0, c.width, c.height}, c.target);
  }
};

}  // namespace

void MetafileWriter::Play(DrawingContext& dc) const {
  // Its destructor runs after the loop at the end, so saves the recording left open are undone
  // first and this outermost one last.
  SavedContext saved(dc);
  const Player player{dc};
  for (const Call& call : m_calls) std::visit(player, call);
  // Leave the context as it was, however the recording nested its saves.
  for (size_t open = m_saved.size(); open > 0; --open) dc.Restore();
}

std::string MetafileWriter::EmfBytes() const { return EncodeEmf(*this); }

}  // namespace platform
