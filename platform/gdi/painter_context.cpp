#include "platform/gdi/painter_context.h"

#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "platform/gdi/image_on_this_thread.h"

namespace platform {
namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/liberation2";
constexpr const char* kDefaultFace = "Liberation Sans";

QColor ToQColor(Color c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

Qt::PenStyle ToQtStyle(int style) {
  switch (style) {
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    case PS_DASHDOT: return Qt::DashDotLine;
    case PS_DASHDOTDOT: return Qt::DashDotDotLine;
    case PS_NULL: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

QPolygon ToQPolygon(std::span<const Point> points) {
  QPolygon polygon(static_cast<int>(points.size()));
  for (size_t i = 0; i < points.size(); ++i) polygon.setPoint(static_cast<int>(i), points[i].x, points[i].y);
  return polygon;
}

int Sign(int v) { return (v > 0) - (v < 0); }

}  // namespace

void LoadBundledFonts() {
  // A mutex and a flag, not std::call_once: a Qt allocation that fails here
  // must unwind to the drawing's catch, and an exception that crosses
  // pthread_once needs an unwinder glibc loads only then, with memory it no
  // longer has. What failed is tried again by the next drawing.
  static std::mutex mutex;
  static std::atomic<bool> loaded{false};
  if (loaded.load(std::memory_order_acquire)) return;
  std::lock_guard lock(mutex);
  if (loaded.load(std::memory_order_relaxed)) return;
  QDir folder(kFontFolder);
  for (const QString& file : folder.entryList({"*.ttf"}, QDir::Files))
    QFontDatabase::addApplicationFont(folder.filePath(file));
  // The Windows faces the graphs and dialogs ask for, by the fonts that
  // share their metrics: a wider fallback would crowd out axis labels.
  QFont::insertSubstitution("Arial", "Liberation Sans");
  QFont::insertSubstitution("Arial Unicode MS", "Liberation Sans");
  QFont::insertSubstitution("Courier New", "Liberation Mono");
  loaded.store(true, std::memory_order_release);
}

PainterContext::PainterContext(QPaintDevice& device, double unitsPerPixel)
    : m_ownPainter(std::in_place, &device), m_painter(*m_ownPainter), m_device(device), m_unitsPerPixel(unitsPerPixel) {
  Begin();
}

PainterContext::PainterContext(QPainter& painter, double unitsPerPixel, int pixelsPerInch)
    : m_painter(painter), m_device(*painter.device()), m_base(painter.worldTransform()), m_textBase(m_base),
      m_unitsPerPixel(unitsPerPixel) {
  if (pixelsPerInch > 0 && m_device.logicalDpiY() > 0)
    m_pointScale = static_cast<double>(pixelsPerInch) / m_device.logicalDpiY();
  const double sx = std::hypot(m_base.m11(), m_base.m12()), sy = std::hypot(m_base.m21(), m_base.m22());
  if (sx > 0 && sy > 0) {
    m_devicePixelsPerPixel = std::min(sx, sy);
    // A target rounded to whole pixels is not uneven: a thin pen's lines
    // then differ by less than a tenth of a device pixel.
    m_stretchedUnevenly = std::max(sx, sy) > 1.1 * m_devicePixelsPerPixel;
    m_textBase = QTransform::fromScale(m_devicePixelsPerPixel / sx, m_devicePixelsPerPixel / sy) * m_base;
  }
  m_painter.save();
  Begin();
}

void PainterContext::Begin() {
  LoadBundledFonts();
  m_state = {0, TA_LEFT | TA_TOP, Rgb(255, 255, 255), QFont(kDefaultFace), 0};
  m_painter.setRenderHint(QPainter::Antialiasing, false);
  m_painter.setRenderHint(QPainter::TextAntialiasing, true);
  SetTransform({});
  SetPen({});
  SetHollowBrush();
  SetFont({});
}

PainterContext::~PainterContext() {
  while (!m_saved.empty()) Restore();
  if (m_ownPainter) m_painter.end();
  else m_painter.restore();
}

void PainterContext::Save() {
  m_painter.save();
  m_saved.push_back(m_state);
}

void PainterContext::Restore() {
  if (m_saved.empty()) return;
  m_painter.restore();
  m_state = m_saved.back();
  m_saved.pop_back();
}

void PainterContext::SetPen(const Pen& pen) {
  QPen qpen(ToQColor(pen.color));
  qpen.setStyle(ToQtStyle(pen.style));
  const bool bDashed = qpen.style() != Qt::SolidLine && qpen.style() != Qt::NoPen;
  if (pen.width > m_unitsPerPixel) {
    qpen.setWidthF(pen.width);
  } else {
    // A pen of a pixel or less is one pixel of the device, as width 0 (a
    // cosmetic pen) is: a page played from a picture of the screen's size
    // shows every column it computes instead of smearing them with a screen
    // pixel's width. (Cosmetic pens for all of them would do the same, but
    // a PDF page then writes their lines point by point in its own pixels,
    // at twice the size and time.) Where the base stretches one axis more
    // than the other, a pen's width would grow with it across the lines of
    // one direction only: there only a cosmetic pen is a device pixel both
    // ways. Dashes keep the length of the context's pixels, or a dotted line
    // would look solid on a page.
    qpen.setWidthF(pen.width > 0 && !m_stretchedUnevenly ? m_unitsPerPixel / m_devicePixelsPerPixel : 0.0);
    if (bDashed && m_devicePixelsPerPixel > 1) {
      QList<qreal> dashes = qpen.dashPattern();
      for (qreal& dash : dashes) dash *= m_devicePixelsPerPixel;
      qpen.setDashPattern(dashes);
    }
  }
  qpen.setCapStyle(pen.round ? Qt::RoundCap : bDashed ? Qt::FlatCap : Qt::SquareCap);
  qpen.setJoinStyle(pen.round ? Qt::RoundJoin : Qt::MiterJoin);
  m_painter.setPen(qpen);
}

void PainterContext::SetBrush(Color color) { m_painter.setBrush(ToQColor(color)); }
void PainterContext::SetHollowBrush() { m_painter.setBrush(Qt::NoBrush); }

void PainterContext::SetFont(const Font& font) {
  QFont qfont(font.face.empty() ? QString(kDefaultFace) : QString::fromStdWString(font.face));
  qfont.setPointSizeF(std::max(1, font.height) / 10.0 * m_unitsPerPixel * m_pointScale);
  qfont.setBold(font.weight >= 600);
  qfont.setItalic(font.italic);
  qfont.setUnderline(font.underline);
  m_state.font = qfont;
  m_painter.setFont(qfont);
  m_state.escapement = font.escapement;
}

void PainterContext::SetTextColor(Color color) { m_state.textColor = color; }
void PainterContext::SetTextAlign(unsigned align) { m_state.textAlign = align; }
void PainterContext::SetBackgroundColor(Color color) { m_state.background = color; }
Color PainterContext::GetBackgroundColor() const { return m_state.background; }

void PainterContext::IntersectClip(const Rect& r) {
  m_painter.setClipRect(QRect(r.left, r.top, r.Width(), r.Height()), Qt::IntersectClip);
}

void PainterContext::SetTransform(const Transform& t) {
  const double s = 1.0 / m_unitsPerPixel;
  m_painter.setWorldTransform(QTransform(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy) *
                              QTransform::fromScale(s, s) * m_base);
}

Size PainterContext::DeviceToLogical(Size device) const {
  return {static_cast<int>(std::lround(std::abs(device.cx) * m_unitsPerPixel)),
          static_cast<int>(std::lround(std::abs(device.cy) * m_unitsPerPixel))};
}

Size PainterContext::LogicalToOutput(Size logical) const {
  // Through a painter of another's the context's pixels are scaled once more.
  const double sx = std::hypot(m_base.m11(), m_base.m12()), sy = std::hypot(m_base.m21(), m_base.m22());
  return {static_cast<int>(std::lround(std::abs(logical.cx) / m_unitsPerPixel * sx)),
          static_cast<int>(std::lround(std::abs(logical.cy) / m_unitsPerPixel * sy))};
}

Size PainterContext::TextExtent(std::wstring_view text) const {
  QFontMetrics metrics(m_state.font, &m_device);
  return {metrics.horizontalAdvance(QString::fromWCharArray(text.data(), static_cast<int>(text.size()))),
          metrics.height()};
}

void PainterContext::Line(Point from, Point to) {
  // The end point is not painted: shorten straight lines by one unit.
  if (from.x == to.x || from.y == to.y) {
    if (from == to) return;
    to.x -= Sign(to.x - from.x);
    to.y -= Sign(to.y - from.y);
  }
  m_painter.drawLine(from.x, from.y, to.x, to.y);
}

void PainterContext::Polyline(std::span<const Point> points) {
  if (!points.empty()) m_painter.drawPolyline(ToQPolygon(points));
}

void PainterContext::Polygon(std::span<const Point> points) {
  if (!points.empty()) m_painter.drawPolygon(ToQPolygon(points));
}

void PainterContext::Ellipse(const Rect& r) {
  m_painter.drawEllipse(QRect(r.left, r.top, r.Width() - 1, r.Height() - 1));
}

void PainterContext::FillSolidRect(const Rect& r, Color color) {
  m_painter.fillRect(QRect(r.left, r.top, r.Width(), r.Height()), ToQColor(color));
}

void PainterContext::DrawImage(const IndexedImage& image, const Rect& source, const Rect& target) {
  if (!image.bits || image.width <= 0 || image.height <= 0) return;
  // Wraps the caller's bytes: no copy of the pixels.
  QImage wrapped(image.bits, image.width, image.height, image.stride, QImage::Format_Indexed8);
  QList<QRgb> table(256, qRgb(0, 0, 0));
  for (size_t i = 0; i < image.colors.size() && i < 256; ++i)
    table[static_cast<qsizetype>(i)] = qRgb(RedOf(image.colors[i]), GreenOf(image.colors[i]), BlueOf(image.colors[i]));
  wrapped.setColorTable(table);
  m_painter.save();
  m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  DrawImageOnThisThread(m_painter, QRect(target.left, target.top, target.Width(), target.Height()), wrapped,
                        QRect(source.left, source.top, source.Width(), source.Height()));
  m_painter.restore();
}

void PainterContext::SetPixel(Point point, Color color) {
  const QPoint device = m_painter.worldTransform().map(QPoint(point.x, point.y));
  m_painter.save();
  m_painter.resetTransform();
  m_painter.fillRect(QRect(device, QSize(1, 1)), ToQColor(color));
  m_painter.restore();
}

QTransform PainterContext::TextTransform(const QPointF& centre) const {
  const QTransform world = m_painter.worldTransform();
  if (m_textBase == m_base) return world;
  // The stretch of the base taken out about the centre of the text's box,
  // which stays where the stretched drawing puts it: the letters keep
  // their shape in the middle of the room the layout gave them.
  const QTransform kept = world * m_base.inverted() * m_textBase;
  const QPointF shift = world.map(centre) - kept.map(centre);
  return kept * QTransform::fromTranslate(shift.x(), shift.y());
}

void PainterContext::TextOut(Point at, std::wstring_view text) {
  const QString qtext = QString::fromWCharArray(text.data(), static_cast<int>(text.size()));
  QFontMetrics metrics(m_state.font, &m_device);
  const unsigned align = m_state.textAlign;
  const double width = metrics.horizontalAdvance(qtext);
  double x = 0;
  if ((align & TA_CENTER) == TA_CENTER) x = -width / 2.0;
  else if (align & TA_RIGHT) x = -width;
  double y = metrics.ascent();
  if ((align & TA_BASELINE) == TA_BASELINE) y = 0;
  else if (align & TA_BOTTOM) y = -metrics.descent();
  QTransform local = QTransform::fromTranslate(at.x, at.y);
  if (m_state.escapement != 0) local.rotate(-m_state.escapement / 10.0);
  const QPointF centre = local.map(QPointF(x + width / 2.0, y + (metrics.descent() - metrics.ascent()) / 2.0));
  m_painter.save();
  m_painter.setWorldTransform(local * TextTransform(centre));
  m_painter.setPen(ToQColor(m_state.textColor));
  m_painter.drawText(QPointF(x, y), qtext);
  m_painter.restore();
}

}  // namespace platform
