#pragma once

#include "graph/graph_host.h"
#include "graph/sp_settings.h"
#include "platform/draw/drawing_context.h"
#include "platform/sync/critical_section.h"

// The size of the virtual screen, measured once by the application (tests
// inject it); objects keep the size they found when they were built.
platform::Size VirtualScreenSize();
void SetVirtualScreenSize(platform::Size size);

// Anything a graph window draws. It can be hidden, turned by 0, 90, 180 or
// 270 degrees and mirrored: bit 0 of the mirror code mirrors x, bit 1 mirrors
// y, for every object alike. Draw mode 0 draws for the screen, 1 for the
// printer (print colours, plot pens ten times as wide).
class CGraphObject {
 public:
  enum DrawMode { kScreen = 0, kPrinter = 1 };

  CGraphObject();
  virtual ~CGraphObject() = default;
  CGraphObject(const CGraphObject&) = delete;
  CGraphObject& operator=(const CGraphObject&) = delete;

  // Screen drawing under the object's lock.
  virtual int Paint(platform::DrawingContext& dc, const platform::Rect& rect);
  virtual int Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) = 0;

  virtual bool SetRotation(int degrees);
  virtual int GetRotation();
  // Codes 0..3 are stored; others are refused (false, code unchanged).
  virtual bool SetMirror(int code);
  virtual int GetMirror();
  bool MirrorsX() { return (GetMirror() & 1) != 0; }
  bool MirrorsY() { return (GetMirror() & 2) != 0; }
  // Side codes 1..8 (1 and 5 up, 2 and 6 left, 3 and 7 down, 4 and 8 right)
  // turned by the rotation and flipped by the mirror code.
  virtual int TransformSide(int side);
  virtual void Layout(const platform::Rect& plot) { (void)plot; }

  virtual int GetScreenWidth() { return m_screen.cx; }
  virtual int GetScreenHeight() { return m_screen.cy; }
  virtual CGraphHost* SetHost(CGraphHost* host);
  virtual CGraphHost* GetHost();
  // Repaints the whole window when the object is visible and its window lives.
  virtual void Invalidate(bool erase);
  // Visibility, rotation and mirror code from or into an SSPGraphObjectSettings;
  // a record of another kind is left alone (GetSettings answers false).
  virtual void ApplySettings(const SSPSettings& record);
  virtual bool GetSettings(SSPSettings& record);

  void SetVisible(bool visible);
  bool IsVisible();

 protected:
  platform::CriticalSection m_lock;

 private:
  bool m_visible = false;
  int m_rotation = 0;
  int m_mirror = 0;
  platform::Size m_screen;
  CGraphHost* m_host = nullptr;
};

// Mirrors pixel positions of a plot inside its (rotated) rectangle.
struct PixelMirror {
  PixelMirror(CGraphObject& object, const platform::Rect& r)
      : x(object.MirrorsX()), y(object.MirrorsY()), sumX(r.left + r.right), sumY(r.top + r.bottom) {}
  platform::Point operator()(platform::Point p) const {
    return {x ? sumX - p.x : p.x, y ? sumY - p.y : p.y};
  }
  bool x, y;
  int sumX, sumY;
};
