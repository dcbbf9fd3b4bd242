#pragma once

#include <QFont>
#include <QPainter>
#include <QTransform>
#include <optional>
#include <vector>

#include "platform/draw/drawing_context.h"

class QPaintDevice;

namespace platform {

// The drawing context over QPainter on any paint device: a QImage (screen
// back buffer, bitmaps, worker plots), a QPdfWriter or a QPrinter. With
// unitsPerPixel 10 the caller draws in tenths of a device pixel, as pictures
// and printouts do. Lines are drawn without smoothing, so pixel positions are
// exact; text is smoothed. Needs a QGuiApplication for text.
class PainterContext : public DrawingContext {
 public:
  explicit PainterContext(QPaintDevice& device, double unitsPerPixel = 1.0);
  // Draws through a painter that is already active (a printer page, a
  // preview): its transform at this point maps the context's pixels, and the
  // painter is left as it was when the context goes. Text is sized for
  // pixelsPerInch, the resolution the context's pixels stand for (0: the
  // device's own), so a recording made for the screen keeps its text in
  // proportion when the transform maps it onto a printer's finer pixels.
  // Where that transform stretches one way more than the other, letters
  // keep their shape at the smaller scale; pens of a pixel or less stay a
  // device pixel wide.
  PainterContext(QPainter& painter, double unitsPerPixel, int pixelsPerInch = 0);
  ~PainterContext() override;
  PainterContext(const PainterContext&) = delete;
  PainterContext& operator=(const PainterContext&) = delete;

  void Save() override;
  void Restore() override;
  void SetPen(const Pen& pen) override;
  void SetBrush(Color color) override;
  void SetHollowBrush() override;
  void SetFont(const Font& font) override;
  void SetTextColor(Color color) override;
  void SetTextAlign(unsigned align) override;
  void SetBackgroundColor(Color color) override;
  Color GetBackgroundColor() const override;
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

 private:
  struct State {
    Color textColor;
    unsigned textAlign;
    Color background;
    QFont font;
    int escapement;
  };

  void Begin();
  // The painter's transform for a text whose box has the centre given (in
  // logical units): the current one without the stretch of the base.
  QTransform TextTransform(const QPointF& centre) const;

  std::optional<QPainter> m_ownPainter;
  QPainter& m_painter;
  QPaintDevice& m_device;
  QTransform m_base;
  QTransform m_textBase;  // the base scaled alike both ways
  double m_devicePixelsPerPixel = 1.0;  // of a context's pixel, where the base stretches less
  bool m_stretchedUnevenly = false;     // the base scales one axis clearly more than the other
  double m_unitsPerPixel;
  double m_pointScale = 1.0;  // point sizes at the context's resolution, given at the device's
  State m_state;
  std::vector<State> m_saved;
};

// Adds the Liberation fonts to the application's font database once and
// puts them in place of the Windows faces of the same metrics (Arial, Arial
// Unicode MS, Courier New), so that text looks the same on every machine.
// Needs a QGuiApplication.
void LoadBundledFonts();

}  // namespace platform
