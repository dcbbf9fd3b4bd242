/*
 * Gives the code that applies settings access to the objects of one graph, and carries the current
 * settings record over into the view's layout. The getters hand out pointers to objects that the
 * view, the plots and the data own, so nothing here is to be deleted by a caller. RecalcLayout is
 * the larger step: it fills a layout from the record, has the view measure and place its windows,
 * lets the plots follow and then asks for a repaint.
 */
#include "display/graph_settings_target.h"

#include <QImage>
#include <algorithm>

#include "display_items/graph_data.h"
#include "display_items/graph_owner_link.h"
#include "graph/go_cursor_wnd.h"
#include "graph/graph_settings.h"
#include "graph/graph_settings_applier.h"
#include "graph/graph_sides.h"
#include "graph/graph_view.h"
#include "graph/graph_view_focus.h"
#include "graph/text_block.h"
#include "platform/gdi/painter_context.h"

CText* CGraphSettingsTarget::GetTitle() { return &m_parts.view.Title(); }

CText* CGraphSettingsTarget::GetAxisTitle(AxisIndex axis) {
  switch (axis) {
    case kAxisX:
      return &m_parts.view.XTitle();
    case kAxisY:
      return &m_parts.view.YTitle();
    // Any axis other than X and Y ends up at the Z title.
    default:
      return &m_parts.view.ZTitle();
  }
}

SViewObjects CGraphSettingsTarget::GetViewObjects(int view) {
  SViewObjects objects;
  // An index outside the views gets the default-constructed objects, so the array access below
  // stays in range.
  if (view < 0 || view >= kGraphViews) return objects;
  objects.plot = m_parts.plots[static_cast<size_t>(view)].get();
  // The position in these arrays decides which side an entry belongs to, so labels[2] is the left
  // Z side while scales[2] is the top; reordering them would hand out the wrong objects.
  const uint32_t labelSides[4] = {kSideLeft, kSideRight, kSideZLeft, kSideZRight};
  for (size_t i = 0; i < 4; ++i) objects.labels[i] = &m_parts.view.YLabels(view, labelSides[i]);
  const uint32_t scaleSides[6] = {kSideLeft, kSideRight, kSideTop, kSideBottom, kSideZLeft, kSideZRight};
  for (size_t i = 0; i < 6; ++i) objects.scales[i] = &m_parts.view.Scale(view, scaleSides[i]);
  objects.grids = {&m_parts.view.Grid(view, true), &m_parts.view.Grid(view, false)};
  objects.segments = &m_parts.view.Segments(view);
  objects.markers = &m_parts.view.Markers(view);
  return objects;
}

void CGraphSettingsTarget::SetFrameBackgrounds(int view, platform::Color screen, platform::Color print,
                                               platform::Color bars) {
  // A negative view means the graph as a whole; the bars colour plays no part then, and without a
  // settings record the view background falls back to black on screen and white in print.
  if (view < 0) {
    const SSPGraphSettings* pSettings = m_parts.settings.GetSettings();
    m_parts.view.SetBackgrounds(screen, print, pSettings ? pSettings->m_appearance.m_viewBack.screen : 0,
                                pSettings ? pSettings->m_appearance.m_viewBack.print : 0xFFFFFF);
    return;
  }
  for (int f = 0; f < kFrameWindows; ++f) {
    const auto which = static_cast<FrameWindow>(f);
    const bool bBar = which == FrameWindow::kLeftActivate || which == FrameWindow::kRightActivate;
    // The activation bars differ from the other frame windows on screen only; in print they get
    // the same colour.
    m_parts.view.Frame(view, which).SetBackgrounds(bBar ? bars : screen, print);
  }
}

void CGraphSettingsTarget::FocusDisplay() {
  if (CGraphOwner* pOwner = m_parts.owner.Get()) pOwner->TakeFocus();
}

