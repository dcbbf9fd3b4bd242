/*
 * Joins a graph's view, data, settings, marks and plots into one object that answers a shell's
 * requests and draws on a Qt widget. Requests enter through OnRequest and go on to the data, the
 * marks or a Handle overload, while mouse, key and wheel input comes back from the view and goes
 * to a plot or, as a notification, to the owner. The constructor wires the parts before there is a
 * surface; Create makes it, so code that touches the surface asks for it late or tests m_pSurface
 * first. Cursor values are published at once while the user moves them, but through a posted
 * request when a shell call moved them, and m_nCursorsView remembers which view they belong to.
 */
#include "display/sp_graph.h"

#include <algorithm>
#include <type_traits>

#include <QContextMenuEvent>
#include <QTimer>
#include <QWidget>

#include "display_items/graph_owner.h"
#include "graph/cursor.h"
#include "graph/function.h"
#include "graph/graph_settings.h"
#include "graph/plot_kind.h"
#include "graph/settings_to_plots.h"
#include "graph/text_block.h"
#include "platform/draw/virtual_keys.h"
#include "platform/ui/graph_surface.h"

namespace {

// Inherits the call operator of each lambda, so one object is overloaded on the request type.
// OnRequest can then ask at compile time whether a set answers a given type, and adding a lambda
// to a set is all it takes to route a request there.
template <typename... Answers>
struct SGraphRequestAnswers : Answers... {
  using Answers::operator()...;
};
// Clang before 17 does not deduce an aggregate's arguments by itself.
template <typename... Answers>
SGraphRequestAnswers(Answers...) -> SGraphRequestAnswers<Answers...>;

// The requests about the graph's ports, which its data answers itself.
const SGraphRequestAnswers kPortAnswers{
    [](CGraphData& d, graph_req::SAddInput& r) { r.m_nResult = d.AddInput(r.m_strName); },
    [](CGraphData& d, graph_req::SAddInputs& r) { r.m_nResult = d.AddInputs(r.m_names); },
    [](CGraphData& d, graph_req::SRemoveInput& r) { r.m_nResult = d.RemoveInput(r.m_strName); },
    [](CGraphData& d, graph_req::SRemoveInputAt& r) { r.m_nResult = d.RemoveInputAt(r.m_nIndex); },
    [](CGraphData& d, graph_req::SRemoveAllInputs& r) { r.m_nResult = d.RemoveAllInputs(); },
    [](CGraphData& d, graph_req::SGetInputCount& r) { r.m_nResult = d.GetInputCount(); },
    [](CGraphData& d, graph_req::SIndexOfInput& r) { r.m_nResult = d.IndexOfInput(r.m_strName); },
    [](CGraphData& d, graph_req::SGetInputPort& r) { r.m_pResult = d.GetInputPort(r.m_nIndex); },
    [](CGraphData& d, graph_req::SAddOutput& r) { r.m_nResult = d.AddOutput(r.m_strName); },
    [](CGraphData& d, graph_req::SRemoveOutput& r) { r.m_nResult = d.RemoveOutput(r.m_strName); },
    [](CGraphData& d, graph_req::SRemoveOutputAt& r) { r.m_nResult = d.RemoveOutputAt(r.m_nIndex); },
    [](CGraphData& d, graph_req::SGetOutputCount& r) { r.m_nResult = d.GetOutputCount(); },
    [](CGraphData& d, graph_req::SIndexOfOutput& r) { r.m_nResult = d.IndexOfOutput(r.m_strName); },
    [](CGraphData& d, graph_req::SGetOutputPort& r) { r.m_pResult = d.GetOutputPort(r.m_nIndex); },
};

// The requests about marks, which the marks answer themselves.
const SGraphRequestAnswers kMarkAnswers{
    [](CGraphMarks& m, graph_req::SShowPlayCursor& r) { m.ShowPlayCursor(r.m_dX, r.m_dY, r.m_nViewMask); },
    [](CGraphMarks& m, graph_req::SHidePlayCursor&) { m.HidePlayCursor(); },
    [](CGraphMarks& m, graph_req::SAddSegment& r) { m.AddSegment(r.m_info, r.m_nViewMask); },
    [](CGraphMarks& m, graph_req::SClearSegments&) { m.ClearSegments(); },
    [](CGraphMarks& m, graph_req::SAddMarker& r) { m.AddMarker(r.m_info, r.m_nViewMask); },
    [](CGraphMarks& m, graph_req::SClearMarkers&) { m.ClearMarkers(); },
};

}  // namespace

