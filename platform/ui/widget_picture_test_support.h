#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <cmath>

namespace platform {

// What a widget shows, grabbed as the screen has it (in device pixels, at
// the widget's device pixel ratio) and read at the widget's own
// coordinates: a pixel reads as the device pixel at its centre, a rectangle
// as the device pixels wholly within it. Tests that read pixels so hold under any
// scale of the screen (QT_SCALE_FACTOR), where the grab is larger than the
// widget.
class CWidgetPicture {
 public:
  explicit CWidgetPicture(QWidget& widget) : m_image(widget.grab().toImage()), m_ratio(m_image.devicePixelRatio()) {}

  QColor At(QPoint p) const { return m_image.pixelColor(Centre(p.x()), Centre(p.y())); }
  QColor At(int x, int y) const { return At(QPoint(x, y)); }

  // The device pixels wholly within the rectangle, within the picture.
  QRect DeviceRect(const QRect& r) const {
    const QPoint topLeft(Ceil(r.left()), Ceil(r.top()));
    const QPoint bottomRight(Floor(r.right() + 1) - 1, Floor(r.bottom() + 1) - 1);
    return QRect(topLeft, bottomRight) & m_image.rect();
  }

  // How many device pixels of the rectangle are of a colour that matches.
  template <typename Match>
  int Count(const QRect& r, const Match& match) const {
    const QRect device = DeviceRect(r);
    int n = 0;
    for (int y = device.top(); y <= device.bottom(); ++y)
      for (int x = device.left(); x <= device.right(); ++x) n += match(m_image.pixelColor(x, y)) ? 1 : 0;
    return n;
  }

  const QImage& Image() const { return m_image; }

 private:
  int Centre(int logical) const { return static_cast<int>(std::floor((logical + 0.5) * m_ratio)); }
  int Floor(int logical) const { return static_cast<int>(std::floor(logical * m_ratio)); }
  int Ceil(int logical) const { return static_cast<int>(std::ceil(logical * m_ratio)); }

  QImage m_image;
  qreal m_ratio;
};

}  // namespace platform