void CGraphSettingsTarget::RecalcLayout() {
  const SSPGraphSettings* pSettings = m_parts.settings.GetSettings();
  if (!pSettings) return;
  const SSPGraphSettings& s = *pSettings;
  // Starts from the layout in force, so that fields not assigned below keep their values.
  SGraphLayoutSettings layout = m_parts.view.GetLayoutSettings();
  layout.viewMask = static_cast<uint32_t>(s.m_nViewMask);
  layout.title = s.m_appearance.m_title.bShown != 0;
  layout.marginTop = s.m_appearance.m_margins.nTop;
  layout.marginSide = s.m_appearance.m_margins.nSide;
  layout.majorTickLen = s.m_appearance.m_scales.nMajorTickLen;
  layout.minorTickLen = s.m_appearance.m_scales.nMinorTickLen;
  layout.viewGap = s.m_nViewGap;
  layout.xTitleSide = static_cast<uint32_t>(s.m_appearance.m_axes[kAxisX].nTitleSide);
  layout.yTitleSide = static_cast<uint32_t>(s.m_appearance.m_axes[kAxisY].nTitleSide);
  layout.zTitleSide = static_cast<uint32_t>(s.m_appearance.m_axes[kAxisZ].nTitleSide);
  layout.xLabelSide = static_cast<uint32_t>(s.m_appearance.m_axes[kAxisX].nLabelSide);
  layout.zLabelSide = static_cast<uint32_t>(s.m_appearance.m_axes[kAxisZ].nLabelSide);
  layout.xScaleSide = static_cast<uint32_t>(s.m_appearance.m_axes[kAxisX].nScaleSide);
  layout.zScaleSide = static_cast<uint32_t>(s.m_appearance.m_axes[kAxisZ].nScaleSide);
  layout.depthX = s.m_dDepthX;
  layout.depthY = s.m_dDepthY;
  // The masks are rebuilt from zero, as the loop only adds bits; otherwise a side that has been
  // switched off would stay shown.
  layout.shownTitles = layout.shownScales = layout.shownLabels = 0;
  for (uint32_t side : {kSideTop, kSideLeft, kSideBottom, kSideRight}) {
    if (s.IsSideShown(AxisPart::kTitle, static_cast<int32_t>(side))) layout.shownTitles |= side;
    if (s.IsSideShown(AxisPart::kScale, static_cast<int32_t>(side))) layout.shownScales |= side;
    if (s.IsSideShown(AxisPart::kLabels, static_cast<int32_t>(side))) layout.shownLabels |= side;
  }
  // One bit per view: waterfalls in views 0 and 2 give 5.
  layout.waterfallViews = 0;
  for (int v = 0; v < kGraphViews; ++v)
    if (m_parts.settings.ShowsWaterfall(v)) layout.waterfallViews |= 1u << v;
  layout.titleFont = s.m_appearance.m_title.font;
  layout.labelFont = s.m_appearance.m_labels.font;
  // A title without lines still counts as one, so the layout never works with a line count of
  // zero.
  layout.titleLines = std::max(1, m_parts.view.Title().GetLineCount());
  m_parts.view.SetLayoutSettings(layout);
  // The layout needs a drawing context to measure fonts with; this one-pixel image supplies it,
  // and its content is never shown.
  QImage probe(1, 1, QImage::Format_RGB32);
  platform::PainterContext measure(probe);
  m_parts.view.RecalcLayout(measure);
  // The plots come after the view's own layout, because their segments have to follow the areas it
  // has just set.
  for (const auto& plot : m_parts.plots) plot->LayoutSegments();
  InvalidateGraph(true);
}

CLabel* CGraphSettingsTarget::GetXLabels(bool top) { return &m_parts.view.XLabels(top); }

std::span<CDataSet* const> CGraphSettingsTarget::GetDataSets() { return m_parts.data.DataSets(); }

std::span<CFunction* const> CGraphSettingsTarget::GetFunctions() { return m_parts.data.Functions(); }

int CGraphSettingsTarget::GetActiveView() const { return m_parts.focus.GetActiveView(); }

// The erase argument is ignored: the whole client area is invalidated either way.
void CGraphSettingsTarget::InvalidateGraph(bool) { m_parts.view.InvalidateRect(m_parts.view.GetClientRect()); }