// Hands the surface's context-menu events (right button, menu key) and its
// gaining the focus to the graph.
class CSPGraph::CSurfaceEvents : public QObject {
 public:
  explicit CSurfaceEvents(CSPGraph& graph) : m_graph(graph) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      m_graph.m_owner.Notify(shell_msg::kRestore, 0);
      // False lets the surface go on to handle the focus change itself.
      return false;
    }
    if (event->type() != QEvent::ContextMenu) return false;
    const auto* pMenuEvent = static_cast<QContextMenuEvent*>(event);
    // A menu opened from the keyboard has no click position, so {-1, -1} stands in for one.
    if (pMenuEvent->reason() == QContextMenuEvent::Keyboard)
      m_graph.m_popup.Show({-1, -1});
    else
      m_graph.m_popup.Show({pMenuEvent->pos().x(), pMenuEvent->pos().y()});
    // True ends the event here, so the surface does not handle it a second time.
    return true;
  }

 private:
  CSPGraph& m_graph;
};

// m_target and m_settings are each given the other, so the one built first may only keep the
// reference, not use it, in its constructor. Members are built in the order of their declaration,
// not of this list. The lambdas read m_pSurface when they are called, which is why they can be
// made before Create.
CSPGraph::CSPGraph(uint32_t creationFlags)
    : m_view(creationFlags),
      m_data(GetHandle(), m_view.OwnsRange()),
      m_target({m_view, m_data, m_plotViews, m_settings, m_focus, m_owner, kActivationColor}),
      m_settings(m_target, m_view),
      m_feed(m_data, m_view, m_settings,
             {[this](const std::wstring& name) { m_owner.PostDataSetLoaded(name); }, [this](bool waiting) { ShowWaiting(waiting); }}),
      m_popup({[this] { return static_cast<QWidget*>(m_pSurface.get()); }, [this] { m_pPicture->CopyOrPrint(); },
               [this](uint32_t item) { m_owner.Notify(shell_msg::kCmItem, item); }}),
      m_focus(m_view, kActivationColor,
              {[this] { return ShownViews(); },
               [this] {
                 if (m_pSurface) m_pSurface->setFocus();
               },
               [this](bool backwards) {
                 if (CGraphOwner* pOwner = m_owner.Get()) pOwner->PassFocusOn(GetHandle(), backwards);
               }}) {
  // Plain pointers for the marks, the picture and the meta segments; m_plotViews keeps the
  // ownership. The plots must therefore be made before those three parts.
  std::array<CGOCursorWnd*, kGraphViews> views{};
  IPlotViewOwner* pOwner = this;
  for (int v = 0; v < kGraphViews; ++v) {
    m_plotViews[static_cast<size_t>(v)] =
        std::make_unique<CGOCursorWnd>(m_view.PlotArea(v), v, m_view.OwnsRange(), m_view.ClickMovesCursors(), pOwner);
    views[static_cast<size_t>(v)] = m_plotViews[static_cast<size_t>(v)].get();
    // The coordinates live inside the plot, so the view must let go of them before the plot dies;
    // the destructor does this by attaching null.
    m_view.AttachPlotCoordinates(v, &m_plotViews[static_cast<size_t>(v)]->GetCoordinates());
  }
  m_pMarks = std::make_unique<CGraphMarks>(m_view, views, m_settings);
  m_pPicture = std::make_unique<CGraphPicture>(CGraphPicture::SParts{
      m_view, views, [this] { return ShownViews(); }, m_owner, [this] { return static_cast<QWidget*>(m_pSurface.get()); }});
  m_pMetaSegments = std::make_unique<CMetaSegmentDefinitions>(
      views, [this] { return ShownViews(); },
      [this](uint32_t code, int position) { m_owner.Notify(code, static_cast<uintptr_t>(position)); });
  // Input is connected last, when the plots and the meta segments that the callbacks use exist.
  m_view.SetInput(this);
  m_view.SetReportWindow(GetHandle());
}

