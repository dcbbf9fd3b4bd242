/*
 * Builds the windows of a graph, fills them with titles, labels, scales, grids and curves, and
 * routes layout, painting, zoom and input to them. Settings, metrics and client size go through
 * ComputeGraphLayout into window rectangles; PaintOrder then lists the shown windows once,
 * painting follows that list forwards and hit testing backwards. The zoom lives in m_zoom and is
 * handed to objects both when it changes and when an object joins a plot. The links to display,
 * report window and surface are read and set under m_linkLock.
 */
#include "graph/graph_view.h"

#include <algorithm>
#include <string>

#include "graph/cursor.h"
#include "graph/cursor_pair.h"
#include "graph/data_set.h"
#include "graph/grid.h"
#include "graph/label.h"
#include "graph/markers.h"
#include "graph/meta_segment.h"
#include "graph/pixel_mapping.h"
#include "graph/scale.h"
#include "graph/segments.h"
#include "graph/text_block.h"
#include "graph/tick_values.h"
#include "platform/messages/window_requests.h"

namespace {

using platform::Color;
using platform::Rect;

constexpr Color kWhite = platform::Rgb(255, 255, 255);
constexpr Color kBlack = 0;
constexpr Color kRed = platform::Rgb(255, 0, 0);
// Windows are created with this rectangle; the ApplyLayout call that ends the constructor moves
// those the layout places.
constexpr Rect kInitialRect{10, 10, 20, 20};

struct FrameSpec {
  const wchar_t* name;
  uint32_t style;
};
// Names and style flags of the windows around a view, in FrameWindow order.
constexpr FrameSpec kFrameSpecs[kFrameWindows] = {
    {L"y left title", 1},   {L"y right title", 1},  {L"z left title", 7},   {L"z right title", 7},
    {L"y left labels", 1},  {L"y right labels", 1}, {L"z left labels", 7},  {L"z right labels", 7},
    {L"x top scale", 7},    {L"x bottom scale", 7}, {L"y left scale", 7},   {L"y right scale", 7},
    {L"z left scale", 7},   {L"z right scale", 7},  {L"left activate", 1},  {L"right activate", 1},
};
// Indexed like m_singles: entry s names window s.
constexpr const wchar_t* kSingleNames[kSingleWindows] = {L"title", L"x top title", L"x bottom title",
                                                         L"x top labels", L"x bottom labels"};

// Slot of a side in m_labels[view], in the order of labelSides in the constructor. Codes other
// than the first three fall to slot 3, x sides included, so pass y and z sides only.
int LabelIndex(uint32_t side) {
  switch (side) {
    case kSideLeft: return 0;
    case kSideRight: return 1;
    case kSideZLeft: return 2;
    default: return 3;
  }
}

// Slot of a side in m_scales[view]. The order must stay that of scaleSides in the constructor:
// left 0, right 1, top 2, bottom 3, z left 4, and 5 for z right or any other code.
int ScaleIndex(uint32_t side) {
  switch (side) {
    case kSideLeft: return 0;
    case kSideRight: return 1;
    case kSideTop: return 2;
    case kSideBottom: return 3;
    case kSideZLeft: return 4;
    default: return 5;
  }
}

// The right and bottom edges lie outside: a rectangle from 10 to 20 holds 10 and 19 but not 20, so
// of two adjoining windows only one claims a point on their border.
bool ViewContains(const Rect& r, platform::Point p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Views count from 0 in the code and from 1 in window names: view 0 gives "splitter 1".
std::wstring Numbered(const wchar_t* name, int view) { return std::wstring(name) + L" " + std::to_wstring(view + 1); }

}  // namespace

// The flag bits switch things off: bit 1 clears m_ownRange and bit 2 clears m_clickMovesCursors,
// so flags of 0 leave both on. Windows are created before the objects that are added to them, and
// ApplyLayout comes last because it touches every window.
CGraphView::CGraphView(uint32_t creationFlags)
    : m_ownRange((creationFlags & 1) == 0), m_clickMovesCursors((creationFlags & 2) == 0) {
  platform::Font font;
  font.height = 100;
  font.face = L"Arial Unicode MS";
  const platform::Pen pen{platform::PS_SOLID, 0, kBlack};

  for (int v = 0; v < kGraphViews; ++v) {
    m_plots[v] = std::make_unique<CGOWnd>(this);
    m_plots[v]->Create(Numbered(L"splitter", v), CGOWnd::kDirectPaint | CGOWnd::kNoErase, kInitialRect,
                       m_viewScreen, m_viewPrint);
    for (int f = 0; f < kFrameWindows; ++f) {
      m_frames[v][f] = std::make_unique<CGOWnd>(this);
      m_frames[v][f]->Create(Numbered(kFrameSpecs[f].name, v), kFrameSpecs[f].style, kInitialRect, m_frameScreen,
                             m_framePrint);
    }
  }
  for (int s = 0; s < kSingleWindows; ++s) {
    m_singles[s] = std::make_unique<CGOWnd>(this);
    m_singles[s]->Create(kSingleNames[s], 1, kInitialRect, m_frameScreen, m_framePrint);
  }

  m_title = std::make_unique<CText>(L"sample title\r\nline 2", font, kWhite, kBlack, 0x14);
  // One title object serves several windows: the x title stands in the top and the bottom window,
  // the y and z titles in the left and right windows of every view. Changing one therefore
  // concerns all its windows. The view owns the objects; the windows are given plain pointers.
  m_xTitle = std::make_unique<CText>(L"sample x title", font, kWhite, kBlack, 0x10);
  m_yTitle = std::make_unique<CText>(L"sample y title", font, kWhite, kBlack, 1);
  m_zTitle = std::make_unique<CText>(L"sample z title", font, kWhite, kBlack, 0);
  Single(SingleWindow::kTitle).AddObject(m_title.get(), true);
  Single(SingleWindow::kXTopTitle).AddObject(m_xTitle.get(), true);
  Single(SingleWindow::kXBottomTitle).AddObject(m_xTitle.get(), true);

  // Parallel arrays: entry i is the side and the window of m_labels[v][i]. The index must equal
  // LabelIndex of that side, or YLabels would hand out the labels of another side.
  const uint32_t labelSides[4] = {kSideLeft, kSideRight, kSideZLeft, kSideZRight};
  const FrameWindow labelWindows[4] = {FrameWindow::kYLeftLabels, FrameWindow::kYRightLabels,
                                       FrameWindow::kZLeftLabels, FrameWindow::kZRightLabels};
  // The same pairing for the scales, in ScaleIndex order. This is not the order of kFrameSpecs,
  // where the x scales come before the y scales.
  const uint32_t scaleSides[6] = {kSideLeft, kSideRight, kSideTop, kSideBottom, kSideZLeft, kSideZRight};
  const FrameWindow scaleWindows[6] = {FrameWindow::kYLeftScale,  FrameWindow::kYRightScale,
                                       FrameWindow::kXTopScale,   FrameWindow::kXBottomScale,
                                       FrameWindow::kZLeftScale,  FrameWindow::kZRightScale};
  for (int v = 0; v < kGraphViews; ++v) {
    Frame(v, FrameWindow::kYLeftTitle).AddObject(m_yTitle.get(), true);
    Frame(v, FrameWindow::kYRightTitle).AddObject(m_yTitle.get(), true);
    Frame(v, FrameWindow::kZLeftTitle).AddObject(m_zTitle.get(), true);
    Frame(v, FrameWindow::kZRightTitle).AddObject(m_zTitle.get(), true);
    for (int i = 0; i < 4; ++i) {
      m_labels[v][i] = std::make_unique<CLabel>(-1, 1, -1, 0.2, font, kWhite, kBlack, labelSides[i], L"");
      Frame(v, labelWindows[i]).AddObject(m_labels[v][i].get(), true);
    }
    // Grid 0 is made for the bottom side and grid 1 for the left side. The z axis has no grid,
    // which is why SetAxisTicks updates none for it.
    m_grids[v][0] = std::make_unique<CGrid>(-1, 1, -1, 0.2, kSideBottom, pen, kBlack);
    m_grids[v][1] = std::make_unique<CGrid>(-1, 1, -1, 0.2, kSideLeft, pen, kBlack);
    for (int i = 0; i < 6; ++i) {
      m_scales[v][i] = std::make_unique<CScale>(SScaleSettings{.side = scaleSides[i], .printColor = kBlack});
      Frame(v, scaleWindows[i]).AddObject(m_scales[v][i].get(), true);
    }
    m_segments[v] = std::make_unique<CSegments>(-1, 1, -1, 1, font, kRed, kBlack, m_ownRange, 20);
    m_markers[v] = std::make_unique<CMarkers>(-1, 1, -1, 1, font, kRed, kBlack, 10);
    for (CGraphObject* object : std::initializer_list<CGraphObject*>{m_grids[v][0].get(), m_grids[v][1].get(),
                                                                     m_segments[v].get(), m_markers[v].get()})
      PlotArea(v).AddObject(object, true);
  }
  // Unlike the y and z labels, the x labels exist once for the whole graph, one set above and one
  // below, and not per view.
  m_xLabels[0] = std::make_unique<CLabel>(-1, 1, -1, 0.2, font, kWhite, kBlack, kSideTop, L"");
  m_xLabels[1] = std::make_unique<CLabel>(-1, 1, -1, 0.2, font, kWhite, kBlack, kSideBottom, L"");
  Single(SingleWindow::kXTopLabels).AddObject(m_xLabels[0].get(), true);
  Single(SingleWindow::kXBottomLabels).AddObject(m_xLabels[1].get(), true);
  ApplyLayout();
}

// Only objects whose host is still this plot are changed; one that has been given another host
// since keeps it.
CGraphView::~CGraphView() {
  // Objects of the graph window may outlive the view: they lose their host.
  for (auto& plot : m_plots)
    for (CGraphObject* object : plot->Objects())
      if (object->GetHost() == plot.get()) object->SetHost(nullptr);
}

void CGraphView::SetDisplay(CGraphDisplay* display) {
  std::lock_guard lock(m_linkLock);
  m_display = display;
}

// The lock covers reading the pointer only. It is released before the caller uses the display, so
// the display has to outlive that use.
CGraphDisplay* CGraphView::GetDisplay() const {
  std::lock_guard lock(m_linkLock);
  return m_display;
}

void CGraphView::SetReportWindow(platform::WindowHandle window) {
  std::lock_guard lock(m_linkLock);
  m_reportWindow = window;
}

void CGraphView::PostPlotReport(SPlotReport report) {
  platform::WindowHandle window = 0;
  {
    // The handle is copied in a scope of its own because the lock must be free again below:
    // without a report window the report is applied at once on the calling thread, and
    // ApplyPlotReport takes m_linkLock itself through InvalidateRect and GetDisplay.
    std::lock_guard lock(m_linkLock);
    window = m_reportWindow;
  }
  // A window that has gone, or goes before taking it, drops the report.
  if (window) platform::PostRequest(window, std::move(report));
  else ApplyPlotReport(report);
}

// The repaint comes first since it needs no display. The two notices go to the display only if
// there is one, the loaded data set before the busy count is lowered by one.
void CGraphView::ApplyPlotReport(const SPlotReport& report) {
  if (report.repaint) InvalidateRect(report.area);
  CGraphDisplay* display = GetDisplay();
  if (!display) return;
  if (!report.loadedDataSet.empty()) display->PostDataSetLoaded(report.loadedDataSet);
  if (report.workerDone) display->ChangeBusyCount(-1);
}

// May be null when no surface is attached, so callers test the result.
platform::Surface* CGraphView::GetSurface() const {
  std::lock_guard lock(m_linkLock);
  return m_surface;
}

// The view index is not checked here or in Scale; it must lie between 0 and kGraphViews - 1, as
// SetAxisTicks makes sure before it calls them.
CLabel& CGraphView::YLabels(int view, uint32_t side) { return *m_labels[view][LabelIndex(side)]; }
CScale& CGraphView::Scale(int view, uint32_t side) { return *m_scales[view][ScaleIndex(side)]; }

// Gives the labels, scales and grid of one axis the same range, tick start and tick step, so that
// texts, ticks and lines fall on the same values. ComputeNiceTicks fills start and step; if it
// returns 0, or the view is out of range, nothing is changed or repainted.
void CGraphView::SetAxisTicks(int view, AxisIndex axis, double min, double max) {
  double start = 0, step = 0;
  if (view < 0 || view >= kGraphViews || ComputeNiceTicks(min, max, 5, start, step) == 0) return;
  const auto labels = [&](CLabel& object) {
    object.SetRange(min, max, start, step);
    object.SetFormat(L"");
    object.SetLabels(min, max, start, step, SAxisLabels());
  };
  const auto scale = [&](CScale& object) {
    object.SetRange(min, max, start, step);
    object.MajorTicks().Reset();
    object.MinorTicks().Reset();
  };
  const auto grid = [&](CGrid& object) {
    object.SetRange(min, max, start, step);
    object.SolidLines().Reset();
    object.DottedLines().Reset();
  };
  // The x labels are shared by all views, so for this axis the view selects only the scales and
  // the grid: the last call decides the labels, whichever view it named.
  if (axis == kAxisX) {
    labels(XLabels(true));
    labels(XLabels(false));
    scale(Scale(view, kSideTop));
    scale(Scale(view, kSideBottom));
    grid(Grid(view, true));
  } else if (axis == kAxisY) {
    labels(YLabels(view, kSideLeft));
    labels(YLabels(view, kSideRight));
    scale(Scale(view, kSideLeft));
    scale(Scale(view, kSideRight));
    grid(Grid(view, false));
  } else {
    labels(YLabels(view, kSideZLeft));
    labels(YLabels(view, kSideZRight));
    scale(Scale(view, kSideZLeft));
    scale(Scale(view, kSideZRight));
  }
  InvalidateRect(GetClientRect());
}

void CGraphView::SetBackgrounds(Color frameScreen, Color framePrint, Color viewScreen, Color viewPrint) {
  m_frameScreen = frameScreen, m_framePrint = framePrint, m_viewScreen = viewScreen, m_viewPrint = viewPrint;
  for (auto& single : m_singles) single->SetBackgrounds(frameScreen, framePrint);
  for (int v = 0; v < kGraphViews; ++v) {
    m_plots[v]->SetBackgrounds(viewScreen, viewPrint);
    for (auto& frame : m_frames[v]) frame->SetBackgrounds(frameScreen, framePrint);
  }
  // The loop has just given the activation bars the frame colour as well; this call colours those
  // of the active view again and repaints.
  SetActiveView(m_activeView, m_activationColor);
}

// An index out of range is stored as -1, no active view, and then all bars take the frame colour.
// In print the bars have the frame background in any case. OnKey and OnWheel pass the stored index
// on.
void CGraphView::SetActiveView(int view, Color activationColor) {
  m_activeView = view >= 0 && view < kGraphViews ? view : -1;
  m_activationColor = activationColor;
  for (int v = 0; v < kGraphViews; ++v)
    for (FrameWindow bar : {FrameWindow::kLeftActivate, FrameWindow::kRightActivate})
      Frame(v, bar).SetBackgrounds(v == m_activeView ? activationColor : m_frameScreen, m_framePrint);
  InvalidateRect(GetClientRect());
}

void CGraphView::RecalcLayout(platform::DrawingContext& measure) {
  RecalcLayout(MeasureLayoutMetrics(measure, m_settings));
}

void CGraphView::RecalcLayout(const SLayoutMetrics& metrics) {
  m_metrics = metrics;
  ApplyLayout();
}

void CGraphView::SetClientSize(platform::Size size) {
  m_size = size;
  ApplyLayout();
}

// Has to run after a change of settings, metrics or client size, since painting and hit testing
// work from the rectangles and visibility set here.
void CGraphView::ApplyLayout() {
  m_layout = ComputeGraphLayout(GetClientRect(), m_settings, m_metrics);
  const auto apply = [](CGOWnd& window, const SPlacedWindow& placed) {
    // A window the layout does not place keeps its former rectangle, but its visibility is set
    // either way.
    if (placed.placed) window.MoveWindow(placed.rect);
    window.Show(placed.shown);
  };
  for (int s = 0; s < kSingleWindows; ++s) apply(*m_singles[s], m_layout.singles[s]);
  for (int v = 0; v < kGraphViews; ++v) {
    apply(*m_plots[v], m_layout.views[v].view);
    for (int f = 0; f < kFrameWindows; ++f) apply(*m_frames[v][f], m_layout.views[v].frames[f]);
  }
  InvalidateRect(GetClientRect());
}

// Visits coordinate objects from three sources: the object lists of the plots, the coordinates
// attached per view and the data sets of the input handler. Nothing filters duplicates, so an
// object found in two sources is passed to f twice and f must bear that.
template <typename F>
void CGraphView::ForViewedObjects(F&& f) {
  for (auto& plot : m_plots)
    for (CGraphObject* object : plot->Objects())
      if (auto* coordinates = dynamic_cast<CCoordinateObject*>(object)) f(*coordinates);
  for (CCoordinateObject* coordinates : m_plotCoordinates)
    if (coordinates) f(*coordinates);
  if (m_input)
    for (CDataSet* set : m_input->GetDataSets())
      if (set) f(*set);
}

// Sets the view of each axis in the set: the zoomed range if there is one, otherwise the object's
// full range. With x zoomed to 2 to 5, y not zoomed and all axes asked for, x gets 2 to 5 and y
// its own RangeMin to RangeMax. Objects without a range of their own are left alone.
void CGraphView::ApplyView(CCoordinateObject& object, AxisSet axes, const CGraphZoom::Ranges& zoom) {
  if (!object.HasOwnRange()) return;
  const CSPView* ranges[kAxisCount] = {&object.X(), &object.Y(), &object.Z()};
  for (AxisIndex a : kEveryAxis) {
    const AxisSet bit = AxisBit(a);
    if (!(axes & bit)) continue;
    // Also an object already there: it hands the view on to what it holds.
    if (const std::optional<SViewRange>& state = zoom[a]) object.SetView(bit, state->low, state->high);
    else object.SetView(bit, ranges[a]->RangeMin(), ranges[a]->RangeMax());
  }
}

// Lets an object that joins a plot take on the current zoom at once, instead of at the next
// SetView. Objects added to the title, label and scale windows are ignored.
void CGraphView::OnObjectAdded(CGOWnd& window, CGraphObject& object) {
  const bool inPlotArea = std::any_of(m_plots.begin(), m_plots.end(), [&](auto& plot) { return plot.get() == &window; });
  if (!inPlotArea) return;
  if (auto* coordinates = dynamic_cast<CCoordinateObject*>(&object)) ShowInView(*coordinates);
  // The plot's data set may be new too.
  if (m_input)
    for (CDataSet* set : m_input->GetDataSets())
      if (set) ShowInView(*set);
}

// All axes are applied, also those without zoom, so an object that arrives with some other view is
// put back to its full range there.
void CGraphView::ShowInView(CCoordinateObject& object) {
  ApplyView(object, kAllAxes, m_zoom->GetAll());
}

// Null detaches, and ForViewedObjects skips the empty slot. The pointer is used again at every
// later zoom, so it must be detached before the object is destroyed.
void CGraphView::AttachPlotCoordinates(int view, CCoordinateObject* coordinates) {
  if (view < 0 || view >= kGraphViews) return;
  m_plotCoordinates[static_cast<size_t>(view)] = coordinates;
  if (coordinates) ShowInView(*coordinates);
}

// Changes only the axes given with a usable range; the others keep their zoom. For x 2 to 5 and y
// 3 to 3, x is set, y is skipped and the result is true. False means that nothing was changed: the
// graph is not zoomable or no range was usable.
bool CGraphView::SetView(const CGraphZoom::Ranges& ranges) {
  if (!IsZoomable()) return false;
  AxisSet zoomed = 0;
  for (AxisIndex a : kEveryAxis) {
    const std::optional<SViewRange>& range = ranges[a];
    // The negated test refuses equal and reversed bounds and also NaN, for which the comparison is
    // false.
    if (!range || !(range->low < range->high)) continue;
    m_zoom->Set(a, *range);
    zoomed |= AxisBit(a);
  }
  if (!zoomed) return false;
  const CGraphZoom::Ranges zoom = m_zoom->GetAll();
  ForViewedObjects([&](CCoordinateObject& object) { ApplyView(object, zoomed, zoom); });
  InvalidateRect(GetClientRect());
  return true;
}

// False means the axis is not zoomed; min and max then keep the caller's values.
bool CGraphView::GetView(AxisIndex axis, double& min, double& max) const {
  const std::optional<SViewRange> state = m_zoom->Get(axis);
  if (!state) return false;
  min = state->low;
  max = state->high;
  return true;
}

// Lists the shown windows from the bottom up: a later entry paints over an earlier one, so moving
// a line here also changes which window HitTest finds. Windows that belong to the whole graph
// carry view -1.
std::vector<CGraphView::PaintEntry> CGraphView::PaintOrder(bool screen) {
  std::vector<PaintEntry> order;
  const auto add = [&](CGOWnd& window, int view, SGraphHit::Kind kind) {
    if (window.IsShown()) order.push_back({&window, view, kind});
  };
  add(Single(SingleWindow::kTitle), -1, SGraphHit::kTitle);
  add(Single(SingleWindow::kXTopTitle), -1, SGraphHit::kAxisTitle);
  add(Single(SingleWindow::kXBottomTitle), -1, SGraphHit::kAxisTitle);
  add(Single(SingleWindow::kXTopLabels), -1, SGraphHit::kLabels);
  add(Single(SingleWindow::kXBottomLabels), -1, SGraphHit::kLabels);
  for (int v = 0; v < kGraphViews; ++v) {
    // Bit v of the mask switches view v on: a mask of 2 gives 0 for view 0, which is skipped, and
    // 1 for view 1.
    if (!(m_settings.viewMask >> v & 1)) continue;
    add(PlotArea(v), v, SGraphHit::kPlot);
    add(Frame(v, FrameWindow::kZLeftTitle), v, SGraphHit::kAxisTitle);
    add(Frame(v, FrameWindow::kZRightTitle), v, SGraphHit::kAxisTitle);
    add(Frame(v, FrameWindow::kZLeftLabels), v, SGraphHit::kLabels);
    add(Frame(v, FrameWindow::kZRightLabels), v, SGraphHit::kLabels);
    add(Frame(v, FrameWindow::kZLeftScale), v, SGraphHit::kScale);
    add(Frame(v, FrameWindow::kZRightScale), v, SGraphHit::kScale);
    // The z label band reaches under the y labels of the front plane: the
    // y labels and titles come after it, or its background would hide them.
    add(Frame(v, FrameWindow::kYLeftLabels), v, SGraphHit::kLabels);
    add(Frame(v, FrameWindow::kYRightLabels), v, SGraphHit::kLabels);
    add(Frame(v, FrameWindow::kYLeftTitle), v, SGraphHit::kAxisTitle);
    add(Frame(v, FrameWindow::kYRightTitle), v, SGraphHit::kAxisTitle);
    // The scale bands reach into the plot area: they come above it, so that
    // their ticks show over its edges; a band clears only its part outside.
    add(Frame(v, FrameWindow::kXTopScale), v, SGraphHit::kScale);
    add(Frame(v, FrameWindow::kXBottomScale), v, SGraphHit::kScale);
    add(Frame(v, FrameWindow::kYLeftScale), v, SGraphHit::kScale);
    add(Frame(v, FrameWindow::kYRightScale), v, SGraphHit::kScale);
    // The y title bands reach to the graph's edges where the side margin is
    // narrower than a bar: the bars come last, or the titles would hide them.
    if (screen) {  // the bars show on the screen only
      add(Frame(v, FrameWindow::kLeftActivate), v, SGraphHit::kActivation);
      add(Frame(v, FrameWindow::kRightActivate), v, SGraphHit::kActivation);
    }
  }
  return order;
}

// Reads the screen order backwards, so the topmost window at the point wins. In a plot the search
// goes on to cursors, cursor pairs and segments; a plot hit without an object means its bare area.
// If no window holds the point, the result is an empty hit.
SGraphHit CGraphView::HitTest(platform::Point at) {
  const std::vector<PaintEntry> order = PaintOrder(true);
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const Rect rect = it->window->GetRect();
    if (!ViewContains(rect, at)) continue;
    // The plot takes its own points, also under the scale bands painted over it.
    if (it->kind == SGraphHit::kScale) {
      // With a plot that ends at y = 100 and a band from 90 to 110, a point at 95 is passed down
      // to the plot and one at 105 hits the scale. If the plot is hidden, the band takes both.
      const CGOWnd& plot = PlotArea(it->view);
      if (plot.IsShown() && ViewContains(plot.GetRect(), at)) continue;
    }
    SGraphHit hit{it->kind, it->window, it->view};
    if (hit.kind != SGraphHit::kPlot) return hit;
    const auto& objects = it->window->Objects();
    // The last object in the list is tried first, and the loop ends as soon as one has matched.
    for (auto object = objects.rbegin(); object != objects.rend() && !hit.object; ++object) {
      if (auto* cursor = dynamic_cast<CCursor*>(*object); cursor && cursor->HitTest(rect, at.x, at.y)) {
        hit.object = cursor;
      } else if (auto* pair = dynamic_cast<CCursorPair*>(*object); pair && pair->HitTest(rect, at.x, at.y)) {
        hit.object = pair;
      } else if (auto* segment = dynamic_cast<CMetaSegment*>(*object)) {
        // A segment answers with the number of the part that was hit, 0 for a miss; cursors and
        // pairs leave hit.part at its default.
        if (const int part = segment->HitTest(rect, at, true)) hit.object = segment, hit.part = part;
      }
    }
    return hit;
  }
  return {};
}

