/*
 * Carries the settings of a graph to its views, plots and decorations, and manages the copy that a
 * shell edits. A commit assigns the copy to the current record, applies that record and then asks
 * for relayout and repaint where the change bits call for them. Applying goes from backgrounds and
 * titles to decorations and plots, and ends with the zoom, which needs the full ranges in place. A
 * record whose sole change is its zoom takes a short path past all of that. Most private steps
 * read the current record without a check, so the public entry points test for it first.
 */
#include "graph/graph_settings_applier.h"

#include "graph/cursor_pair.h"
#include "graph/data_set.h"
#include "graph/function.h"
#include "graph/graph_view.h"
#include "graph/label.h"
#include "graph/plot_kind.h"
#include "graph/settings_to_decorations.h"
#include "graph/settings_to_plots.h"
#include "graph/text_block.h"

namespace {

// Views count from 0 to 7 here, while the records count them from 1 to 8.
constexpr int kViews = 8;

}  // namespace

CGraphSettingsApplier::CGraphSettingsApplier(IGraphSettingsTarget& target, CGraphView& view)
    : m_target(target), m_view(view) {}

void CGraphSettingsApplier::CreateSettings() {
  // The new record is joined to the view's zoom before the defaults go in, so its visible ranges
  // follow the view from the start.
  m_current = std::make_unique<SSPGraphSettings>(m_view.IsZoomable());
  m_current->ReadZoomFrom(m_view.Zoom());
  SetDefaultAppearance();
}

void CGraphSettingsApplier::SetDefaultAppearance() {
  if (m_current) m_current->SetDefaultAppearance();
}

SSPGraphSettings* CGraphSettingsApplier::BeginEditSettings() {
  if (!m_current) return nullptr;
  // Replacing the copy ends the applier's hold on the earlier one, so a plain pointer handed out
  // before is valid only while somebody else holds a share of it.
  m_edit = std::make_shared<SSPGraphSettings>(*m_current);
  return m_edit.get();
}

SSPGraphSettings* CGraphSettingsApplier::GetEditSettings() { return m_edit ? m_edit.get() : BeginEditSettings(); }

std::shared_ptr<SSPGraphSettings> CGraphSettingsApplier::ShareEditSettings() {
  // Called for its effect of making the copy when there is none; without a current record the
  // share returned is empty.
  GetEditSettings();
  return m_edit;
}

void CGraphSettingsApplier::SyncSettings(int toCurrent) {
  if (!m_current || !m_edit) return;
  // Moves the fields and leaves the change bits, but applies nothing to the graph.
  if (toCurrent) m_current->Assign(*m_edit);
  else m_edit->Assign(*m_current);
}

bool CGraphSettingsApplier::ShowsSpectrogram(int view) const {
  return view >= 0 && view < kViews && m_spectrogram[view];
}

bool CGraphSettingsApplier::ShowsWaterfall(int view) const { return view >= 0 && view < kViews && m_waterfall[view]; }

// Needs a current record. View 0 asks the record for view 1.
bool CGraphSettingsApplier::IsViewShown(int view) const { return m_current->IsViewShown(view + 1); }

IPlotView* CGraphSettingsApplier::ShownPlot(int view) {
  return IsViewShown(view) ? m_target.GetViewObjects(view).plot : nullptr;
}

void CGraphSettingsApplier::ApplyScale(CScale& scale) {
  // The leading colons choose the free function, which the member of the same name would otherwise
  // hide.
  if (m_current) ::ApplyScale(*m_current, scale);
}
void CGraphSettingsApplier::ApplyLabels(CLabel& label) {
  if (m_current) ::ApplyLabels(*m_current, label);
}
void CGraphSettingsApplier::ApplyGrid(CGrid& grid) {
  if (m_current) ::ApplyGrid(*m_current, grid);
}
void CGraphSettingsApplier::ApplySegments(CSegments& segments) {
  if (m_current) ::ApplySegments(*m_current, segments);
}
void CGraphSettingsApplier::ApplyMarkers(CMarkers& markers) {
  if (m_current) ::ApplyMarkers(*m_current, markers);
}
void CGraphSettingsApplier::ApplyCursors(IPlotView& view) {
  if (m_current) ::ApplyCursors(*m_current, view);
}

