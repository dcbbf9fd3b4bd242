#pragma once

#include <cstdint>

#include "platform/draw/drawing_context.h"

namespace platform {

// Key flags of mouse and wheel events, as window messages carry them.
enum KeyFlags : uint32_t {
  MK_LBUTTON = 0x01,
  MK_RBUTTON = 0x02,
  MK_SHIFT = 0x04,
  MK_CONTROL = 0x08,
  MK_MBUTTON = 0x10,
};

struct MouseEvent {
  enum Kind { kDown, kUp, kMove, kDoubleClick };
  enum Button { kNone = 0, kLeft = 1, kRight = 2, kMiddle = 4 };
  Kind kind = kMove;
  Button button = kNone;  // the button that changed; kNone for moves
  Point at;               // surface pixels
  uint32_t keyFlags = 0;  // MK_ bits after the event
};

// A key going down (repeats included) or up, as a Windows virtual-key code.
struct KeyEvent {
  bool down = true;
  int virtualKey = 0;
  bool autoRepeat = false;
  uint32_t keyFlags = 0;  // MK_SHIFT and MK_CONTROL held
};

// One wheel step is 120; positive turns away from the user.
struct WheelEvent {
  int delta = 0;
  Point at;
  uint32_t keyFlags = 0;
};

class Surface;

// What a drawing surface (a widget with a back buffer and an overlay) hands
// to whatever draws on it. Everything is called in the GUI thread.
class SurfaceClient {
 public:
  virtual ~SurfaceClient() = default;

  // The surface that shows the client, or null when it goes away.
  virtual void AttachSurface(Surface* surface) = 0;
  virtual void OnResize(Size size) = 0;
  // Repaints the part `update` of the back buffer (the context is clipped to it).
  virtual void OnPaint(DrawingContext& backBuffer, const Rect& update) = 0;
  // Draws what lies over the back buffer (cursors, rubber bands) onto a
  // fresh copy of it; erasing it means invalidating the overlay again.
  virtual void OnPaintOverlay(DrawingContext& overlay, const Rect& update) = 0;
  virtual void OnMouse(const MouseEvent& event) = 0;
  virtual void OnKey(const KeyEvent& event) = 0;
  virtual void OnWheel(const WheelEvent& event) = 0;
  // The mouse capture was taken away (another window, a popup).
  virtual void OnCaptureLost() = 0;
};

// What a client may ask of its surface.
class Surface {
 public:
  virtual ~Surface() = default;

  // Repaints that part of the back buffer, then the screen. Any thread.
  virtual void Invalidate(const Rect& rect) = 0;
  // Redraws the overlay over the unchanged back buffer. Any thread.
  virtual void InvalidateOverlay() = 0;
  // Marks a drag that holds the mouse until ReleaseCapture; while a button
  // is held, events from outside the surface keep coming. GUI thread.
  virtual void SetCapture() = 0;
  virtual void ReleaseCapture() = 0;
  virtual bool HasCapture() const = 0;
  virtual Size GetSize() const = 0;
};

}  // namespace platform