CSPGraph::~CSPGraph() {
  // The surface and the workers may still call in: cut them off first.
  m_popup.Close();
  // The plots hold a plain pointer to the tip, so they drop it before the tip is destroyed.
  for (auto& plot : m_plotViews) plot->SetTip(nullptr);
  m_pTip.reset();
  // The surface is the context object of the timer in ShowMarksSoon, so destroying it also cancels
  // a pending call that would otherwise reach a dead graph.
  m_pSurface.reset();
  // Installing the filter gave the surface no ownership of it, so it is released here, after the
  // surface that sends it events.
  m_pSurfaceEvents.reset();
  SetDisplay(nullptr, nullptr);
  m_view.SetInput(nullptr);
  for (int v = 0; v < kGraphViews; ++v) m_view.AttachPlotCoordinates(v, nullptr);
  m_data.RemoveAllInputs();
  // The plots go before the view that shows them: take them out of it.
  for (int v = 0; v < kGraphViews; ++v)
    for (CFunction* pFunction : m_data.Functions()) m_plotViews[static_cast<size_t>(v)]->RemoveObject(pFunction);
}

// The settings are created first but applied only when the surface, its size, the tip and the
// event filter are in place, so that the layout at the end works with the real size. The result is
// true in every case.
bool CSPGraph::Create(QWidget* pParent, int width, int height) {
  m_settings.CreateSettings();
  m_pSurface = std::make_unique<platform::GraphSurface>(m_view, pParent);
  m_pSurface->resize(width, height);
  m_view.OnResize({width, height});  // a hidden surface hears of its size only when shown
  m_pTip = std::make_unique<CSurfaceTip>(m_pSurface.get());
  for (auto& plot : m_plotViews) plot->SetTip(m_pTip.get());
  m_pSurfaceEvents = std::make_unique<CSurfaceEvents>(*this);
  m_pSurface->installEventFilter(m_pSurfaceEvents.get());
  m_settings.ApplySettings();
  m_target.RecalcLayout();
  return true;
}

// The view is given m_owner, not pOwner, and null when there is no owner. Passing two nulls
// detaches both, as the destructor does.
void CSPGraph::SetDisplay(CGraphOwner* pOwner, const void* pSender) {
  m_owner.Set(pOwner, pSender);
  m_view.SetDisplay(pOwner ? &m_owner : nullptr);
}

// Tries the three families of request in turn; one that belongs to none of them is left as it
// came.
void CSPGraph::OnRequest(platform::WindowRequest& request) {
  if (auto* pRequest = graph_req::TypedRequest::From(request)) {
    // The branch is chosen per type at compile time: SAddInput fits the port answers, SAddMarker
    // fits the mark answers, and SSetTitle fits neither and goes to its Handle overload. A type in
    // neither set needs such an overload, or this does not compile. Each request is passed by
    // reference, so answers are written into the request itself.
    std::visit(
        [this](auto& typed) {
          if constexpr (std::is_invocable_v<decltype(kPortAnswers), CGraphData&, decltype(typed)>)
            kPortAnswers(m_data, typed);
          else if constexpr (std::is_invocable_v<decltype(kMarkAnswers), CGraphMarks&, decltype(typed)>) {
            kMarkAnswers(*m_pMarks, typed);
            ShowMarksSoon();
          } else
            Handle(typed);
        },
        *pRequest);
  } else if (auto* pNews = platform::TypedRequest<SInputNews>::From(request)) {
    m_feed.OnNews(*pNews);
  } else if (auto* pReport = platform::TypedRequest<SPlotReport>::From(request)) {
    m_view.ApplyPlotReport(*pReport);
  }
}

// Marks act at once, but a macro may add thousands in a row, each a request
// of its own: they show a moment later, so that one repaint shows many.
void CSPGraph::ShowMarksSoon() {
  // m_bMarksShowDue means that a timer is already running. Of a thousand marks added in a row, the
  // first starts the timer and the others return here, their changes being shown by the same call.
  if (!m_pSurface || !m_pMarks->HasChanges() || m_bMarksShowDue) return;
  m_bMarksShowDue = true;
  QTimer::singleShot(kMarksShowMs, m_pSurface.get(), [this] {
    // Cleared before the changes are shown, so that a mark added from then on starts a timer of
    // its own.
    m_bMarksShowDue = false;
    m_pMarks->ShowChanges();
  });
}

