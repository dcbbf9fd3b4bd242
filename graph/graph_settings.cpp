#include "graph/graph_settings.h"

#include "graph/graph_sides.h"
#include "shell/core/key_compare.h"

namespace {

constexpr uint32_t kLayout = kChangedLayout;
constexpr uint32_t kLook = kChangedViewLook;

}  // namespace

SSPGraphSettings::SSPGraphSettings(bool zoomable, const SSPGraphSettings& source)
    : m_bZoomable(zoomable), m_zoom(source.m_zoom) {
  Assign(source);
}

bool SSPGraphSettings::IsViewShown(int n) const {
  return n >= 1 && n <= 8 && (static_cast<uint32_t>(m_nViewMask) >> (n - 1) & 1u) != 0;
}

int32_t SSPGraphSettings::GetSidePlacement(AxisPart part, int32_t side) const {
  const AxisIndex axis = AxisOfSide(side);
  if (axis == kAxisCount) return 0;
  const SAxisAppearance& look = m_appearance.m_axes[axis];
  switch (part) {
    case AxisPart::kTitle: return look.nTitleSide;
    case AxisPart::kScale: return look.nScaleSide;
    case AxisPart::kLabels: return look.nLabelSide;
  }
  return 0;
}

bool SSPGraphSettings::IsSideShown(AxisPart part, int32_t side) const {
  const int32_t mapped = MapSideForRotation(m_nRotation, side);
  return (mapped & GetSidePlacement(part, mapped)) != 0;
}

SViewRange SSPGraphSettings::GetVisibleRange(AxisIndex axis) const {
  if (const std::optional<SViewRange>& asked = m_requestedZoom[axis]) return *asked;
  if (m_zoom)
    if (const std::optional<SViewRange> shown = m_zoom->Get(axis)) return *shown;
  const SAxisRange& full = m_axes[axis].range;
  return {full.dMin, full.dMax};
}

void SSPGraphSettings::SetVisibleRange(AxisIndex axis, SViewRange range) {
  m_requestedZoom[axis] = range;
  MarkChanged(kChangedZoom);
}

SViewRange SSPGraphSettings::GetShownRange(AxisIndex axis) const {
  const SAxisRange& full = m_axes[axis].range;
  return m_bOverview ? SViewRange{full.dMin, full.dMax} : GetVisibleRange(axis);
}

AxisSet SSPGraphSettings::TakeRequestedZoom(std::array<SViewRange, kAxisCount>& ranges) {
  AxisSet axes = 0;
  for (AxisIndex a : kEveryAxis) {
    if (!m_requestedZoom[a]) continue;
    ranges[a] = *m_requestedZoom[a];
    m_requestedZoom[a].reset();
    axes |= AxisBit(a);
  }
  return axes;
}

void SSPGraphSettings::AssignRequestedZoom(const SSPGraphSettings& from) {
  for (AxisIndex a : kEveryAxis) {
    const std::optional<SViewRange>& asked = from.m_requestedZoom[a];
    if (asked && *asked != GetVisibleRange(a)) MarkChanged(kChangedZoom);
    m_requestedZoom[a] = asked;
  }
}

SSPFunctionParams* SSPGraphSettings::FindFunctionParams(std::wstring_view name) const {
  for (const auto& record : m_functions)
    if (record && EqualNoCase(record->m_strName, name)) return record.get();
  return nullptr;
}

void SSPGraphSettings::AssignRange(SAxisRange& range, const SAxisRange& from) {
  auto& [min, max, inverted, format] = range;
  SetDouble(min, from.dMin, kChangedRepaint | kChangedRanges);
  SetDouble(max, from.dMax, kChangedRepaint | kChangedRanges);
  SetBool(inverted, from.bInverted, kChangedRanges);
  SetString(format, from.strFormat, kChangedLabels);
}

// A label definition assigns its ticks and texts and keeps its own format,
// so only those two count as a change.
void SSPGraphSettings::AssignLabels(SAxisLabels& labels, const SAxisLabels& from) {
  if (labels.ticks == from.ticks && labels.texts == from.texts) return;
  labels = from;
  MarkChanged(kChangedLabels | kChangedAny);
}

void SSPGraphSettings::MergeFunctions(const SSPGraphSettings& from) {
  for (const auto& record : from.m_functions) {
    if (!record) continue;  // a slot a shell left empty
    SSPFunctionParams* target = FindFunctionParams(record->m_strName);
    if (target) {
      target->AssignParams(*record);
    } else {
      m_functions.push_back(record->Clone());
      target = m_functions.back().get();
    }
    MarkChanged(target->ChangeBits());
  }
}

