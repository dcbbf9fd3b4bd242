#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "graph/coordinate_object.h"
#include "graph/function_params.h"
#include "graph/graph_fields.h"
#include "graph/graph_zoom.h"
#include "graph/settings_changes.h"
#include "graph/sp_settings.h"

// Everything adjustable of one graph window, with one function record per
// plotted input. A shell edits a copy and the graph assigns the copy to its
// current record: Assign leaves in the change bits the bits of the groups
// whose fields differed, and the graph re-applies what those bits say
// (graph/settings_changes.h).
// The visible ranges are the graph view's: a record reads them from the
// view, and a visible range written into a record is a zoom asked for,
// which the view takes when the record is committed; a zoom the user makes
// meanwhile stays unless the record asks for another.
// Colours come as a screen colour and a printer colour (suffix Print).
class SSPGraphSettings : public SSPSettings, public SGraphFields {
 public:
  // A graph that cannot zoom shows its full ranges: it starts in the overview.
  explicit SSPGraphSettings(bool zoomable) : m_bZoomable(zoomable) { m_bOverview = !zoomable; }
  // A copy: an empty record of source's zoomable flag, assigned from source;
  // it reads the zoom that source reads.
  explicit SSPGraphSettings(const SSPGraphSettings& source);
  SSPGraphSettings& operator=(const SSPGraphSettings&) = delete;

  // Copies every field and merges the function lists: a record of source
  // assigns the record of the same name (ignoring case) or is cloned to the
  // end; records source lacks stay. The zoom source asks for is asked for
  // here too (kChangedZoom where it differs from this record's visible
  // range), and none when source asks for none. A source of another kind
  // copies the base part only.
  void Assign(const SSPSettings& other) override;
  // The fields of a new graph (SGraphFields, the overview as the
  // constructor sets it) with the change bits of its first application
  // (kFirstApplication).
  void SetDefaultAppearance();
  // The first function record named so, ignoring case; null when none.
  SSPFunctionParams* FindFunctionParams(std::wstring_view name) const;
  bool IsZoomable() const { return m_bZoomable; }
  // Whether view n (1 to 8) is shown: its bit of the view mask is set.
  bool IsViewShown(int n) const;
  // The placement field of an axis part for a side: the field of the axis
  // the side belongs to (AxisOfSide); 0 for no axis or no such part.
  int32_t GetSidePlacement(AxisPart part, int32_t side) const;
  // Whether the part stands on side once the rotation has turned it.
  bool IsSideShown(AxisPart part, int32_t side) const;

  // The visible range of an axis: the one asked for on this record, else
  // the graph view's, else the full range.
  SViewRange GetVisibleRange(AxisIndex axis) const;
  // Asks for a visible range (kChangedZoom).
  void SetVisibleRange(AxisIndex axis, SViewRange range);
  // What the graph shows of an axis: the full range with overview, else
  // the visible range.
  SViewRange GetShownRange(AxisIndex axis) const;
  // The ranges the plots map over: the full ones with overview.
  RangeMode GetRangeMode() const { return m_bOverview ? RangeMode::kOverview : RangeMode::kNormal; }
  // The view state this record and its copies read; none reads the full ranges.
  void ReadZoomFrom(std::shared_ptr<const CGraphZoom> zoom) { m_zoom = std::move(zoom); }
  // The visible ranges asked for into ranges, the others left, and the set
  // of their axes; the record asks for none afterwards.
  AxisSet TakeRequestedZoom(std::array<SViewRange, kAxisCount>& ranges);

  std::vector<std::unique_ptr<SSPFunctionParams>> m_functions;

 private:
  void AssignAppearance(SGraphAppearance& appearance, const SGraphAppearance& from);
  void AssignAxis(SAxisSettings& axis, const SAxisSettings& from);
  void AssignRange(SAxisRange& range, const SAxisRange& from);
  void AssignRequestedZoom(const SSPGraphSettings& from);
  void AssignLabels(SAxisLabels& labels, const SAxisLabels& from);
  void MergeFunctions(const SSPGraphSettings& from);

  bool m_bZoomable;
  std::shared_ptr<const CGraphZoom> m_zoom;
  CGraphZoom::Ranges m_requestedZoom;
};