// The rectangle to repaint is ignored: each shown plot is asked for its overlay.
void CSPGraph::OnPaintOverlay(platform::DrawingContext& dc, const platform::Rect&) {
  for (int v = 0; v < kGraphViews; ++v)
    if (m_view.PlotArea(v).IsShown()) PlotView(v).PaintOverlay(dc);
}

// The result is 1 only if the port exists and accepts the change; an unknown index gives 0.
void CSPGraph::Handle(graph_req::SSetOutputSynchronous& r) {
  CSPOut* pOutput = m_data.GetOutputPort(r.m_nIndex);
  r.m_nResult = pOutput && pOutput->SetSynchronous(r.m_bOn) ? 1 : 0;
}

// The result is written only on success, as 0. If there are no settings, or the data set or
// function could not be made, it keeps the value the request came with.
void CSPGraph::Handle(graph_req::SCreatePlot& r) {
  SSPGraphSettings* pSettings = m_settings.GetSettings();
  if (!pSettings) return;
  const SSPGraphSettings& s = *pSettings;
  const SAxisRange& x = s.m_axes[kAxisX].range;
  const SAxisRange& y = s.m_axes[kAxisY].range;
  const CGraphData::SRanges ranges{x.dMin, x.dMax, y.dMin, y.dMax};
  const SNewPlot plot =
      m_data.CreatePlot(r.m_nType, r.m_strName, m_data.GetInput(r.m_nFirstInput), m_data.GetInput(r.m_nSecondInput),
                        ranges);
  if (!plot.m_pDataSet || !plot.m_pFunction) return;
  r.m_nResult = 0;
  std::unique_ptr<SSPFunctionParams> params = MakeFunctionParams(r.m_nType, r.m_strName, 1);
  // While settings are being edited, the record goes into both lists, so that the edited copy
  // knows the new plot too. The clone has to be taken before the move below empties params. Both
  // lists are appended to, which keeps the n-th record with the n-th data set, as SelectDataSet
  // expects.
  if (m_settings.HasEditSettings()) m_settings.GetEditSettings()->m_functions.push_back(params->Clone());
  pSettings->m_functions.push_back(std::move(params));
  // The plot starts with the graph's full ranges, shown at the view's zoom;
  // it is the one just made, also where an earlier plot has its name.
  ApplyPlotGeometry(s, plot.m_pFunction, plot.m_pDataSet);
  m_view.ShowInView(*plot.m_pFunction);
  m_view.ShowInView(*plot.m_pDataSet);
  m_feed.ReadUnlinkedInputsOf(*plot.m_pDataSet, nullptr);
}

void CSPGraph::Handle(graph_req::SSetTitle& r) {
  const int nLines = m_view.Title().GetLineCount();
  m_view.Title().SetText(r.m_strTitle);
  // Only a change in the number of lines alters the room the title needs: going from one line to
  // two lays the graph out again, while one line replacing another only repaints. The rectangle is
  // read afterwards, so it is the new one.
  if (m_view.Title().GetLineCount() != nLines) m_target.RecalcLayout();
  m_view.InvalidateRect(m_view.Single(SingleWindow::kTitle).GetRect());
}

void CSPGraph::Handle(graph_req::SSetCursorPosition& r) {
  m_pMarks->MoveCursor(r.m_nCursor, r.m_dX, r.m_dY, r.m_nMode);
  // A synchronous reader of "Cursors" may be the very shell that waits for
  // this answer: the values go out once it has it.
  if (m_view.PlotArea(0).Exists()) platform::PostRequest(GetHandle(), graph_req::Request{graph_req::SPublishCursors{}});
}

// ShownCursors is asked after the commit, so it sees the cursors as the new settings leave them.
// With apply false there is no pair and nothing is posted.
void CSPGraph::CommitSettings(bool apply) {
  m_settings.CommitSettings(apply ? 1 : 0);
  // Settings may show or move the cursors: "Cursors" follows, once the
  // shell waiting for this commit has its answer.
  CCursorPair* pPair = apply ? ShownCursors() : nullptr;
  if (pPair && m_data.CursorsMoved(*pPair))
    platform::PostRequest(GetHandle(), graph_req::Request{graph_req::SPublishCursors{.m_bOnlyMoved = true}});
}

