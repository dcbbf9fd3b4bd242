#include "display_items/display_layout.h"

#include "graph/graph_settings.h"
#include "graph/marking_object.h"

SDisplayAppearance::SDisplayAppearance() {
  using platform::Rgb;
  const platform::Color white = Rgb(255, 255, 255), black = 0, red = Rgb(255, 0, 0);
  const platform::Font font = MakeLogFont(100, L"Arial Unicode MS", false, false, false);
  m_crFrameBack = m_crViewBack = black;
  m_crFrameBackPrint = m_crViewBackPrint = white;
  m_nMarginTop = m_nMarginSide = 1;
  m_bTitle = 1;
  m_lfTitle = m_lfLegend = m_lfAxisTitle = m_lfLabel = m_lfSegment = m_lfMarker = m_lfView = font;
  m_crTitle = m_crLegend = m_crAxisTitle = m_crLabel = white;
  m_crTitlePrint = m_crLegendPrint = m_crAxisTitlePrint = m_crLabelPrint = black;
  m_bLegend = 0;
  m_nXTitleSide = m_nXLabelSide = m_nXScaleSide = 5;
  m_nYTitleSide = m_nYLabelSide = m_nYScaleSide = 10;
  m_nZTitleSide = m_nZLabelSide = m_nZScaleSide = 0;
  m_bXUnit = m_bYUnit = 1;
  m_bZUnit = 0;
  m_nXSubTicks = m_nYSubTicks = m_nZSubTicks = 2;
  m_nMajorTickLen = 7;
  m_nMinorTickLen = 3;
  m_lpScale = {platform::PS_SOLID, 1, white};
  m_crScalePrint = black;
  m_nGridMask = 15;
  m_lpGrid = {platform::PS_DOT, 1, Rgb(128, 128, 128)};
  m_crGridPrint = black;
  m_bSegments = 0;
  m_bSegmentsOption = 1;
  m_crSegment = m_crMarker = m_crViewText1 = m_crViewText3 = red;
  m_crSegmentPrint = m_crMarkerPrint = m_crViewText1Print = m_crViewText3Print = black;
  m_bMarkers = 0;
  m_crViewText2 = black;
  m_crViewText2Print = white;
}

void SDisplayAppearance::CopyTo(SSPGraphSettings& s) const {
  s.m_crFrameBack = m_crFrameBack, s.m_crFrameBackPrint = m_crFrameBackPrint;
  s.m_crViewBack = m_crViewBack, s.m_crViewBackPrint = m_crViewBackPrint;
  s.m_nMarginTop = m_nMarginTop, s.m_nMarginSide = m_nMarginSide;
  s.m_bTitle = m_bTitle;
  s.m_lfTitle = m_lfTitle;
  s.m_crTitle = m_crTitle, s.m_crTitlePrint = m_crTitlePrint;
  s.m_bLegend = m_bLegend;
  s.m_lfLegend = m_lfLegend;
  s.m_crLegend = m_crLegend, s.m_crLegendPrint = m_crLegendPrint;
  s.m_nXTitleSide = m_nXTitleSide, s.m_nYTitleSide = m_nYTitleSide, s.m_nZTitleSide = m_nZTitleSide;
  s.m_lfAxisTitle = m_lfAxisTitle;
  s.m_crAxisTitle = m_crAxisTitle, s.m_crAxisTitlePrint = m_crAxisTitlePrint;
  s.m_nXLabelSide = m_nXLabelSide, s.m_nYLabelSide = m_nYLabelSide, s.m_nZLabelSide = m_nZLabelSide;
  s.m_bXUnit = m_bXUnit, s.m_bYUnit = m_bYUnit, s.m_bZUnit = m_bZUnit;
  s.m_lfLabel = m_lfLabel;
  s.m_crLabel = m_crLabel, s.m_crLabelPrint = m_crLabelPrint;
  s.m_nXScaleSide = m_nXScaleSide, s.m_nYScaleSide = m_nYScaleSide, s.m_nZScaleSide = m_nZScaleSide;
  s.m_nXSubTicks = m_nXSubTicks, s.m_nYSubTicks = m_nYSubTicks, s.m_nZSubTicks = m_nZSubTicks;
  s.m_nMajorTickLen = m_nMajorTickLen, s.m_nMinorTickLen = m_nMinorTickLen;
  s.m_lpScale = m_lpScale;
  s.m_crScalePrint = m_crScalePrint;
  s.m_nGridMask = m_nGridMask;
  s.m_lpGrid = m_lpGrid;
  s.m_crGridPrint = m_crGridPrint;
  s.m_bSegments = m_bSegments, s.m_bSegmentsOption = m_bSegmentsOption;
  s.m_lfSegment = m_lfSegment;
  s.m_crSegment = m_crSegment, s.m_crSegmentPrint = m_crSegmentPrint;
  s.m_bMarkers = m_bMarkers;
  s.m_lfMarker = m_lfMarker;
  s.m_crMarker = m_crMarker, s.m_crMarkerPrint = m_crMarkerPrint;
  s.m_lfView = m_lfView;
  s.m_crViewText1 = m_crViewText1, s.m_crViewText1Print = m_crViewText1Print;
  s.m_crViewText2 = m_crViewText2, s.m_crViewText2Print = m_crViewText2Print;
  s.m_crViewText3 = m_crViewText3, s.m_crViewText3Print = m_crViewText3Print;
}
