#include "graph/graph_settings.h"

#include "graph/graph_sides.h"
#include "graph/marking_object.h"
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
  const int32_t fields[3][3] = {
      {m_nXTitleSide, m_nYTitleSide, m_nZTitleSide},
      {m_nXScaleSide, m_nYScaleSide, m_nZScaleSide},
      {m_nXLabelSide, m_nYLabelSide, m_nZLabelSide},
  };
  if (element < 0 || element > 2) return 0;
  switch (side) {
    case 1:
    case 4: return fields[element][0];
    case 2:
    case 8: return fields[element][1];
    case 16:
    case 32: return fields[element][2];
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
  SetDouble(range.dTickOrigin, from.dTickOrigin, kChangedRanges);
  SetDouble(range.dTickStep, from.dTickStep, kChangedRanges);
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

void SSPGraphSettings::Assign(const SSPSettings& other) {
  if (&other == this) return;
  SSPSettings::Assign(other);
  const auto* from = dynamic_cast<const SSPGraphSettings*>(&other);
  if (!from) return;
  const SSPGraphSettings& s = *from;
  SetUnsigned(m_crFrameBack, s.m_crFrameBack, kChangedFrames | kChangedRepaint);
  SetUnsigned(m_crFrameBackPrint, s.m_crFrameBackPrint, kChangedFrames);
  SetUnsigned(m_crViewBack, s.m_crViewBack, kLook);
  SetUnsigned(m_crViewBackPrint, s.m_crViewBackPrint, kLook);
  SetInt(m_nMarginTop, s.m_nMarginTop, kLayout);
  SetInt(m_nMarginSide, s.m_nMarginSide, kLayout);
  SetInt(m_bTitle, s.m_bTitle, kLayout);
  SetString(m_strTitle, s.m_strTitle, kChangedAny);
  SetFont(m_lfTitle, s.m_lfTitle, kLayout);
  SetUnsigned(m_crTitle, s.m_crTitle, kChangedAny);
  SetUnsigned(m_crTitlePrint, s.m_crTitlePrint, kChangedAny);
  SetInt(m_bLegend, s.m_bLegend, kLayout);
  SetFont(m_lfLegend, s.m_lfLegend, kLayout);
  SetUnsigned(m_crLegend, s.m_crLegend, kChangedAny);
  SetUnsigned(m_crLegendPrint, s.m_crLegendPrint, kChangedAny);
  SetInt(m_nXTitleSide, s.m_nXTitleSide, kLayout);
  SetInt(m_nYTitleSide, s.m_nYTitleSide, kLayout);
  SetInt(m_nZTitleSide, s.m_nZTitleSide, kLayout);
  SetString(m_strXTitle, s.m_strXTitle, kChangedAny);
  SetString(m_strYTitle, s.m_strYTitle, kChangedAny);
  SetString(m_strZTitle, s.m_strZTitle, kChangedAny);
  SetFont(m_lfAxisTitle, s.m_lfAxisTitle, kLayout);
  SetUnsigned(m_crAxisTitle, s.m_crAxisTitle, kChangedAny);
  SetUnsigned(m_crAxisTitlePrint, s.m_crAxisTitlePrint, kChangedAny);
  SetInt(m_nXLabelSide, s.m_nXLabelSide, kLayout | kChangedLabels);
  SetInt(m_nYLabelSide, s.m_nYLabelSide, kLayout | kChangedLabels);
  SetInt(m_nZLabelSide, s.m_nZLabelSide, kLayout | kChangedLabels);
  SetInt(m_bXUnit, s.m_bXUnit, kLook);
  SetInt(m_bYUnit, s.m_bYUnit, kLook);
  SetInt(m_bZUnit, s.m_bZUnit, kLook);
  SetString(m_strXUnit, s.m_strXUnit, kLook);
  SetString(m_strYUnit, s.m_strYUnit, kLook);
  SetString(m_strZUnit, s.m_strZUnit, kLook);
  SetFont(m_lfLabel, s.m_lfLabel, kLayout | kChangedLabels);
  SetUnsigned(m_crLabel, s.m_crLabel, kLayout | kChangedLabels);
  SetUnsigned(m_crLabelPrint, s.m_crLabelPrint, kChangedLabels);
  SetBool(m_bXLogarithmic, s.m_bXLogarithmic, kLook);
  SetInt(m_nXScaleSide, s.m_nXScaleSide, kLayout | kChangedScales);
  SetInt(m_nYScaleSide, s.m_nYScaleSide, kLayout | kChangedScales);
  SetInt(m_nZScaleSide, s.m_nZScaleSide, kLayout | kChangedScales);
  SetInt(m_nXSubTicks, s.m_nXSubTicks, kChangedScales);
  SetInt(m_nYSubTicks, s.m_nYSubTicks, kChangedScales);
  SetInt(m_nZSubTicks, s.m_nZSubTicks, kChangedScales);
  SetInt(m_nMajorTickLen, s.m_nMajorTickLen, kLayout | kChangedScales);
  SetInt(m_nMinorTickLen, s.m_nMinorTickLen, kLayout | kChangedScales);
  SetPen(m_lpScale, s.m_lpScale, kChangedScales);
  SetUnsigned(m_crScalePrint, s.m_crScalePrint, kChangedScales);
  AssignLabels(m_xLabels, s.m_xLabels);
  AssignLabels(m_yLabels, s.m_yLabels);
  AssignLabels(m_zLabels, s.m_zLabels);
  SetField(m_xMajorTicks, s.m_xMajorTicks, kChangedScales);
  SetField(m_xMinorTicks, s.m_xMinorTicks, kChangedScales);
  SetField(m_yMajorTicks, s.m_yMajorTicks, kChangedScales);
  SetField(m_yMinorTicks, s.m_yMinorTicks, kChangedScales);
  SetField(m_zMajorTicks, s.m_zMajorTicks, kChangedScales);
  SetField(m_zMinorTicks, s.m_zMinorTicks, kChangedScales);
  SetInt(m_nGridMask, s.m_nGridMask, kChangedGrids);
  SetPen(m_lpGrid, s.m_lpGrid, kChangedGrids);
  SetUnsigned(m_crGridPrint, s.m_crGridPrint, kChangedGrids);
  SetField(m_xMajorGrid, s.m_xMajorGrid, kChangedGrids);
  SetField(m_xMinorGrid, s.m_xMinorGrid, kChangedGrids);
  SetField(m_yMajorGrid, s.m_yMajorGrid, kChangedGrids);
  SetField(m_yMinorGrid, s.m_yMinorGrid, kChangedGrids);
  SetDouble(m_dDepthX, s.m_dDepthX, kLayout | kChangedLabels | kChangedScales);
  SetDouble(m_dDepthY, s.m_dDepthY, kLayout | kChangedLabels | kChangedScales);
  SetInt(m_bSegments, s.m_bSegments, kChangedSegments);
  SetInt(m_bSegmentsOption, s.m_bSegmentsOption, kChangedSegments);
  SetFont(m_lfSegment, s.m_lfSegment, kChangedSegments);
  SetUnsigned(m_crSegment, s.m_crSegment, kChangedSegments);
  SetUnsigned(m_crSegmentPrint, s.m_crSegmentPrint, kChangedSegments);
  SetInt(m_bMarkers, s.m_bMarkers, kChangedMarkers);
  SetFont(m_lfMarker, s.m_lfMarker, kChangedMarkers);
  SetUnsigned(m_crMarker, s.m_crMarker, kChangedMarkers);
  SetUnsigned(m_crMarkerPrint, s.m_crMarkerPrint, kChangedMarkers);
  SetFont(m_lfView, s.m_lfView, kLook);
  SetUnsigned(m_crViewText1, s.m_crViewText1, kChangedAny);
  SetUnsigned(m_crViewText1Print, s.m_crViewText1Print, kChangedAny);
  SetUnsigned(m_crViewText2, s.m_crViewText2, kChangedAny);
  SetUnsigned(m_crViewText2Print, s.m_crViewText2Print, kChangedAny);
  SetUnsigned(m_crViewText3, s.m_crViewText3, kChangedAny);
  SetUnsigned(m_crViewText3Print, s.m_crViewText3Print, kChangedAny);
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
  using platform::Rgb;
  const platform::Color white = Rgb(255, 255, 255), black = 0, red = Rgb(255, 0, 0);
  const platform::Font font = MakeLogFont(100, L"Arial Unicode MS", false, false, false);
  m_crFrameBack = black;
  m_crFrameBackPrint = white;
  m_crViewBack = black;
  m_crViewBackPrint = white;
  m_nMarginTop = m_nMarginSide = 1;
  m_bTitle = 0;
  m_lfTitle = m_lfLegend = m_lfAxisTitle = m_lfLabel = m_lfSegment = m_lfMarker = m_lfView = font;
  m_crTitle = m_crLegend = m_crAxisTitle = m_crLabel = white;
  m_crTitlePrint = m_crLegendPrint = m_crAxisTitlePrint = m_crLabelPrint = black;
  m_bLegend = 0;
  m_nXTitleSide = m_nXLabelSide = m_nXScaleSide = 5;
  m_nYTitleSide = m_nYLabelSide = m_nYScaleSide = 10;
  m_nZTitleSide = m_nZLabelSide = m_nZScaleSide = 0;
  m_bXUnit = m_bYUnit = 1;
  m_bZUnit = 0;
  m_bXLogarithmic = false;
  m_nXSubTicks = m_nYSubTicks = m_nZSubTicks = 5;
  m_nMajorTickLen = 7;
  m_nMinorTickLen = 3;
  m_lpScale = {platform::PS_SOLID, 1, white};
  m_crScalePrint = black;
  m_nGridMask = 15;
  m_lpGrid = {platform::PS_DOT, 1, Rgb(128, 128, 128)};
  m_crGridPrint = black;
  m_dDepthX = m_dDepthY = 0.5;
  m_bSegments = 0;
  m_bSegmentsOption = 1;
  m_crSegment = m_crMarker = red;
  m_crSegmentPrint = m_crMarkerPrint = black;
  m_bMarkers = 0;
  m_crViewText1 = red;
  m_crViewText1Print = black;
  m_crViewText2 = black;
  m_crViewText2Print = white;
  m_crViewText3 = red;
  m_crViewText3Print = black;
  m_xRange = {0.0, 20.0, 0.0, 1.0, false, {}};
  m_yRange = {-1.0, 1.0, 0.0, 1.0, false, {}};
  m_zRange = {0.0, 10.0, 0.0, 1.0, false, {}};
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
  m_crCursor = red;
  m_crCursorPrint = black;
  m_crCursorActive = Rgb(128, 0, 0);
  m_crCursorActivePrint = black;
  m_nCursorClamp = 2;
  m_nPlayCursorStyle = 0;
  m_crPlayCursor = Rgb(0, 128, 0);
  m_bPlayCursorAtY = 0;
  m_nSelectMode = 0;
  SetChangeBits(255);
}
