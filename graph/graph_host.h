#pragma once

#include <string>

#include "graph/plot_report.h"
#include "platform/draw/drawing_context.h"

// What a graph object needs of the window that shows it and of the display
// around that window. Displays implement it; tests use FakeGraphHost.
// Every operation may be called from a plot's worker thread.
class CGraphHost {
 public:
  virtual ~CGraphHost() = default;

  // Whether the window still exists.
  virtual bool IsWindow() const = 0;
  // Asks for a repaint of the whole client area (served in the display thread).
  virtual void Invalidate(bool erase) = 0;
  virtual platform::Color GetBackgroundColor() const = 0;
  // Empty outside the window's own painting: printing, clipboard and picture
  // export then draw directly instead of through a worker.
  virtual platform::Rect GetUpdateRect() const = 0;

  // The window's rectangle in surface pixels: the geometry that printing
  // and pictures reproduce in any target rectangle.
  virtual platform::Rect GetRect() const = 0;

  // Whether the graph is shown in a display; the display's closing flag.
  virtual bool HasDisplay() const = 0;
  virtual bool IsClosing() const = 0;
  // Raises the display's count of running plot workers (GUI thread, before
  // the worker starts); the worker's report lowers it again. The display
  // closes only when it is back at 0.
  virtual void ChangeBusyCount(int delta) = 0;
  // A computation is done (any thread): the window repaints, the owning
  // shell hears of the loaded data set, the display counts the worker out.
  // It reaches the window later, or never when the window goes first.
  virtual void Report(SPlotReport report) = 0;
};