void CGraphSettingsApplier::ApplyFrameBackgrounds() {
  if (!Reapplies(*m_current, GraphPart::kFrames)) return;
  const SColorPair& back = m_current->m_appearance.m_frameBack;
  m_target.InvalidateGraph(true);
  const int active = m_target.GetActiveView();
  for (int v = 0; v < kViews; ++v) {
    if (!IsViewShown(v)) continue;
    // The active view shows its bars in the activation colour, the others in the plain screen
    // background.
    const platform::Color bars = v == active ? m_target.GetActivationColor() : back.screen;
    m_target.SetFrameBackgrounds(v, back.screen, back.print, bars);
  }
  m_target.SetFrameBackgrounds(-1, back.screen, back.print, back.screen);
}

void CGraphSettingsApplier::ApplyTitles() {
  SSPGraphSettings& s = *m_current;
  const SGraphAppearance& look = s.m_appearance;
  if (CText* title = m_target.GetTitle()) {
    title->SetVisible(look.m_title.bShown != 0);
    if (look.m_title.bShown) {
      title->SetFont(look.m_title.font);
      title->SetColors(look.m_title.colors.screen, look.m_title.colors.print);
    }
    // This mark is set while the record is being applied, which is why CommitSettings tests for a
    // relayout after ApplySettings and not before.
    if (title->SetText(s.m_strTitle) && look.m_title.bShown) s.MarkChanged(kChangedLayout);
  }
  // Turned a quarter, the horizontal axis title names the y axis.
  const bool across = s.m_nRotation == 90 || s.m_nRotation == 270;
  // Only the texts change places. At 90 or 270 the title object of x shows the y text, while its
  // visibility still follows the x entry; at 180 nothing is swapped. The z title is never
  // exchanged.
  const AxisIndex named[] = {across ? kAxisY : kAxisX, across ? kAxisX : kAxisY, kAxisZ};
  for (AxisIndex axis : kEveryAxis) {
    CText* text = m_target.GetAxisTitle(axis);
    if (!text) continue;
    const bool shown = look.m_axes[axis].nTitleSide != 0;
    text->SetVisible(shown);
    if (!shown) continue;  // a hidden title keeps its text and look
    text->SetText(s.m_axes[named[axis]].strTitle);
    text->SetFont(look.m_axisTitles.font);
    text->SetColors(look.m_axisTitles.colors.screen, look.m_axisTitles.colors.print);
  }
}

// One walk serves two callers: ApplyDecorations passes functions for the whole look,
// ApplyZoomFollowers passes those for the ranges. The x strips are visited whatever the view mask
// says, and empty slots are skipped.
void CGraphSettingsApplier::ForShownDecorations(const std::function<void(CLabel&)>& labels,
                                                const std::function<void(CScale&)>& scales,
                                                const std::function<void(CGrid&)>& grids) {
  for (bool top : {true, false})
    if (CLabel* x = m_target.GetXLabels(top)) labels(*x);
  for (int v = 0; v < kViews; ++v) {
    if (!IsViewShown(v)) continue;
    const SViewObjects objects = m_target.GetViewObjects(v);
    for (CLabel* label : objects.labels)
      if (label) labels(*label);
    for (CScale* scale : objects.scales)
      if (scale) scales(*scale);
    for (CGrid* grid : objects.grids)
      if (grid) grids(*grid);
  }
}

void CGraphSettingsApplier::ApplyDecorations() {
  ForShownDecorations([&](CLabel& label) { ApplyLabels(label); }, [&](CScale& scale) { ApplyScale(scale); },
                      [&](CGrid& grid) { ApplyGrid(grid); });
  // Segments and markers are handled outside the shared walk because a zoom does not reapply them.
  for (int v = 0; v < kViews; ++v) {
    if (!IsViewShown(v)) continue;
    const SViewObjects objects = m_target.GetViewObjects(v);
    if (objects.segments) ApplySegments(*objects.segments);
    if (objects.markers) ApplyMarkers(*objects.markers);
  }
}

