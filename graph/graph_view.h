#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

#include "graph/go_wnd.h"
#include "graph/graph_display.h"
#include "graph/graph_layout.h"
#include "graph/graph_zoom.h"
#include "platform/draw/surface_client.h"
#include "platform/messages/window_messages.h"

class CCoordinateObject;
class CGrid;
class CLabel;
class CMarkers;
class CScale;
class CSegments;
class CText;

// Where a point of the surface lands.
struct SGraphHit {
  enum Kind { kNothing, kTitle, kAxisTitle, kLabels, kScale, kActivation, kPlot };
  Kind kind = kNothing;
  CGOWnd* window = nullptr;
  int view = -1;  // 0..7 for the windows of a view, -1 for the title and x windows
  // In a plot area: the topmost cursor, cursor pair or meta segment under
  // the point (null when none) and, for a meta segment, its hit code.
  CGraphObject* object = nullptr;
  int part = 0;
};

// One graph without any window system: its title, axis titles, label
// strips, scales, grids, segments and markers, and the windows that hold
// them around up to eight plot areas (names, style flags and objects as the
// graph window builds them). It lays them out on a surface (plane or
// waterfall layout, text sizes measured on a drawing context), keeps one
// view state for every plot (the zoom reaches every object together),
// routes surface events to the window under the point, paints the surface's
// back buffer and draws the whole graph into any context in screen or
// printer colours.
//
// The graph window owns its data sets and plotted functions and puts them
// into the plot areas with PlotArea(v).AddObject; it deletes them (which
// waits for their workers) or takes them out with RemoveObject before the
// view goes, since a worker reports to the window it was started from.
// Objects still listed when the view goes lose their host. All in the GUI
// thread, except the host operations the objects' workers call.
class CGraphView : public platform::SurfaceClient {
 public:
  // Creation flags: bit 0 set gives a graph that does not own its ranges
  // (no zoom), bit 1 set one where a click does not move the cursors.
  explicit CGraphView(uint32_t creationFlags = 0);
  ~CGraphView() override;
  CGraphView(const CGraphView&) = delete;
  CGraphView& operator=(const CGraphView&) = delete;

  bool OwnsRange() const { return m_ownRange; }
  bool ClickMovesCursors() const { return m_clickMovesCursors; }
  // A graph that owns its ranges can be zoomed.
  bool IsZoomable() const { return m_ownRange; }

  // The display that counts plot workers and takes notifications (may be
  // null; set and read under a lock, workers read it).
  void SetDisplay(CGraphDisplay* display);
  CGraphDisplay* GetDisplay() const;
  // The window that takes the plots' reports as posted requests (0: none,
  // the reports then take effect at once in the reporting thread).
  void SetReportWindow(platform::WindowHandle window);
  // A plot's report, from any thread: to the report window when there is one.
  void PostPlotReport(SPlotReport report);
  // What a report does, in the GUI thread: repaint, notify, count the worker out.
  void ApplyPlotReport(const SPlotReport& report);
  void SetInput(CGraphInput* input) { m_input = input; }

  // Windows and objects; view indexes run 0..7 (callers check them).
  CGOWnd& Single(SingleWindow which) { return *m_singles[static_cast<int>(which)]; }
  CGOWnd& Frame(int view, FrameWindow which) { return *m_frames[view][static_cast<int>(which)]; }
  CGOWnd& PlotArea(int view) { return *m_plots[view]; }

  // Objects, owned by the view.
  CText& Title() { return *m_title; }
  CText& XTitle() { return *m_xTitle; }
  CText& YTitle() { return *m_yTitle; }
  CText& ZTitle() { return *m_zTitle; }
  CLabel& XLabels(bool top) { return *m_xLabels[top ? 0 : 1]; }
  // Sides of the per-view decorations: kSideLeft, kSideRight, kSideZLeft,
  // kSideZRight for labels; those and kSideTop, kSideBottom for scales.
  CLabel& YLabels(int view, uint32_t side);
  CScale& Scale(int view, uint32_t side);
  // The grid at the x ticks (xTicks) or at the y ticks.
  CGrid& Grid(int view, bool xTicks) { return *m_grids[view][xTicks ? 0 : 1]; }
  CSegments& Segments(int view) { return *m_segments[view]; }
  CMarkers& Markers(int view) { return *m_markers[view]; }

  // Regular ticks of about five intervals over the range of one axis of a
  // view: its labels, scales and grid lines start again from them. The x
  // labels are shared by every view.
  void SetAxisTicks(int view, AxisIndex axis, double min, double max);

  // Background colours of the frame windows and of the plot areas, and the
  // activation bars (the active view's bars take the activation colour).
  void SetBackgrounds(platform::Color frameScreen, platform::Color framePrint, platform::Color viewScreen,
                      platform::Color viewPrint);
  void SetActiveView(int view, platform::Color activationColor);
  int GetActiveView() const { return m_activeView; }

