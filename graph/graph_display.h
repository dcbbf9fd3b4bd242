#pragma once

#include <span>
#include <string>

#include "graph/graph_layout.h"
#include "platform/draw/surface_client.h"

class CDataSet;
class CGOWnd;

// The display half of what a graph's objects ask of their window: the
// display's closing flag, its count of running plot workers and the
// notifications to its owning shell. The window side implements it; a
// graph view without one counts nothing and tells nobody. Every operation
// may be called from a plot's worker thread.
class CGraphDisplay {
 public:
  virtual ~CGraphDisplay() = default;
  virtual bool IsClosing() const = 0;
  virtual void ChangeBusyCount(int delta) = 0;
  // The loaded notification ("DATASETLOADED") with the data set's name.
  virtual void PostDataSetLoaded(const std::wstring& name) = 0;
};

// Where a graph view sends what the user does (the graph window). All in
// the GUI thread; points are surface pixels, as are the window rectangles
// the objects draw in.
class CGraphInput {
 public:
  virtual ~CGraphInput() = default;
  // A left press on a title, label, scale or activation window: the click
  // reaches the graph. `view` is the view index 0..7 of a per-view window,
  // -1 for the title and the x windows.
  virtual void OnFrameClick(CGOWnd& window, int view, const platform::MouseEvent& event) = 0;
  // Every mouse event of a plot area (presses there capture the mouse
  // until the last button is up).
  virtual void OnPlotMouse(int view, CGOWnd& window, const platform::MouseEvent& event) = 0;
  // Keys and the wheel go to the active view (-1: none).
  virtual void OnPlotKey(int view, const platform::KeyEvent& event) = 0;
  virtual void OnPlotWheel(int view, const platform::WheelEvent& event) = 0;
  // Cursors and rubber bands, drawn over a copy of the back buffer.
  virtual void OnPaintOverlay(platform::DrawingContext& dc, const platform::Rect& update) = 0;
  // The data sets the plots draw: the view state reaches them as it reaches
  // the plots, so that a zoom rebuilds what they hold.
  virtual std::span<CDataSet* const> GetDataSets() { return {}; }
};
