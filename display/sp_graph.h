#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "display/graph_feed.h"
#include "display/graph_picture.h"
#include "display/graph_popup_menu.h"
#include "display/graph_settings_target.h"
#include "display/surface_tip.h"
#include "display_items/graph_data.h"
#include "display_items/graph_owner_link.h"
#include "display_items/graph_requests.h"
#include "graph/go_cursor_wnd.h"
#include "graph/graph_display.h"
#include "graph/graph_marks.h"
#include "graph/graph_settings_applier.h"
#include "graph/graph_view.h"
#include "graph/graph_view_focus.h"
#include "graph/markers.h"
#include "graph/meta_segment_definitions.h"
#include "graph/segments.h"
#include "platform/ui/window.h"
#include "shell/core/shell_messages.h"

class CGraphOwner;
class QWidget;
class SSPGraphSettings;
namespace platform {
class GraphSurface;
}

// One graph window, in the GUI thread: the graph view with its surface,
// the graph's data side (ports, data sets, functions), its settings (the
// current record and the copy a shell edits) and its popup items. Shell
// threads reach it only through typed requests (graph_req, CGraphProxy);
// inputs tell it of their data through posted news. What the user does
// goes to the shell that owns the graph's display, the item holding the
// graph as sender; without a display nothing is posted.
class CSPGraph : public platform::Window,
                 private CGraphInput,
                 private IPlotViewOwner {
 public:
  // Creation flags: bit 0 set gives a graph that does not own its ranges
  // (no zoom), bit 1 set one where a click does not move the cursors.
  explicit CSPGraph(uint32_t creationFlags = 0);
  ~CSPGraph() override;

  // Makes the surface in the parent widget (none: a top-level widget) at
  // the given size, then the settings, and applies them.
  bool Create(QWidget* pParent, int width, int height);
  platform::GraphSurface* GetSurface() const { return m_pSurface.get(); }
  CGraphView& View() { return m_view; }
  CGraphData& Data() { return m_data; }
  const SSPGraphSettings* GetCurrentSettings() const { return m_settings.GetSettings(); }
  CGOCursorWnd& PlotView(int view) { return *m_plotViews[static_cast<size_t>(view)]; }

  // Which view has the focus, and its moves over the shown views.
  CGraphViewFocus& Focus() { return m_focus; }
  // Ctrl went down or up: every shown view updates its pointer.
  void OnCtrlKeyState(bool down);

  // The cursors, play cursor and marks that macros place.
  CGraphMarks& Marks() { return *m_pMarks; }
  // The meta-segment definitions: add, update, find, remove.
  CMetaSegmentDefinitions& MetaSegments() { return *m_pMetaSegments; }
  uint32_t ShownViews() const;

  // The display that holds the graph and the item that holds it (the sender
  // of its messages); none detaches it. Any thread.
  void SetDisplay(CGraphOwner* pOwner, const void* pSender);

  // The settings copy the shell edits and its commit (apply: make it take
  // effect now, else keep it for a later commit).
  SSPGraphSettings* GetEditSettings() { return m_settings.GetEditSettings(); }
  void CommitSettings(bool apply);

  // The popup menu: the script's items and "Copy/Print...".
  CGraphPopupMenu& Popup() { return m_popup; }

  // The graph's picture: drawn, recorded, copied, saved and printed.
  CGraphPicture& Picture() { return *m_pPicture; }
  static constexpr platform::Color kActivationColor = platform::Rgb(255, 0, 0);

  // platform::Window
  void OnRequest(platform::WindowRequest& request) override;

 private:
  // A left click: the display makes this its only graph with an active view.
  void TellDisplayOfClick();
  // The requests about ports and marks go straight to the data and the
  // marks (see OnRequest).
  void Handle(graph_req::SSetOutputSynchronous& r);
  // The kind word the display sends along is read by nothing here.
  void Handle(graph_req::SSetKindWord&) {}
  void Handle(graph_req::SCreatePlot& r);
  void Handle(graph_req::SSync&) {}
  void Handle(graph_req::SGetSettings& r) { r.m_pResult = m_settings.ShareEditSettings(); }
  void Handle(graph_req::SCommitSettings& r) { CommitSettings(r.m_bApply); }
  // Repaints the graph shortly when marks were added or cleared.
  void ShowMarksSoon();
  void Handle(graph_req::SSetTitle& r);
  void Handle(graph_req::SSetPopupItems& r) { m_popup.Items().Replace(r.m_items); }
  void Handle(graph_req::SSetPopupItemState& r) { m_popup.Items().SetItemState(r.m_nItem, r.m_nEnable, r.m_nCheck); }
  void Handle(graph_req::SGetClientSize& r);
  void Handle(graph_req::SPrint& r) { m_pPicture->PrintSoon(r.m_pPrinter, r.m_nPictureMode); }
  void Handle(graph_req::SCopyToClipboard& r) { r.m_bResult = m_pPicture->CopyToClipboard(r.m_nPictureMode); }
  void Handle(graph_req::SSaveToFile& r) {
    r.m_bResult =
        m_pPicture->SaveToFile(r.m_strPath, r.m_nPictureMode, r.m_nFormat, &r.m_nError, &r.m_bTemporaryRefused);
  }
  void Handle(graph_req::SSetCursorPosition& r);
  void Handle(graph_req::SPublishCursors& r);
  void Handle(graph_req::SAddMetaSegment& r);
  void Handle(graph_req::SRemoveMetaSegment& r);
  void Handle(graph_req::SGetMetaSegment& r);

  // IPlotViewOwner: what the views report.
  void OnViewPressed(int view) override;
  void OnViewCursorsChanged(int view) override { OnCursorsMoved(view); }
  void OnViewKey(int view, const platform::KeyEvent& event) override;
  void OnMetaSegmentNews(int, MetaSegmentNews news, CMetaSegment* segment) override;
  void OnViewTab(int, bool backwards) override { m_focus.OnTab(backwards); }
  void SelectDataSet(int view, bool next) override;
  void InvalidateViewCompanions(int view) override;
  void InvalidateOverlay() override { m_view.InvalidateOverlay(); }
  void UpdatePointer(MousePointer pointer);
  // The wait pointer while a recording goes on, the plain one after.
  void ShowWaiting(bool waiting);

  // A view's cursors moved: their state goes out on "Cursors", and linked
  // views follow.
  void OnCursorsMoved(int view);
  // The pair "Cursors" shows, when its view and a cursor of it are shown.
  CCursorPair* ShownCursors();

  // CGraphInput: what the user does on the surface.
  void OnFrameClick(CGOWnd& window, int view, const platform::MouseEvent& event) override;
  void OnPlotMouse(int view, CGOWnd& window, const platform::MouseEvent& event) override;
  void OnPlotKey(int view, const platform::KeyEvent& event) override;
  void OnPlotWheel(int view, const platform::WheelEvent& event) override;
  void OnPaintOverlay(platform::DrawingContext& dc, const platform::Rect& update) override;
  std::span<CDataSet* const> GetDataSets() override { return m_data.DataSets(); }

  CGraphView m_view;
  CGraphData m_data;
  std::array<std::unique_ptr<CGOCursorWnd>, kGraphViews> m_plotViews;
  std::unique_ptr<CMetaSegmentDefinitions> m_pMetaSegments;
  std::unique_ptr<CGraphMarks> m_pMarks;
  static constexpr int kMarksShowMs = 30;
  bool m_bMarksShowDue = false;  // a repaint for changed marks is on its way
  std::unique_ptr<CGraphPicture> m_pPicture;
  std::unique_ptr<CSurfaceTip> m_pTip;  // its window belongs to the surface
  MousePointer m_pointer = MousePointer::kNone;
  int m_nCursorsView = 0;  // the view whose cursors "Cursors" shows
  CGraphSettingsTarget m_target;  // what the settings reach
  CGraphSettingsApplier m_settings;
  CGraphFeed m_feed;  // what the inputs deliver
  CGraphPopupMenu m_popup;
  CGraphViewFocus m_focus;
  class CSurfaceEvents;
  std::unique_ptr<CSurfaceEvents> m_pSurfaceEvents;

  CGraphOwnerLink m_owner;  // the display and the sender, read by workers

  std::unique_ptr<platform::GraphSurface> m_pSurface;  // last: it goes first
};