// Draws the graph into a target of another size or device, mapping each window from the client
// area to the target. The target is filled even when the client area is empty. The activation bars
// are left out.
void CGraphView::Draw(platform::DrawingContext& dc, const Rect& target, int mode) {
  dc.FillSolidRect(target, mode == CGraphObject::kPrinter ? m_framePrint : m_frameScreen);
  const Rect client = GetClientRect();
  if (client.IsEmpty()) return;
  for (const PaintEntry& entry : PaintOrder(false)) {
    const Rect rect = entry.window->GetRect();
    if (rect.IsEmpty()) continue;  // squeezed out by a small client area
    // Saved anew for each window, so that drawing state set by one does not carry over to the
    // next.
    platform::SavedContext saved(dc);
    entry.window->Draw(dc, MapRectProportional(rect, client, target), mode);
  }
}

// Does nothing while no surface is attached. The lock is held during the call, so that
// AttachSurface cannot exchange the pointer in the middle of it; do not call this with m_linkLock
// already held.
void CGraphView::InvalidateRect(const Rect& rect) {
  std::lock_guard lock(m_linkLock);
  if (m_surface) m_surface->Invalidate(rect);
}

void CGraphView::InvalidateOverlay() {
  std::lock_guard lock(m_linkLock);
  if (m_surface) m_surface->InvalidateOverlay();
}

