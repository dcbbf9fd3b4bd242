/*
 * Gives a display's appearance block the look of a new graph and writes such a block into a
 * graph's settings. Both directions run through one template that assigns field by field, so the
 * two record types need matching member names but not the same layout. A field left out of the
 * list travels in neither direction.
 */
#include "display_items/display_layout.h"

#include "graph/graph_settings.h"

namespace {

// The fields a display hands its graphs, in one list for both ways: from a
// new graph's record into a new display's block, and from the block into
// the graphs.
template <typename To, typename From>
void CopyDisplayAppearanceFields(To& to, const From& from) {
  // Many colours have a twin with the suffix Print. Each is a field of its own, so copying one
  // without the other would leave the target's old value in place.
  to.m_crFrameBack = from.m_crFrameBack, to.m_crFrameBackPrint = from.m_crFrameBackPrint;
  to.m_crViewBack = from.m_crViewBack, to.m_crViewBackPrint = from.m_crViewBackPrint;
  to.m_nMarginTop = from.m_nMarginTop, to.m_nMarginSide = from.m_nMarginSide;
  to.m_bTitle = from.m_bTitle;
  to.m_lfTitle = from.m_lfTitle;
  to.m_crTitle = from.m_crTitle, to.m_crTitlePrint = from.m_crTitlePrint;
  to.m_bLegend = from.m_bLegend;
  to.m_lfLegend = from.m_lfLegend;
  to.m_crLegend = from.m_crLegend, to.m_crLegendPrint = from.m_crLegendPrint;
  // The X, Y and Z settings are separate fields too, and each axis needs its own assignment.
  to.m_nXTitleSide = from.m_nXTitleSide, to.m_nYTitleSide = from.m_nYTitleSide, to.m_nZTitleSide = from.m_nZTitleSide;
  to.m_lfAxisTitle = from.m_lfAxisTitle;
  to.m_crAxisTitle = from.m_crAxisTitle, to.m_crAxisTitlePrint = from.m_crAxisTitlePrint;
  to.m_nXLabelSide = from.m_nXLabelSide, to.m_nYLabelSide = from.m_nYLabelSide, to.m_nZLabelSide = from.m_nZLabelSide;
  to.m_bXUnit = from.m_bXUnit, to.m_bYUnit = from.m_bYUnit, to.m_bZUnit = from.m_bZUnit;
  to.m_lfLabel = from.m_lfLabel;
  to.m_crLabel = from.m_crLabel, to.m_crLabelPrint = from.m_crLabelPrint;
  to.m_nXScaleSide = from.m_nXScaleSide, to.m_nYScaleSide = from.m_nYScaleSide, to.m_nZScaleSide = from.m_nZScaleSide;
  to.m_nXSubTicks = from.m_nXSubTicks, to.m_nYSubTicks = from.m_nYSubTicks, to.m_nZSubTicks = from.m_nZSubTicks;
  to.m_nMajorTickLen = from.m_nMajorTickLen, to.m_nMinorTickLen = from.m_nMinorTickLen;
  to.m_lpScale = from.m_lpScale;
  to.m_crScalePrint = from.m_crScalePrint;
  to.m_nGridMask = from.m_nGridMask;
  to.m_lpGrid = from.m_lpGrid;
  to.m_crGridPrint = from.m_crGridPrint;
  to.m_bSegments = from.m_bSegments, to.m_bSegmentsOption = from.m_bSegmentsOption;
  to.m_lfSegment = from.m_lfSegment;
  to.m_crSegment = from.m_crSegment, to.m_crSegmentPrint = from.m_crSegmentPrint;
  to.m_bMarkers = from.m_bMarkers;
  to.m_lfMarker = from.m_lfMarker;
  to.m_crMarker = from.m_crMarker, to.m_crMarkerPrint = from.m_crMarkerPrint;
  to.m_lfView = from.m_lfView;
  to.m_crViewText1 = from.m_crViewText1, to.m_crViewText1Print = from.m_crViewText1Print;
  to.m_crViewText2 = from.m_crViewText2, to.m_crViewText2Print = from.m_crViewText2Print;
  to.m_crViewText3 = from.m_crViewText3, to.m_crViewText3Print = from.m_crViewText3Print;
}

}  // namespace

// A display starts from the look of a new graph, so that committing its
// block changes only the fields a macro set.
SDisplayAppearance::SDisplayAppearance() {
  SSPGraphSettings newGraph(true);
  // Has to come before the copy, which takes the fields as they stand at that moment.
  newGraph.SetDefaultAppearance();
  CopyDisplayAppearanceFields(*this, newGraph);
}

// The target is the first argument, so here the block is the source, the reverse of the
// constructor. Each listed field is written, whether or not it was changed: with only m_nMarginTop
// set on a fresh block, the graph gets that margin and the new-graph look in the other listed
// fields. Fields of s outside the list keep their values.
void SDisplayAppearance::CopyTo(SSPGraphSettings& s) const { CopyDisplayAppearanceFields(s, *this); }