// Gives the cursor pair of the view whose cursors were last published, or null if that view is
// hidden or neither cursor is enabled.
CCursorPair* CSPGraph::ShownCursors() {
  CCursorPair& pair = PlotView(m_nCursorsView).GetCursorPair();
  const bool shown = m_view.PlotArea(m_nCursorsView).IsShown() && (pair.IsEnabled(1) || pair.IsEnabled(2));
  return shown ? &pair : nullptr;
}

// With m_bOnlyMoved set, the pair is looked up again, since the cursors may have been hidden after
// the request was posted, and it is only refreshed. Otherwise view 0 is published and becomes the
// current cursor view until OnCursorsMoved names another.
void CSPGraph::Handle(graph_req::SPublishCursors& r) {
  if (r.m_bOnlyMoved) {
    if (CCursorPair* pPair = ShownCursors()) m_data.RefreshCursors(*pPair);
    return;
  }
  m_nCursorsView = 0;
  if (m_view.PlotArea(0).Exists()) m_data.PublishCursors(PlotView(0).GetCursorPair());
}

// A request without info adds nothing and only repaints, so a caller can add several segments with
// m_bRepaint off and finish with one such request.
void CSPGraph::Handle(graph_req::SAddMetaSegment& r) {
  if (r.m_info)
    m_pMetaSegments->Add(*r.m_info, r.m_bRepaint);
  else
    m_target.InvalidateGraph(true);
}

// An empty name removes all the definitions.
void CSPGraph::Handle(graph_req::SRemoveMetaSegment& r) {
  if (r.m_strName.empty())
    m_pMetaSegments->Clear();
  else
    m_pMetaSegments->Remove(r.m_strName);
}

// Three questions share this request. Without info, m_nIndex receives the count and the result is
// 1, even for a count of 0. With info, an index such as 2 fetches that entry, and a negative one
// such as -1 searches by what the info holds; the result then says whether an entry was found.
void CSPGraph::Handle(graph_req::SGetMetaSegment& r) {
  if (!r.m_info) {
    r.m_nIndex = m_pMetaSegments->GetCount();
    r.m_nResult = 1;
  } else if (r.m_nIndex >= 0) {
    r.m_nResult = m_pMetaSegments->GetAt(*r.m_info, r.m_nIndex) ? 1 : 0;
  } else {
    r.m_nResult = m_pMetaSegments->Find(*r.m_info, r.m_nIndex) ? 1 : 0;
  }
}

// Without a surface both sizes keep the values they came with.
void CSPGraph::Handle(graph_req::SGetClientSize& r) {
  if (!m_pSurface) return;
  r.m_nWidth = m_pSurface->width();
  r.m_nHeight = m_pSurface->height();
}

void CSPGraph::OnFrameClick(CGOWnd&, int, const platform::MouseEvent&) {
  m_focus.OnFrameClick();
  TellDisplayOfClick();
}

void CSPGraph::TellDisplayOfClick() {
  if (CGraphOwner* pOwner = m_owner.Get()) pOwner->OnGraphClicked(GetHandle());
}

// Presses, releases and double clicks count for the left button only, while moves are passed on
// whatever the button. The pointer is updated after every event, because handling it may have
// changed what the plot wants shown.
void CSPGraph::OnPlotMouse(int view, CGOWnd&, const platform::MouseEvent& event) {
  if (view < 0 || view >= kGraphViews) return;
  CGOCursorWnd& plot = PlotView(view);
  const bool bLeft = event.button == platform::MouseEvent::kLeft;
  switch (event.kind) {
    case platform::MouseEvent::kDown:
      if (!bLeft) break;
      plot.OnLeftDown(event.at, event.keyFlags);
      TellDisplayOfClick();
      break;
    case platform::MouseEvent::kUp:
      if (bLeft) plot.OnLeftUp(event.at, event.keyFlags);
      break;
    case platform::MouseEvent::kMove:
      plot.OnMouseMove(event.at, event.keyFlags);
      break;
    case platform::MouseEvent::kDoubleClick:
      if (bLeft) plot.OnDoubleClick(event.at, event.keyFlags);
      break;
  }
  UpdatePointer(plot.GetPointer());
}