void CGraphView::AttachSurface(platform::Surface* surface) {
  {
    // The lock must end with this block: SetClientSize below ends in InvalidateRect, which takes
    // it again.
    std::lock_guard lock(m_linkLock);
    m_surface = surface;
  }
  // A capture belonged to the former surface, so it is forgotten here, also when surface is null.
  m_captured = nullptr;
  if (surface) SetClientSize(surface->GetSize());
}

void CGraphView::OnResize(platform::Size size) { SetClientSize(size); }

// The fill comes first, so that areas no window covers show the frame colour.
void CGraphView::OnPaint(platform::DrawingContext& backBuffer, const Rect& update) {
  backBuffer.FillSolidRect(update, m_frameScreen);
  for (const PaintEntry& entry : PaintOrder(true)) entry.window->Paint(backBuffer, update);
}

// The view draws nothing on the overlay itself; without an input handler it stays as it is.
void CGraphView::OnPaintOverlay(platform::DrawingContext& overlay, const Rect& update) {
  if (m_input) m_input->OnPaintOverlay(overlay, update);
}

// A press in a plot captures the mouse, and until the last button is up events go to that plot
// even from outside it, so a drag can leave its edge. Without capture the window under the point
// decides: a plot passes on every kind of event, the other windows only a left press, and not a
// double click.
void CGraphView::OnMouse(const platform::MouseEvent& event) {
  constexpr uint32_t kButtons = platform::MK_LBUTTON | platform::MK_RBUTTON | platform::MK_MBUTTON;
  if (m_captured) {
    // Both are fetched before the capture is cleared, so that the final release still reaches the
    // plot the drag began in.
    CGOWnd& window = *m_captured;
    const int view = m_capturedView;
    // The flags tell which buttons are still down. If left is released while right is held,
    // MK_RBUTTON remains and the capture goes on. The mask leaves out modifier keys, which would
    // otherwise keep it alive.
    if (event.kind == platform::MouseEvent::kUp && !(event.keyFlags & kButtons)) {
      m_captured = nullptr;
      if (platform::Surface* surface = GetSurface()) surface->ReleaseCapture();
    }
    if (m_input) m_input->OnPlotMouse(view, window, event);
    return;
  }
  const SGraphHit hit = HitTest(event.at);
  if (!hit.window) return;
  const bool press = event.kind == platform::MouseEvent::kDown || event.kind == platform::MouseEvent::kDoubleClick;
  if (hit.kind == SGraphHit::kPlot) {
    if (press) {
      m_captured = hit.window;
      m_capturedView = hit.view;
      if (platform::Surface* surface = GetSurface()) surface->SetCapture();
    }
    if (m_input) m_input->OnPlotMouse(hit.view, *hit.window, event);
  } else if (event.kind == platform::MouseEvent::kDown && event.button == platform::MouseEvent::kLeft && m_input) {
    m_input->OnFrameClick(*hit.window, hit.view, event);
  }
}

// Keys go to the active view wherever the pointer is. The index may be -1, which the input handler
// has to expect.
void CGraphView::OnKey(const platform::KeyEvent& event) {
  if (m_input) m_input->OnPlotKey(m_activeView, event);
}

// The wheel too follows the active view and not the plot under the pointer, and may pass -1.
void CGraphView::OnWheel(const platform::WheelEvent& event) {
  if (m_input) m_input->OnPlotWheel(m_activeView, event);
}

// The capture is already gone, so nothing is released; the next event is hit tested afresh.
void CGraphView::OnCaptureLost() { m_captured = nullptr; }