void CGraphSettingsApplier::ApplyCursorDataSet() {
  const SSPGraphSettings& s = *m_current;
  const std::span<CDataSet* const> sets = m_target.GetDataSets();
  const int32_t index = s.m_nCursorDataSet;
  auto attach = [](IPlotView* plot, CDataSet* set) {
    if (!plot) return;
    plot->GetCursorPair().First().AttachDataSet(set);
    plot->GetCursorPair().Second().AttachDataSet(set);
  };
  // An index of -1 detaches both cursors in the shown views. Other indexes that fit no data set or
  // no record leave the attachments as they are: index 2 needs at least three of each.
  if (index == -1) {
    for (int v = 0; v < kViews; ++v) attach(ShownPlot(v), nullptr);
    return;
  }
  // The record at the same place as the data set says its view.
  if (index < 0 || static_cast<size_t>(index) >= sets.size() || static_cast<size_t>(index) >= s.m_functions.size())
    return;
  CDataSet* set = sets[static_cast<size_t>(index)];
  const SSPFunctionParams* record = s.m_functions[static_cast<size_t>(index)].get();
  if (!record) return;
  const int32_t view = record->m_nView;
  // A data set without points attaches as null, so the cursors let go of the earlier one. A hidden
  // view has no shown plot and keeps what it had.
  if (view >= 1 && view <= kViews) attach(ShownPlot(view - 1), set && set->HasPoints() ? set : nullptr);
}

void CGraphSettingsApplier::ApplyPlots() {
  SSPGraphSettings& s = *m_current;
  const std::span<CFunction* const> functions = m_target.GetFunctions();
  const std::span<CDataSet* const> sets = m_target.GetDataSets();
  // Every function first leaves the plots of all eight views, hidden ones included. Otherwise a
  // function whose record now names another view would remain in the old one as well.
  for (CFunction* function : functions) {
    for (int v = 0; v < kViews; ++v) {
      IPlotView* plot = m_target.GetViewObjects(v).plot;
      if (function && plot && plot->HasObject(function)) plot->RemoveObject(function);
    }
  }
  for (const auto& record : s.m_functions) {
    if (!record) continue;
    CFunction* function = FindByName(functions, record->m_strName, false);
    CDataSet* set = FindByName(sets, record->m_strName, false);
    // Parameters are applied before the checks below, so a function with view number 0 or 9 still
    // takes its settings although it is placed nowhere. Either pointer may be null when no object
    // has the name.
    ApplyFunctionParams(s, *record, function, set);
    const int32_t view = record->m_nView;
    if (!function || view < 1 || view > kViews) continue;
    IPlotView* plot = m_target.GetViewObjects(view - 1).plot;
    // Records are matched by name: a second record of a name finds the plot
    // the first one placed, which must stand in its view once, or the view
    // would keep a pointer to it after the graph lets the plot go.
    if (!plot || plot->HasObject(function)) continue;
    // Pictures lie beneath the curves.
    const CPlotKind* kind = FindPlotKind(record->GetType());
    plot->AddObject(function, !(kind && kind->IsPicture()));
    function->SetVisible(true);
    // The flags are only raised here; ApplySettings clears them beforehand, so a view that lost
    // its last such plot does not keep its flag.
    if (kind && kind->PaintsDirect()) m_spectrogram[view - 1] = true;
    if (kind && kind->NeedsWaterfallLayout()) m_waterfall[view - 1] = true;
  }
}

void CGraphSettingsApplier::ApplySettings() {
  if (!m_current) return;
  const SSPGraphSettings& s = *m_current;
  // Tests for equality, not for a bit: a zoom together with any other change takes the full path
  // below.
  if (s.ChangeBits() == kChangedZoom) {
    Zoom(ZoomAskedFor(false));
    return;
  }
  const SColorPair& viewBack = s.m_appearance.m_viewBack;
  ApplyFrameBackgrounds();
  for (int v = 0; v < kViews; ++v)
    if (IPlotView* plot = ShownPlot(v)) plot->SetBackgrounds(viewBack.screen, viewBack.print);
  ApplyTitles();
  ApplyDecorations();
  ApplyCursorDataSet();
  // Must come before ApplyPlots, which raises the flags again, and the direct painting set further
  // down reads the result.
  m_spectrogram.fill(false);
  m_waterfall.fill(false);
  ApplyPlots();
  for (int v = 0; v < kViews; ++v) {
    IPlotView* plot = ShownPlot(v);
    if (!plot) continue;
    ApplyCursors(*plot);
    if (Reapplies(s, GraphPart::kViewRepaint)) plot->Invalidate(true);
  }
  for (int v = 0; v < kViews; ++v)
    if (IPlotView* plot = ShownPlot(v)) plot->SetDirectPaint(m_spectrogram[v]);
  // Once the objects hold their full ranges, which the zoom stays inside;
  // then the decorations take the ticks of the ranges shown.
  ApplyOverviewAndZoom();
  // A view shown later had its cursors placed before it had its ranges.
  if (s.ChangeBits() & kChangedViews)
    for (int v = 0; v < kViews; ++v)
      if (IPlotView* plot = ShownPlot(v)) plot->GetCursorPair().PlaceAgain();
}

