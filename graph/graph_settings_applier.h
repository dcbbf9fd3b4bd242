#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "graph/graph_settings.h"
#include "graph/settings_targets.h"

class CGraphView;

// The settings of one graph window: its current record, the copy a shell
// edits, and how the current record reaches the graph's objects. A shell
// fetches the edit copy (GetEditSettings), writes its fields, and commits
// it: with apply the copy is assigned to the current record, applied, and
// dropped; without, it stays and is handed out again. Applying reads the
// change groups that the last assignment left and clears only those of
// relayout and repaint at a commit. Every record reads its visible ranges
// from the graph's view (given to the constructor), which the applier
// zooms once an application: to what the record asks for, to where the
// user moved an overview's rectangle, else to the view's own zoom again.
//
// "Each active view" is view 1, 2, ... up to the first view whose bit in the
// view mask is clear. All in the thread that owns the graph.
class CGraphSettingsApplier {
 public:
  CGraphSettingsApplier(IGraphSettingsTarget& target, CGraphView& view);

  // A new current record with the defaults of a new graph.
  void CreateSettings();
  // The defaults written into the current record, every first-application group marked.
  void SetDefaultAppearance();
  // A fresh edit copy of the current record, replacing any other.
  SSPGraphSettings* BeginEditSettings();
  // The edit copy, made first when there is none; null before CreateSettings.
  SSPGraphSettings* GetEditSettings();
  // The same as a share for a shell that edits it from its own thread: the
  // copy outlives a commit by another shell and the graph itself, so that
  // the editing shell never writes into freed memory.
  std::shared_ptr<SSPGraphSettings> ShareEditSettings();
  // 0: the edit copy takes the current record; else the current record takes the edit copy.
  void SyncSettings(int toCurrent);
  // The whole current record to the graph: backgrounds, titles,
  // decorations, cursor data set, plots, and last the overview and the
  // zoom (see Zoom). A record that changed nothing but its zoom only zooms.
  void ApplySettings();
  // One object each, from the current record.
  void ApplyScale(CScale& scale);
  void ApplyLabels(CLabel& label);
  void ApplyGrid(CGrid& grid);
  void ApplySegments(CSegments& segments);
  void ApplyMarkers(CMarkers& markers);
  void ApplyCursors(IPlotView& view);
  // With apply 0 nothing happens; else the edit copy (if any) is assigned,
  // the record applied, the layout and window redone as it says, the copy
  // dropped and the display focused.
  void CommitSettings(int apply);

  SSPGraphSettings* GetSettings() const { return m_current.get(); }
  bool HasEditSettings() const { return m_edit != nullptr; }
  // Whether view 0..7 shows a spectrogram or a waterfall plot.
  bool ShowsSpectrogram(int view) const;
  bool ShowsWaterfall(int view) const;

 private:
  // The zoom the record asks for; with everyAxis (once the plots took their
  // full ranges) the view's own zoom again on the other axes.
  CGraphZoom::Ranges ZoomAskedFor(bool everyAxis);
  // The views leave or enter the overview as the record says, each around
  // the one zoom: a view leaving it first, so that the rectangle the user
  // moved joins the zoom; a view entering it after, to frame the zoom.
  void ApplyOverviewAndZoom();
  // The one way a zoom reaches the graph: the view takes the ranges of the
  // axes that have one and shows them in every plot in one walk; then only
  // what follows a zoom is redone: the ranges and ticks of label strips,
  // scales and grids, and what each plot kind makes follow (a
  // spectrogram's palette).
  void Zoom(const CGraphZoom::Ranges& ranges);
  void ApplyZoomFollowers();
  void ApplyFrameBackgrounds();
  void ApplyTitles();
  void ApplyDecorations();
  // The x label strips, then the label strips, scales and grids of each shown view.
  void ForShownDecorations(const std::function<void(CLabel&)>& labels, const std::function<void(CScale&)>& scales,
                           const std::function<void(CGrid&)>& grids);
  void ApplyCursorDataSet();
  void ApplyPlots();
  // Whether view 0..7 is shown (its bit of the view mask is set).
  bool IsViewShown(int view) const;
  // The plot view of a shown view; null for a view not shown.
  IPlotView* ShownPlot(int view);

  IGraphSettingsTarget& m_target;
  CGraphView& m_view;
  std::unique_ptr<SSPGraphSettings> m_current;
  std::shared_ptr<SSPGraphSettings> m_edit;
  std::array<bool, 8> m_spectrogram{}, m_waterfall{};
};