  // Layout: settings first, then RecalcLayout measures the fonts on the
  // context (or takes given metrics) and places every window in the surface.
  void SetLayoutSettings(const SGraphLayoutSettings& settings) { m_settings = settings; }
  const SGraphLayoutSettings& GetLayoutSettings() const { return m_settings; }
  void RecalcLayout(platform::DrawingContext& measure);
  void RecalcLayout(const SLayoutMetrics& metrics);
  const SGraphLayout& GetLayout() const { return m_layout; }
  platform::Rect GetClientRect() const { return {0, 0, m_size.cx, m_size.cy}; }
  void SetClientSize(platform::Size size);

  // View state: the one owner of the visible ranges (the zoom) of the axes
  // 0 x, 1 y, 2 z. Every coordinate object in the plot areas, the plot
  // areas' own coordinates and the input's data sets show them, now and when
  // added later; their full ranges stay their own. SetView zooms the axes
  // that have a range, all in one walk over the objects; an empty range
  // changes nothing. False when nothing changed: the graph is not zoomable
  // or no range was usable. The graph's settings zoom through it.
  bool SetView(const CGraphZoom::Ranges& ranges);
  // False while an axis has had no view state: its objects show their full range.
  bool GetView(AxisIndex axis, double& min, double& max) const;
  // The same state, for the settings records to read from any thread.
  std::shared_ptr<const CGraphZoom> Zoom() const { return m_zoom; }
  // The coordinates of what handles plot area v (its cursors, segments) take
  // the view state with the objects; null detaches them.
  void AttachPlotCoordinates(int view, CCoordinateObject* coordinates);
  // An object outside the plot areas (a new data set) takes the view state now.
  void ShowInView(CCoordinateObject& object);

  SGraphHit HitTest(platform::Point at);

  // Draws the whole graph into the target rectangle: mode 0 screen colours,
  // 1 printer colours; every window at its place mapped proportionally.
  void Draw(platform::DrawingContext& dc, const platform::Rect& target, int mode);

  // Repaints a rectangle (any thread): through the surface when there is one.
  void InvalidateRect(const platform::Rect& rect);
  void InvalidateOverlay();
  platform::Surface* GetSurface() const;

  // Called by a window when an object comes in, so that it takes the view state.
  void OnObjectAdded(CGOWnd& window, CGraphObject& object);

  // platform::SurfaceClient
  void AttachSurface(platform::Surface* surface) override;
  void OnResize(platform::Size size) override;
  void OnPaint(platform::DrawingContext& backBuffer, const platform::Rect& update) override;
  void OnPaintOverlay(platform::DrawingContext& overlay, const platform::Rect& update) override;
  void OnMouse(const platform::MouseEvent& event) override;
  void OnKey(const platform::KeyEvent& event) override;
  void OnWheel(const platform::WheelEvent& event) override;
  void OnCaptureLost() override;

 private:
  // Every window in painting order (bottom first), with its view and kind.
  struct PaintEntry {
    CGOWnd* window;
    int view;
    SGraphHit::Kind kind;
  };
  std::vector<PaintEntry> PaintOrder(bool screen);
  void ApplyLayout();
  void ApplyView(CCoordinateObject& object, AxisSet axes, const CGraphZoom::Ranges& zoom);
  // The plot objects with coordinates, then the data sets.
  template <typename F>
  void ForViewedObjects(F&& f);

  const bool m_ownRange;
  const bool m_clickMovesCursors;
  mutable std::mutex m_linkLock;  // guards the display, the surface and the report window
  CGraphDisplay* m_display = nullptr;
  platform::Surface* m_surface = nullptr;
  platform::WindowHandle m_reportWindow = 0;
  CGraphInput* m_input = nullptr;

  std::array<std::unique_ptr<CGOWnd>, kSingleWindows> m_singles;
  std::array<std::array<std::unique_ptr<CGOWnd>, kFrameWindows>, kGraphViews> m_frames;
  std::array<std::unique_ptr<CGOWnd>, kGraphViews> m_plots;

  std::unique_ptr<CText> m_title, m_xTitle, m_yTitle, m_zTitle;
  std::array<std::unique_ptr<CLabel>, 2> m_xLabels;                       // top, bottom
  std::array<std::array<std::unique_ptr<CLabel>, 4>, kGraphViews> m_labels;  // y left, y right, z left, z right
  std::array<std::array<std::unique_ptr<CScale>, 6>, kGraphViews> m_scales;  // y l, y r, x top, x bottom, z l, z r
  std::array<std::array<std::unique_ptr<CGrid>, 2>, kGraphViews> m_grids;
  std::array<std::unique_ptr<CSegments>, kGraphViews> m_segments;
  std::array<std::unique_ptr<CMarkers>, kGraphViews> m_markers;

  platform::Color m_frameScreen = 0, m_framePrint = 0xFFFFFF, m_viewScreen = 0, m_viewPrint = 0xFFFFFF;
  platform::Color m_activationColor = platform::Rgb(255, 0, 0);
  int m_activeView = -1;

  SGraphLayoutSettings m_settings;
  SLayoutMetrics m_metrics;
  SGraphLayout m_layout;
  platform::Size m_size;
  const std::shared_ptr<CGraphZoom> m_zoom = std::make_shared<CGraphZoom>();
  std::array<CCoordinateObject*, kGraphViews> m_plotCoordinates{};

  CGOWnd* m_captured = nullptr;  // the plot area that holds the mouse
  int m_capturedView = -1;
};