CGraphZoom::Ranges CGraphSettingsApplier::ZoomAskedFor(bool everyAxis) {
  std::array<SViewRange, kAxisCount> asked;
  // Taking the requests empties them, so each is carried out once. Entries of asked have a meaning
  // only where askedAxes has the bit. With a request for x alone, everyAxis false returns x and
  // leaves the others empty; true fills those from the visible ranges.
  const AxisSet askedAxes = m_current->TakeRequestedZoom(asked);
  CGraphZoom::Ranges ranges;
  for (AxisIndex axis : kEveryAxis) {
    if (askedAxes & AxisBit(axis)) ranges[axis] = asked[axis];
    else if (everyAxis) ranges[axis] = m_current->GetVisibleRange(axis);
  }
  return ranges;
}

void CGraphSettingsApplier::ApplyOverviewAndZoom() {
  const SSPGraphSettings& s = *m_current;
  CGraphZoom::Ranges ranges = ZoomAskedFor(true);
  if (!s.m_bOverview) {
    for (int v = 0; v < kViews; ++v) {
      IPlotView* plot = ShownPlot(v);
      if (!plot) continue;
      // A rectangle the user moved wins over the range asked for on that axis. If several views
      // report one, the last view in the loop decides.
      const CGraphZoom::Ranges moved = ::ApplyOverview(s, *plot);
      for (size_t a = 0; a < ranges.size(); ++a)
        if (moved[a]) ranges[a] = moved[a];
    }
  }
  // Stands between the two overview passes: views leaving the overview have already added their
  // ranges, and views entering it frame the zoom set here.
  Zoom(ranges);
  if (s.m_bOverview)
    for (int v = 0; v < kViews; ++v)
      if (IPlotView* plot = ShownPlot(v)) ::ApplyOverview(s, *plot);
}

void CGraphSettingsApplier::Zoom(const CGraphZoom::Ranges& ranges) {
  // The view goes first because the followers read the ranges through the record, which gets them
  // from the view. The requests have been taken by then, so none of them hides what the view
  // settled on.
  m_view.SetView(ranges);
  ApplyZoomFollowers();
}

void CGraphSettingsApplier::ApplyZoomFollowers() {
  const SSPGraphSettings& s = *m_current;
  ForShownDecorations([&](CLabel& label) { ::ApplyLabelRange(s, label); },
                      [&](CScale& scale) { ::ApplyScaleRange(s, scale); },
                      [&](CGrid& grid) { ::ApplyGridRange(s, grid); });
  const std::span<CFunction* const> functions = m_target.GetFunctions();
  // Records without a known plot kind are passed over. The function found by name may be null here
  // too.
  for (const auto& record : s.m_functions)
    if (const CPlotKind* kind = record ? FindPlotKind(record->GetType()) : nullptr)
      kind->FollowZoom(s, FindByName(functions, record->m_strName, false));
}

void CGraphSettingsApplier::CommitSettings(int apply) {
  if (!apply || !m_current) return;
  // Without an edit copy the current record is applied with the bits it already carries.
  if (m_edit) m_current->Assign(*m_edit);
  ApplySettings();
  // Passing true clears the tested bits, so a later commit does not repeat the relayout for the
  // same change. The repaint below works alike.
  if (m_current->TestChanged(ReappliedBy(GraphPart::kLayout), true)) m_target.RecalcLayout();
  if (m_current->TestChanged(ReappliedBy(GraphPart::kRepaint), true)) m_target.InvalidateGraph(true);
  // Ends the applier's own share. A shell that holds one from ShareEditSettings keeps its copy,
  // but the next edit starts from a fresh copy of the current record.
  m_edit.reset();
  m_target.FocusDisplay();
}