void CSPGraph::ShowWaiting(bool waiting) {
  if (!m_pSurface) return;
  if (waiting) m_pSurface->setCursor(Qt::WaitCursor);
  else m_pSurface->unsetCursor();
}

void CSPGraph::UpdatePointer(MousePointer pointer) {
  // Mouse moves arrive in a stream, so the widget is touched only when the shape differs from the
  // last one set here.
  if (pointer == m_pointer || !m_pSurface) return;
  m_pointer = pointer;
  switch (pointer) {
    case MousePointer::kNone: m_pSurface->unsetCursor(); break;
    case MousePointer::kHand: m_pSurface->setCursor(Qt::PointingHandCursor); break;
    case MousePointer::kSizeAll: m_pSurface->setCursor(Qt::SizeAllCursor); break;
    case MousePointer::kSizeWE: m_pSurface->setCursor(Qt::SizeHorCursor); break;
    case MousePointer::kSizeNS: m_pSurface->setCursor(Qt::SizeVerCursor); break;
    case MousePointer::kSizeNWSE: m_pSurface->setCursor(Qt::SizeFDiagCursor); break;
    case MousePointer::kSizeNESW: m_pSurface->setCursor(Qt::SizeBDiagCursor); break;
  }
}

// The moved pair is published first. If the settings link the cursors, both positions are then
// copied to the other shown views: cursor 1 dragged to (2.5, 10) in view 0 goes to (2.5, 10) in
// view 1 as well. The view that moved is skipped, and one overlay repaint at the end serves them
// all.
void CSPGraph::OnCursorsMoved(int view) {
  m_nCursorsView = view;
  CCursorPair& pair = PlotView(view).GetCursorPair();
  m_data.PublishCursors(pair);
  const SSPGraphSettings* pSettings = m_settings.GetSettings();
  if (pSettings && pSettings->m_bCursorLink) {
    for (int v = 0; v < kGraphViews; ++v) {
      if (v == view || !m_view.PlotArea(v).IsShown()) continue;
      CCursorPair& other = m_plotViews[static_cast<size_t>(v)]->GetCursorPair();
      other.DragCursorTo(1, pair.First().GetX(), pair.First().GetY());
      other.DragCursorTo(2, pair.Second().GetX(), pair.Second().GetY());
    }
  }
  m_view.InvalidateOverlay();
}

void CSPGraph::OnPlotKey(int view, const platform::KeyEvent& event) {
  // The plots hear of both the press and the release of Ctrl, so this comes before the check that
  // drops releases. Keys that come with a view number outside the range go to OnViewKey.
  if (event.virtualKey == platform::VK_CONTROL) OnCtrlKeyState(event.down);
  if (!event.down) return;
  if (view >= 0 && view < kGraphViews)
    PlotView(view).OnKeyDown(event);
  else
    OnViewKey(view, event);
}

// Shift and Ctrl are not reported by themselves but as flags of the key pressed with them: Ctrl+C
// gives one notification, for C with m_bControl set.
void CSPGraph::OnViewKey(int, const platform::KeyEvent& event) {
  if (event.virtualKey == platform::VK_SHIFT || event.virtualKey == platform::VK_CONTROL) return;
  shell_msg::SKey key;
  key.m_nKeyCode = static_cast<uint16_t>(event.virtualKey);
  key.m_bControl = (event.keyFlags & platform::MK_CONTROL) != 0;
  key.m_bShift = (event.keyFlags & platform::MK_SHIFT) != 0;
  m_owner.Notify(shell_msg::kKey, key);
}

void CSPGraph::OnPlotWheel(int, const platform::WheelEvent& event) {
  shell_msg::SWheel wheel;
  // The message carries 16 bits, so the delta has to lie between -32768 and 32767.
  wheel.m_nDelta = static_cast<int16_t>(event.delta);
  wheel.m_bControl = (event.keyFlags & platform::MK_CONTROL) != 0;
  wheel.m_bShift = (event.keyFlags & platform::MK_SHIFT) != 0;
  wheel.m_bLeftButton = (event.keyFlags & platform::MK_LBUTTON) != 0;
  wheel.m_bRightButton = (event.keyFlags & platform::MK_RBUTTON) != 0;
  m_owner.Notify(shell_msg::kWheel, wheel);
}

