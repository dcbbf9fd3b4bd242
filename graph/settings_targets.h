#pragma once

#include <array>
#include <span>

#include "graph/coordinate_object.h"
#include "graph/graph_zoom.h"
#include "platform/draw/drawing_context.h"

class CCoordinateObject;
class CCursorPair;
class CDataSet;
class CFunction;
class CGraphObject;
class CGrid;
class CLabel;
class CMarkers;
class CScale;
class CSegments;
class CText;

// What a graph's settings change in one plot view besides the objects
// drawn in it: its cursors, ranges, colours and options.
class IPlotView {
 public:
  virtual ~IPlotView() = default;

  virtual CCursorPair& GetCursorPair() = 0;
  // Which cursors the settings show.
  virtual void EnableCursors(bool first, bool second) = 0;
  // The view's own ranges, handed on to its cursors.
  virtual CCoordinateObject& GetCoordinates() = 0;
  // The overview, which shows the full ranges with a rectangle standing for
  // the zoom: switched on (kOverview), the rectangle frames what the view
  // shows; switched off, a rectangle the user moved gives the zoom of x and
  // y it asks for (no axis when none moved, or the switch changed nothing).
  virtual CGraphZoom::Ranges SwitchOverview(RangeMode mode) = 0;
  // The play cursor's state word and its one colour (screen and printer).
  virtual void SetPlayCursor(int state, platform::Color color) = 0;
  virtual void SetBackgrounds(platform::Color screen, platform::Color print) = 0;
  // Cursor value tips shown, selection modifier mode, x values logarithmic,
  // the font of the texts inside the view.
  virtual void SetOptions(bool valueTips, int selectMode, bool logarithmicX, const platform::Font& font) = 0;
  virtual void SetRotation(int degrees) = 0;
  virtual void SetMirror(int bits) = 0;
  virtual void Invalidate(bool erase) = 0;
  // The plotted objects: added at the tail (on top) or the head (beneath).
  virtual void AddObject(CGraphObject* object, bool atTail) = 0;
  virtual bool HasObject(const CGraphObject* object) const = 0;
  // Removes the object's first entry.
  virtual void RemoveObject(CGraphObject* object) = 0;
  // Whether the view paints straight onto the surface instead of through a back buffer.
  virtual void SetDirectPaint(bool direct) = 0;
};

// The objects of one view that the settings reach; null ones are skipped.
struct SViewObjects {
  IPlotView* plot = nullptr;
  std::array<CLabel*, 4> labels{};  // y left, y right, z left, z right
  std::array<CScale*, 6> scales{};  // y left, y right, x top, x bottom, z left, z right
  std::array<CGrid*, 2> grids{};    // at the x ticks (bottom side), at the y ticks (left side)
  CSegments* segments = nullptr;
  CMarkers* markers = nullptr;
};

// Everything of a graph that its settings reach: the objects (which live as
// long as the graph) and what only the graph window can do.
class IGraphSettingsTarget {
 public:
  virtual ~IGraphSettingsTarget() = default;

  virtual CText* GetTitle() = 0;
  virtual CText* GetAxisTitle(AxisIndex axis) = 0;
  virtual CLabel* GetXLabels(bool top) = 0;
  // View 0..7.
  virtual SViewObjects GetViewObjects(int view) = 0;
  // The graph's data sets and plotted functions in creation order.
  virtual std::span<CDataSet* const> GetDataSets() = 0;
  virtual std::span<CFunction* const> GetFunctions() = 0;

  // The sixteen frame windows of view 0..7 take the backgrounds, except
  // that its two activation bars take bars on screen; view -1 stands for
  // the five windows that belong to no view (bars unused).
  virtual void SetFrameBackgrounds(int view, platform::Color screen, platform::Color print, platform::Color bars) = 0;
  // The view (0..7) that has the focus, -1 none, and the colour of its bars.
  virtual int GetActiveView() const = 0;
  virtual platform::Color GetActivationColor() const = 0;
  virtual void InvalidateGraph(bool erase) = 0;
  virtual void RecalcLayout() = 0;
  // The display holding the graph, if any, takes the keyboard focus.
  virtual void FocusDisplay() = 0;
};
