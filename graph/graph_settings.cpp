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

int32_t SSPGraphSettings::GetSidePlacement(int element, int32_t side) const {
  const AxisIndex axis = AxisOfSide(side);
  if (axis == kAxisCount) return 0;
  const SAxisAppearance& look = m_appearance.m_axes[axis];
  switch (element) {
    case 0: return look.nTitleSide;
    case 1: return look.nScaleSide;
    case 2: return look.nLabelSide;
    default: return 0;
  }
}

bool SSPGraphSettings::IsSideShown(int element, int32_t side) const {
  const int32_t mapped = MapSideForRotation(m_nRotation, side);
  return (mapped & GetSidePlacement(element, mapped)) != 0;
}

SAxisRange& SSPGraphSettings::Range(int axis) { return axis == 0 ? m_xRange : axis == 1 ? m_yRange : m_zRange; }

const SAxisRange& SSPGraphSettings::Range(int axis) const {
  return axis == 0 ? m_xRange : axis == 1 ? m_yRange : m_zRange;
}

SViewRange SSPGraphSettings::GetVisibleRange(int axis) const {
  if (const std::optional<SViewRange>& asked = m_requestedZoom[static_cast<size_t>(axis)]) return *asked;
  if (m_zoom)
    if (const std::optional<SViewRange> shown = m_zoom->Get(axis)) return *shown;
  return {Range(axis).dMin, Range(axis).dMax};
}

void SSPGraphSettings::SetVisibleRange(int axis, SViewRange range) {
  m_requestedZoom[static_cast<size_t>(axis)] = range;
  MarkChanged(kChangedZoom);
}

SViewRange SSPGraphSettings::GetShownRange(int axis) const {
  return m_bOverview ? SViewRange{Range(axis).dMin, Range(axis).dMax} : GetVisibleRange(axis);
}

uint8_t SSPGraphSettings::TakeRequestedZoom(std::array<SViewRange, CGraphZoom::kAxes>& ranges) {
  uint8_t mask = 0;
  for (size_t a = 0; a < ranges.size(); ++a) {
    if (!m_requestedZoom[a]) continue;
    ranges[a] = *m_requestedZoom[a];
    m_requestedZoom[a].reset();
    mask |= static_cast<uint8_t>(1 << a);
  }
  return mask;
}

void SSPGraphSettings::AssignRequestedZoom(const SSPGraphSettings& from) {
  for (int a = 0; a < CGraphZoom::kAxes; ++a) {
    const std::optional<SViewRange>& asked = from.m_requestedZoom[static_cast<size_t>(a)];
    if (asked && *asked != GetVisibleRange(a)) MarkChanged(kChangedZoom);
    m_requestedZoom[static_cast<size_t>(a)] = asked;
  }
}

SSPFunctionParams* SSPGraphSettings::FindFunctionParams(std::wstring_view name) const {
  for (const auto& record : m_functions)
    if (record && EqualNoCase(record->m_strName, name)) return record.get();
  return nullptr;
}

