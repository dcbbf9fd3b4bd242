/*
 * Passes Qt's events to a SurfaceClient and shows what the client draws. Invalidated rectangles
 * gather in m_dirty; a paint has the client redraw their bounding box in m_back, copies the
 * exposed part to m_overlay, lets the client draw over it and puts the result on the screen. A
 * resize replaces both images and marks everything dirty. Invalidate and InvalidateOverlay may
 * come from another thread and are then queued to the widget's own, where the images and m_dirty
 * are used.
 */
#include "platform/ui/graph_surface.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>

#include "platform/gdi/image_on_this_thread.h"
#include "platform/gdi/painter_context.h"
#include "platform/ui/virtual_keys.h"

namespace platform {

namespace {

// Rect's right and bottom lie one past the last pixel, whereas QRect::right() is the last pixel
// itself: a QRect at 0 with width 400 has right() 399 but gives 400 here.
Rect ToRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
QRect ToQRect(const Rect& r) { return {r.left, r.top, r.Width(), r.Height()}; }

}  // namespace

GraphSurface::GraphSurface(SurfaceClient& client, QWidget* parent) : QWidget(parent), m_client(client) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  m_client.AttachSurface(this);
}

GraphSurface::~GraphSurface() { m_client.AttachSurface(nullptr); }

void GraphSurface::Invalidate(const Rect& rect) {
  const QRect r = ToQRect(rect);
  if (QThread::currentThread() == thread()) InvalidateInGuiThread(r);
  else QMetaObject::invokeMethod(this, [this, r] { InvalidateInGuiThread(r); }, Qt::QueuedConnection);
}

void GraphSurface::InvalidateInGuiThread(const QRect& rect) {
  // Parts outside the widget are cut off; a rectangle wholly outside asks for no paint.
  const QRect r = rect & QRect(QPoint(0, 0), size());
  if (r.isEmpty()) return;
  m_dirty += r;
  update(r);
}

void GraphSurface::InvalidateOverlay() {
  // m_dirty is left alone, so this by itself causes no OnPaint.
  if (QThread::currentThread() == thread()) update();
  else QMetaObject::invokeMethod(this, [this] { update(); }, Qt::QueuedConnection);
}

// While a button is held Qt sends every mouse event to the widget pressed;
// the capture also holds for the keyboard drags of the views.
void GraphSurface::SetCapture() { m_captured = true; }
void GraphSurface::ReleaseCapture() { m_captured = false; }

bool GraphSurface::event(QEvent* event) {
  const bool lost = event->type() == QEvent::WindowDeactivate || event->type() == QEvent::FocusOut;
  if (lost && m_captured) {
    // Cleared before the call, so the client already sees HasCapture() false in OnCaptureLost.
    m_captured = false;
    m_client.OnCaptureLost();
  }
  return QWidget::event(event);
}

void GraphSurface::paintEvent(QPaintEvent* event) {
  if (m_back.isNull()) return;
  if (!m_dirty.isEmpty()) {
    const QRect dirty = m_dirty.boundingRect();
    // Emptied before OnPaint, so that what the client invalidates while painting stays marked for
    // the next paint.
    m_dirty = QRegion();
    PainterContext dc(m_back);
    dc.IntersectClip(ToRect(dirty));
    m_client.OnPaint(dc, ToRect(dirty));
  }
  const QRect r = event->rect() & m_back.rect();
  {
    // The block ends this painter before the next one opens on m_overlay; an image takes one
    // painter at a time.
    QPainter copy(&m_overlay);
    // Source mode replaces the old pixels instead of blending, which wipes the previous overlay
    // drawing.
    copy.setCompositionMode(QPainter::CompositionMode_Source);
    DrawImageOnThisThread(copy, r, m_back, r);
  }
  {
    PainterContext dc(m_overlay);
    dc.IntersectClip(ToRect(r));
    m_client.OnPaintOverlay(dc, ToRect(r));
  }
  QPainter screen(this);
  DrawImageOnThisThread(screen, r, m_overlay, r);
}

void GraphSurface::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_back = QImage(size(), QImage::Format_RGB32);
  m_back.fill(Qt::black);
  m_overlay = QImage(size(), QImage::Format_RGB32);
  m_dirty = QRegion(QRect(QPoint(0, 0), size()));
  m_client.OnResize({width(), height()});
}

void GraphSurface::Mouse(MouseEvent::Kind kind, QMouseEvent* event) {
  MouseEvent mouse;
  mouse.kind = kind;
  switch (event->button()) {
    case Qt::LeftButton: mouse.button = MouseEvent::kLeft; break;
    case Qt::RightButton: mouse.button = MouseEvent::kRight; break;
    case Qt::MiddleButton: mouse.button = MouseEvent::kMiddle; break;
    default: mouse.button = MouseEvent::kNone; break;
  }
  const QPoint at = event->position().toPoint();
  mouse.at = {at.x(), at.y()};
  mouse.keyFlags = KeyFlagsOf(event->modifiers(), event->buttons());
  m_client.OnMouse(mouse);
}

void GraphSurface::mousePressEvent(QMouseEvent* event) { Mouse(MouseEvent::kDown, event); }
void GraphSurface::mouseReleaseEvent(QMouseEvent* event) { Mouse(MouseEvent::kUp, event); }
void GraphSurface::mouseDoubleClickEvent(QMouseEvent* event) { Mouse(MouseEvent::kDoubleClick, event); }
void GraphSurface::mouseMoveEvent(QMouseEvent* event) { Mouse(MouseEvent::kMove, event); }

void GraphSurface::Key(bool down, QKeyEvent* event) {
  const int vk = VirtualKeyOf(event->key(), event->modifiers());
  // A key without a virtual-key code is not the client's; ignored, it goes on to the parent
  // widget.
  if (vk == 0) {
    event->ignore();
    return;
  }
  KeyEvent key;
  key.down = down;
  key.virtualKey = vk;
  key.autoRepeat = event->isAutoRepeat();
  key.keyFlags = KeyFlagsOf(event->modifiers(), QGuiApplication::mouseButtons());
  m_client.OnKey(key);
}

void GraphSurface::keyPressEvent(QKeyEvent* event) { Key(true, event); }
void GraphSurface::keyReleaseEvent(QKeyEvent* event) { Key(false, event); }

void GraphSurface::wheelEvent(QWheelEvent* event) {
  WheelEvent wheel;
  wheel.delta = event->angleDelta().y();
  const QPoint at = event->position().toPoint();
  wheel.at = {at.x(), at.y()};
  wheel.keyFlags = KeyFlagsOf(event->modifiers(), event->buttons());
  m_client.OnWheel(wheel);
}

}  // namespace platform
