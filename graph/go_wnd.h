#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "graph/graph_host.h"
#include "graph/graph_object.h"

class CGraphView;

// A graph object window: one title, label strip, scale or plot area of a graph,
// a rectangle of the graph's surface with an ordered list of graph objects
// (head drawn first, not owned). It is the host of its objects: it says whether
// it exists, repaints its rectangle, and passes the display half on to its
// graph view. Objects draw in the window's rectangle in surface pixels.
class CGOWnd : public CGraphHost {
 public:
  // Style flags.
  enum Style : uint32_t {
    kDirectPaint = 1,  // needs no back buffer of its own (all windows share the surface's)
    kNoErase = 2,      // paints its own background (filled all the same: the back buffer is shared)
    kTransparent = 4,  // no background fill at all, for the screen and the printer
  };

  explicit CGOWnd(CGraphView* graph);
  ~CGOWnd() override;
  CGOWnd(const CGOWnd&) = delete;
  CGOWnd& operator=(const CGOWnd&) = delete;

  bool Create(std::wstring name, uint32_t styleFlags, const platform::Rect& rect, platform::Color screenBackground,
              platform::Color printBackground);
  bool Exists() const { return m_exists; }
  const std::wstring& GetName() const { return m_name; }
  CGraphView* GetGraph() const { return m_graph; }
  uint32_t GetStyle() const { return m_style; }

  // Tells the object its window, then inserts it at the tail (drawn last, on
  // top) or at the head.
  void AddObject(CGraphObject* object, bool atTail);
  bool HasObject(const CGraphObject* object) const;
  // Deletes the object first when asked (listed or not), then removes its
  // first entry; an object kept is told it has no window.
  void RemoveObject(CGraphObject* object, bool deleteObject);
  const std::vector<CGraphObject*>& Objects() const { return m_objects; }

  void MoveWindow(const platform::Rect& rect);
  void Show(bool shown) { m_shown = shown; }
  bool IsShown() const { return m_exists && m_shown; }
  void SetBackgrounds(platform::Color screen, platform::Color print);

  // Draws the content into any context and rectangle: mode 0 the screen,
  // 1 the printer; the background is filled unless transparent.
  int Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode);
  // Screen paint of the part `update` (surface pixels) into the back buffer.
  void Paint(platform::DrawingContext& dc, const platform::Rect& update);
  void SafeInvalidate(bool erase);

  // CGraphHost
  bool IsWindow() const override { return m_exists; }
  void Invalidate(bool erase) override;
  platform::Color GetBackgroundColor() const override { return m_screenBackground; }
  platform::Rect GetUpdateRect() const override { return m_updateRect; }
  platform::Rect GetRect() const override;
  bool HasDisplay() const override;
  bool IsClosing() const override;
  void ChangeBusyCount(int delta) override;
  void Report(SPlotReport report) override;

 private:
  CGraphView* m_graph;
  std::wstring m_name;
  uint32_t m_style = 0;
  std::atomic<bool> m_exists = false;
  bool m_shown = true;
  mutable std::mutex m_rectLock;  // workers invalidate while the GUI thread lays out
  platform::Rect m_rect;
  platform::Rect m_updateRect;  // not empty only while painting
  platform::Color m_screenBackground = 0;
  platform::Color m_printBackground = 0xFFFFFF;
  std::vector<CGraphObject*> m_objects;
};