void SSPGraphSettings::AssignRange(SAxisRange& range, const SAxisRange& from) {
  SetDouble(range.dMin, from.dMin, kChangedRepaint | kChangedRanges);
  SetDouble(range.dMax, from.dMax, kChangedRepaint | kChangedRanges);
  SetBool(range.bInverted, from.bInverted, kChangedRanges);
  SetString(range.strFormat, from.strFormat, kChangedLabels);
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
void SSPGraphSettings::AssignAppearance(const SGraphAppearance& from) {
  auto& [frameBack, viewBack, margins, title, legend, axisTitles, labels, scales, grid, segments, markers, viewTexts,
         axes] = m_appearance;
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

void SSPGraphSettings::Assign(const SSPSettings& other) {
  if (&other == this) return;
  SSPSettings::Assign(other);
  const auto* from = dynamic_cast<const SSPGraphSettings*>(&other);
  if (!from) return;
  const SSPGraphSettings& s = *from;
  AssignAppearance(s.m_appearance);
  SetString(m_strTitle, s.m_strTitle, kChangedAny);
  SetString(m_strXTitle, s.m_strXTitle, kChangedAny);
  SetString(m_strYTitle, s.m_strYTitle, kChangedAny);
  SetString(m_strZTitle, s.m_strZTitle, kChangedAny);
  SetString(m_strXUnit, s.m_strXUnit, kLook);
  SetString(m_strYUnit, s.m_strYUnit, kLook);
  SetString(m_strZUnit, s.m_strZUnit, kLook);
  SetBool(m_bXLogarithmic, s.m_bXLogarithmic, kLook);
  AssignLabels(m_xLabels, s.m_xLabels);
  AssignLabels(m_yLabels, s.m_yLabels);
  AssignLabels(m_zLabels, s.m_zLabels);
  SetField(m_xMajorTicks, s.m_xMajorTicks, kChangedScales);
  SetField(m_xMinorTicks, s.m_xMinorTicks, kChangedScales);
  SetField(m_yMajorTicks, s.m_yMajorTicks, kChangedScales);
  SetField(m_yMinorTicks, s.m_yMinorTicks, kChangedScales);
  SetField(m_zMajorTicks, s.m_zMajorTicks, kChangedScales);
  SetField(m_zMinorTicks, s.m_zMinorTicks, kChangedScales);
  SetField(m_xMajorGrid, s.m_xMajorGrid, kChangedGrids);
  SetField(m_xMinorGrid, s.m_xMinorGrid, kChangedGrids);
  SetField(m_yMajorGrid, s.m_yMajorGrid, kChangedGrids);
  SetField(m_yMinorGrid, s.m_yMinorGrid, kChangedGrids);
  SetDouble(m_dDepthX, s.m_dDepthX, kLayout | kChangedLabels | kChangedScales);
  SetDouble(m_dDepthY, s.m_dDepthY, kLayout | kChangedLabels | kChangedScales);
  AssignRange(m_xRange, s.m_xRange);
  AssignRange(m_yRange, s.m_yRange);
  SetBool(m_bZUsed, s.m_bZUsed, kChangedRanges);
  AssignRange(m_zRange, s.m_zRange);
  AssignRequestedZoom(s);
  SetBool(m_bOverview, s.m_bOverview, kChangedRepaint | kChangedRanges);
  SetInt(m_nRotation, s.m_nRotation, kLayout | kChangedCursors | kChangedRanges);
  SetInt(m_nMirror, s.m_nMirror, kChangedCursors | kChangedRanges);
  SetInt(m_nViewMask, s.m_nViewMask, kLayout | kChangedViews);
  SetInt(m_nViewGap, s.m_nViewGap, kLayout);
  SetInt(m_bCursor1, s.m_bCursor1, kChangedCursors | kLook);
  SetInt(m_bCursor2, s.m_bCursor2, kChangedCursors | kLook);
  SetInt(m_nCursorStyle, s.m_nCursorStyle, kChangedCursors | kLook);
  SetInt(m_bCursorOption, s.m_bCursorOption, kChangedCursors | kLook);
  SetInt(m_nCursorDataSet, s.m_nCursorDataSet, kChangedCursors);
  SetInt(m_bCursorLink, s.m_bCursorLink, kChangedCursors);
  SetInt(m_bCursorValues, s.m_bCursorValues, kLook);
  SetUnsigned(m_crCursor, s.m_crCursor, kChangedCursors | kLook);
  SetUnsigned(m_crCursorPrint, s.m_crCursorPrint, kLook);
  SetUnsigned(m_crCursorActive, s.m_crCursorActive, kChangedCursors | kLook);
  SetUnsigned(m_crCursorActivePrint, s.m_crCursorActivePrint, kLook);
  SetInt(m_nCursorClamp, s.m_nCursorClamp, kLook);
  SetInt(m_nPlayCursorStyle, s.m_nPlayCursorStyle, kLook);
  SetUnsigned(m_crPlayCursor, s.m_crPlayCursor, kLook);
  SetInt(m_bPlayCursorAtY, s.m_bPlayCursorAtY, kLook);
  SetInt(m_nSelectMode, s.m_nSelectMode, kLook);
  MergeFunctions(s);
  SetBool(m_bZoomable, s.m_bZoomable, kChangedAny);
}

void SSPGraphSettings::SetDefaultAppearance() {
  m_appearance = {};
  m_bXLogarithmic = false;
  m_dDepthX = m_dDepthY = 0.5;
  m_xRange = {0.0, 20.0, false, {}};
  m_yRange = {-1.0, 1.0, false, {}};
  m_zRange = {0.0, 10.0, false, {}};
  for (int a = 0; a < CGraphZoom::kAxes; ++a) SetVisibleRange(a, {Range(a).dMin, Range(a).dMax});
  m_bZUsed = false;
  m_bOverview = !m_bZoomable;
  m_nRotation = m_nMirror = 0;
  m_nViewMask = 1;
  m_nViewGap = 5;
  m_bCursor1 = m_bCursor2 = 0;
  m_nCursorStyle = 0;
  m_bCursorOption = 0;
  m_nCursorDataSet = -1;
  m_bCursorLink = 1;
  m_bCursorValues = 1;
  m_crCursor = platform::Rgb(255, 0, 0);
  m_crCursorPrint = 0;
  m_crCursorActive = platform::Rgb(128, 0, 0);
  m_crCursorActivePrint = 0;
  m_nCursorClamp = 2;
  m_nPlayCursorStyle = 0;
  m_crPlayCursor = platform::Rgb(0, 128, 0);
  m_bPlayCursorAtY = 0;
  m_nSelectMode = 0;
  SetChangeBits(255);
}