// Each group of the appearance is compared and copied whole and marks the
// groups its fields are applied by. The bindings name every group: a group
// added to SGraphAppearance does not compile until it is assigned here.
void SSPGraphSettings::AssignAppearance(SGraphAppearance& appearance, const SGraphAppearance& from) {
  auto& [frameBack, viewBack, margins, title, legend, axisTitles, labels, scales, grid, segments, markers, viewTexts,
         axes] = appearance;
  const auto& [newFrameBack, newViewBack, newMargins, newTitle, newLegend, newAxisTitles, newLabels, newScales, newGrid,
               newSegments, newMarkers, newViewTexts, newAxes] = from;
  SetField(frameBack, newFrameBack, kChangedFrames);  // which repaints the whole graph
  SetField(viewBack, newViewBack, kLook);
  SetField(margins, newMargins, kLayout);
  SetField(title, newTitle, kLayout);
  SetField(legend, newLegend, kLayout);
  SetField(axisTitles, newAxisTitles, kLayout);
  SetField(labels, newLabels, kLayout | kChangedLabels);
  SetField(scales, newScales, kLayout | kChangedScales);
  SetField(grid, newGrid, kChangedGrids);
  SetField(segments, newSegments, kChangedSegments);
  SetField(markers, newMarkers, kChangedMarkers);
  SetField(viewTexts, newViewTexts, kLook);
  SetField(axes, newAxes, kLayout | kChangedLabels | kChangedScales | kLook);
}

// An axis's texts, user labels, ticks and grid lines, and its range.
void SSPGraphSettings::AssignAxis(SAxisSettings& axis, const SAxisSettings& from) {
  auto& [title, unit, labels, majorTicks, minorTicks, majorGrid, minorGrid, range] = axis;
  SetString(title, from.strTitle, kChangedAny);
  SetString(unit, from.strUnit, kLook);
  AssignLabels(labels, from.labels);
  SetField(majorTicks, from.majorTicks, kChangedScales);
  SetField(minorTicks, from.minorTicks, kChangedScales);
  SetField(majorGrid, from.majorGrid, kChangedGrids);
  SetField(minorGrid, from.minorGrid, kChangedGrids);
  AssignRange(range, from.range);
}

// Every field of SGraphFields by name: one added there does not compile
// until it is assigned here.
void SSPGraphSettings::Assign(const SSPSettings& other) {
  if (&other == this) return;
  SSPSettings::Assign(other);
  const auto* from = dynamic_cast<const SSPGraphSettings*>(&other);
  if (!from) return;
  auto& [appearance, title, axes, logarithmicX, depthX, depthY, zUsed, overview, rotation, mirror, viewMask, viewGap,
         cursor1, cursor2, cursorStyle, cursorOption, cursorDataSet, cursorLink, cursorValues, cursorColor,
         cursorPrint, cursorActive, cursorActivePrint, cursorClamp, playCursorStyle, playCursorColor, playCursorAtY,
         selectMode] = static_cast<SGraphFields&>(*this);
  const SGraphFields& s = *from;
  AssignAppearance(appearance, s.m_appearance);
  SetString(title, s.m_strTitle, kChangedAny);
  for (size_t a = 0; a < kAxisCount; ++a) AssignAxis(axes[a], s.m_axes[a]);
  SetBool(logarithmicX, s.m_bXLogarithmic, kLook);
  SetDouble(depthX, s.m_dDepthX, kLayout | kChangedLabels | kChangedScales);
  SetDouble(depthY, s.m_dDepthY, kLayout | kChangedLabels | kChangedScales);
  SetBool(zUsed, s.m_bZUsed, kChangedRanges);
  AssignRequestedZoom(*from);  // once the ranges are in
  SetBool(overview, s.m_bOverview, kChangedRepaint | kChangedRanges);
  SetInt(rotation, s.m_nRotation, kLayout | kChangedCursors | kChangedRanges);
  SetInt(mirror, s.m_nMirror, kChangedCursors | kChangedRanges);
  SetInt(viewMask, s.m_nViewMask, kLayout | kChangedViews);
  SetInt(viewGap, s.m_nViewGap, kLayout);
  SetInt(cursor1, s.m_bCursor1, kChangedCursors | kLook);
  SetInt(cursor2, s.m_bCursor2, kChangedCursors | kLook);
  SetInt(cursorStyle, s.m_nCursorStyle, kChangedCursors | kLook);
  SetInt(cursorOption, s.m_bCursorOption, kChangedCursors | kLook);
  SetInt(cursorDataSet, s.m_nCursorDataSet, kChangedCursors);
  SetInt(cursorLink, s.m_bCursorLink, kChangedCursors);
  SetInt(cursorValues, s.m_bCursorValues, kLook);
  SetUnsigned(cursorColor, s.m_crCursor, kChangedCursors | kLook);
  SetUnsigned(cursorPrint, s.m_crCursorPrint, kLook);
  SetUnsigned(cursorActive, s.m_crCursorActive, kChangedCursors | kLook);
  SetUnsigned(cursorActivePrint, s.m_crCursorActivePrint, kLook);
  SetInt(cursorClamp, s.m_nCursorClamp, kLook);
  SetInt(playCursorStyle, s.m_nPlayCursorStyle, kLook);
  SetUnsigned(playCursorColor, s.m_crPlayCursor, kLook);
  SetInt(playCursorAtY, s.m_bPlayCursorAtY, kLook);
  SetInt(selectMode, s.m_nSelectMode, kLook);
  MergeFunctions(*from);
  SetBool(m_bZoomable, from->m_bZoomable, kChangedAny);
}

void SSPGraphSettings::SetDefaultAppearance() {
  static_cast<SGraphFields&>(*this) = SGraphFields();
  m_bOverview = !m_bZoomable;
  SetChangeBits(kFirstApplication);
}
