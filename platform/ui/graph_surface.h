#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <mutex>

#include "platform/draw/surface_client.h"

namespace platform {

// The widget a graph draws on. It keeps a back buffer at its own size that
// the client repaints only where invalidated, and an overlay: a copy of the
// back buffer that the client draws cursors and rubber bands on before the
// picture goes to the screen. Mouse, key, wheel and resize events reach the
// client as plain events, keys as Windows virtual-key codes. The client is
// told of the surface when it is made and when it goes, and outlives it.
class GraphSurface : public QWidget, public Surface {
 public:
  explicit GraphSurface(SurfaceClient& client, QWidget* parent = nullptr);
  ~GraphSurface() override;

  // Surface
  void Invalidate(const Rect& rect) override;
  void InvalidateOverlay() override;
  void SetCapture() override;
  void ReleaseCapture() override;
  bool HasCapture() const override { return m_captured; }
  Size GetSize() const override { return {width(), height()}; }

  // What the screen shows: the back buffer with the overlay over it.
  const QImage& BackBuffer() const { return m_back; }
  const QImage& Composed() const { return m_overlay; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // Tab and Shift+Tab are keys of the views, not focus moves.
  bool focusNextPrevChild(bool) override { return false; }
  // Another window taking the focus ends the capture.
  bool event(QEvent* event) override;

 private:
  void InvalidateInGuiThread(const QRect& rect);
  void Mouse(MouseEvent::Kind kind, QMouseEvent* event);
  void Key(bool down, QKeyEvent* event);

  SurfaceClient& m_client;
  QImage m_back, m_overlay;
  QRegion m_dirty;  // parts of the back buffer to repaint
  bool m_captured = false;
};

}  // namespace platform
