/*
 * Turns the last layout it was given into a sketch: a new layout only stores the values and asks
 * for a repaint, and painting works the geometry out again from the widget's current size.
 */
#include "display/print_preview_button.h"

#include <QImage>
#include <QPainter>

#include "platform/gdi/image_on_this_thread.h"
#include "platform/gdi/painter_context.h"

CPrintPreviewButton::CPrintPreviewButton(QWidget* pParent) : QWidget(pParent) {
  setMinimumSize(80, 100);
}

void CPrintPreviewButton::SetLayout(const SPreviewLayout& layout) {
  m_layout = layout;
  update();
}

void CPrintPreviewButton::paintEvent(QPaintEvent*) {
  // Drawn whole into an image first, so the sketch never flickers.
  QImage image(size(), QImage::Format_RGB32);
  image.fill(palette().color(backgroundRole()));
  {
    // dc lives in its own scope, so it is gone before the image is drawn to the widget.
    platform::PainterContext dc(image);
    DrawPreview(dc, ComputePreviewGeometry(m_layout, {0, 0, width(), height()}));
  }
  QPainter painter(this);
  platform::DrawImageOnThisThread(painter, image.rect(), image, image.rect());
}
