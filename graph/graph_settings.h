#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph/function_params.h"
#include "graph/graph_appearance.h"
#include "graph/graph_zoom.h"
#include "graph/settings.h"
#include "graph/tick_values.h"

// The value range of one axis of a graph. Its zoom window belongs to the
// graph's view (SSPGraphSettings::GetVisibleRange), and the regular ticks
// follow what is shown, so neither is kept here.
struct SAxisRange {
  double dMin = 0.0, dMax = 0.0;
  bool bInverted = false;  // z: only where the z labels stand
  std::wstring strFormat;  // printf format of the tick labels
};

// Everything adjustable of one graph window, with one function record per
// plotted input. A shell edits a copy and the graph assigns the copy to its
// current record: Assign leaves in the change bits the groups of the fields
// that differed (SettingsChange), and the graph applies those groups.
// The visible ranges are the graph view's: a record reads them from the
// view, and a visible range written into a record is a zoom asked for,
// which the view takes when the record is committed; a zoom the user makes
// meanwhile stays unless the record asks for another.
// Colours come as a screen colour and a printer colour (suffix Print).
class SSPGraphSettings : public SSPSettings {
 public:
  explicit SSPGraphSettings(bool zoomable) : m_bZoomable(zoomable) {}
  // An empty record with the flag, then assigned from source; it reads the
  // zoom that source reads.
  SSPGraphSettings(bool zoomable, const SSPGraphSettings& source);
  SSPGraphSettings(const SSPGraphSettings&) = delete;
  SSPGraphSettings& operator=(const SSPGraphSettings&) = delete;

  // Copies every field and merges the function lists: a record of source
  // assigns the record of the same name (ignoring case) or is cloned to the
  // end; records source lacks stay. The zoom source asks for is asked for
  // here too (kChangedZoom where it differs from this record's visible
  // range), and none when source asks for none. A source of another kind
  // copies the base part only.
  void Assign(const SSPSettings& other) override;
  // The defaults of a new graph; all change bits of the first application set.
  void SetDefaultAppearance();
  // The first function record named so, ignoring case; null when none.
  SSPFunctionParams* FindFunctionParams(std::wstring_view name) const;
  bool IsZoomable() const { return m_bZoomable; }
  // Whether view n (1 to 8) is shown: its bit of the view mask is set.
  bool IsViewShown(int n) const;
  // The placement field of an element (0 axis titles, 1 scales, 2 labels)
  // for a side: x for 1 and 4, y for 2 and 8, z for 16 and 32; else 0.
  int32_t GetSidePlacement(int element, int32_t side) const;
  // Whether the element stands on side once the rotation has turned it.
  bool IsSideShown(int element, int32_t side) const;

  // The range block of axis 0 x, 1 y, 2 z.
  SAxisRange& Range(int axis);
  const SAxisRange& Range(int axis) const;
  // The visible range of an axis: the one asked for on this record, else
  // the graph view's, else the full range.
  SViewRange GetVisibleRange(int axis) const;
  // Asks for a visible range (kChangedZoom).
  void SetVisibleRange(int axis, SViewRange range);
  // What the graph shows of an axis: the full range with overview, else
  // the visible range.
  SViewRange GetShownRange(int axis) const;
  // The view state this record and its copies read; none reads the full ranges.
  void ReadZoomFrom(std::shared_ptr<const CGraphZoom> zoom) { m_zoom = std::move(zoom); }
  // The visible ranges asked for (bit n for axis n) into ranges, the others
  // left; the record asks for none afterwards.
  uint8_t TakeRequestedZoom(std::array<SViewRange, CGraphZoom::kAxes>& ranges);

  // What a display gives all its graphs.
  SGraphAppearance m_appearance;
  std::wstring m_strTitle;  // one or two lines separated by "\n"
  std::wstring m_strXTitle, m_strYTitle, m_strZTitle;
  std::wstring m_strXUnit, m_strYUnit, m_strZUnit;
  bool m_bXLogarithmic = false;  // cursor read-outs show 10 to the x value
  SAxisLabels m_xLabels, m_yLabels, m_zLabels;
  STickValues m_xMajorTicks, m_xMinorTicks, m_yMajorTicks, m_yMinorTicks, m_zMajorTicks, m_zMinorTicks;
  STickValues m_xMajorGrid, m_xMinorGrid, m_yMajorGrid, m_yMinorGrid;
  double m_dDepthX = 0.0;  // waterfall depth shift -1 .. 1; below 0 moves the z axis across
  double m_dDepthY = 0.0;  // 0 .. 1
  SAxisRange m_xRange, m_yRange;
  bool m_bZUsed = false;
  SAxisRange m_zRange;
  bool m_bOverview = false;  // plots over the full range instead of the zoom window
  int32_t m_nRotation = 0;   // 0, 90, 180 or 270
  int32_t m_nMirror = 0;     // 1 mirrors x, 2 mirrors y
  int32_t m_nViewMask = 0;   // bit n-1: view n shown
  int32_t m_nViewGap = 0;
  int32_t m_bCursor1 = 0, m_bCursor2 = 0;
  int32_t m_nCursorStyle = 0;
  int32_t m_bCursorOption = 0;
  int32_t m_nCursorDataSet = 0;  // index of the data set the cursors follow; -1 none
  int32_t m_bCursorLink = 0;
  int32_t m_bCursorValues = 0;
  platform::Color m_crCursor = 0, m_crCursorPrint = 0;
  platform::Color m_crCursorActive = 0, m_crCursorActivePrint = 0;
  int32_t m_nCursorClamp = 0;  // 0 none, 1 full range, 2 visible range
  int32_t m_nPlayCursorStyle = 0;
  platform::Color m_crPlayCursor = 0;
  int32_t m_bPlayCursorAtY = 0;
  int32_t m_nSelectMode = 0;
  std::vector<std::unique_ptr<SSPFunctionParams>> m_functions;

 private:
  void AssignAppearance(const SGraphAppearance& from);
  void AssignRange(SAxisRange& range, const SAxisRange& from);
  void AssignRequestedZoom(const SSPGraphSettings& from);
  void AssignLabels(SAxisLabels& labels, const SAxisLabels& from);
  void MergeFunctions(const SSPGraphSettings& from);

  bool m_bZoomable;
  std::shared_ptr<const CGraphZoom> m_zoom;
  std::array<std::optional<SViewRange>, CGraphZoom::kAxes> m_requestedZoom;
};