// Bit v stands for view v. Bits beyond the last view are cut off: with three views the mask is
// 0b111, and a setting of 0b1010 gives 0b010. Without settings no view counts as shown.
uint32_t CSPGraph::ShownViews() const {
  const SSPGraphSettings* pSettings = m_settings.GetSettings();
  return pSettings ? static_cast<uint32_t>(pSettings->m_nViewMask) & ((1u << kGraphViews) - 1) : 0;
}

void CSPGraph::OnCtrlKeyState(bool down) {
  for (int v = 0; v < kGraphViews; ++v)
    if (ShownViews() >> v & 1) PlotView(v).OnCtrlKeyState(down);
}

// Ends any cursor drag left over in the other views, so that only the pressed view can go on with
// one.
void CSPGraph::OnViewPressed(int view) {
  for (int v = 0; v < kGraphViews; ++v) {
    if (v == view || !m_view.PlotArea(v).Exists()) continue;
    PlotView(v).GetCursorPair().First().ClearDragMode();
    PlotView(v).GetCursorPair().Second().ClearDragMode();
  }
  m_focus.SetActiveView(view);
  m_view.InvalidateOverlay();
}

void CSPGraph::OnMetaSegmentNews(int, MetaSegmentNews news, CMetaSegment* segment) {
  m_pMetaSegments->OnNews(news, segment);
}

// Moves the view's cursors to the next or previous data set, wrapping round at the ends. If the
// first cursor's data set is not among the candidates, going back detaches the cursors and going
// forward leaves them alone.
void CSPGraph::SelectDataSet(int view, bool next) {
  const SSPGraphSettings* pSettings = m_settings.GetSettings();
  if (!pSettings || view < 0 || view >= kGraphViews) return;
  // The n-th data set belongs to the n-th plot record.
  const std::span<CDataSet* const> sets = m_data.DataSets();
  std::vector<CDataSet*> candidates;
  // Records count views from 1 and this method from 0, so view 0 takes the records whose m_nView
  // is 1. Going forward passes over sets without points. The shorter of the two lists sets the
  // limit, which keeps both indexes in range.
  for (size_t n = 0; n < std::min(sets.size(), pSettings->m_functions.size()); ++n)
    if (pSettings->m_functions[n]->m_nView == view + 1 && (!next || sets[n]->HasPoints())) candidates.push_back(sets[n]);
  CCursorPair& pair = PlotView(view).GetCursorPair();
  const auto it = std::find(candidates.begin(), candidates.end(), pair.First().GetDataSet());
  if (it == candidates.end() || !pair.First().GetDataSet()) {
    if (!next) pair.AttachDataSet(nullptr);
    return;
  }
  const size_t n = candidates.size(), p = static_cast<size_t>(it - candidates.begin());
  // Adding n before subtracting keeps the unsigned value from falling below zero: with n = 3 and p
  // = 0, going back gives (3 + 0 - 1) % 3 = 2, the last one, and going forward gives 1. A match
  // was found, so n is at least 1.
  pair.AttachDataSet(candidates[next ? (p + 1) % n : (n + p - 1) % n]);
}

// Repaints the scales, Z labels and Z titles around a view, but not the plot itself. Hidden
// windows are skipped, and a view number out of range does nothing.
void CSPGraph::InvalidateViewCompanions(int view) {
  if (view < 0 || view >= kGraphViews) return;
  for (FrameWindow which : {FrameWindow::kZLeftLabels, FrameWindow::kZRightLabels, FrameWindow::kXTopScale,
                            FrameWindow::kXBottomScale, FrameWindow::kYLeftScale, FrameWindow::kYRightScale,
                            FrameWindow::kZLeftScale, FrameWindow::kZRightScale, FrameWindow::kZLeftTitle,
                            FrameWindow::kZRightTitle}) {
    CGOWnd& window = m_view.Frame(view, which);
    if (window.IsShown()) m_view.InvalidateRect(window.GetRect());
  }
}
