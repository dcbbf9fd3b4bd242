#pragma once

#include <array>
#include <cstdint>

#include "graph/graph_cell.h"
#include "platform/draw/drawing_context.h"

class SSPGraphSettings;

// A display's layout: its cells, the splitter bar width, full screen, the
// side of the dialog pane and whether it stays on top.
struct SDisplayLayout {
  // Sides of the dialog pane.
  static constexpr int32_t kDialogAbove = 0, kDialogBelow = 16, kDialogLeft = 32, kDialogRight = 64;

  int32_t m_nCellCount = 0;
  std::array<SGraphCell, SGraphCell::kMaxCells> m_cells{};
  int32_t m_nSplitterWidth = 5;
  bool m_bFullScreen = false;  // only a graph display (type 0) goes full screen
  int32_t m_nDialogSide = kDialogBelow;
  bool m_bTopmost = false;
};

// What a display gives every graph of its cells when a shell commits it:
// each field means what the graph settings field of the same name means.
struct SDisplayAppearance {
  SDisplayAppearance();
  // Copies every field into the graph settings of the same name.
  void CopyTo(SSPGraphSettings& settings) const;

  platform::Color m_crFrameBack, m_crFrameBackPrint;
  platform::Color m_crViewBack, m_crViewBackPrint;
  int32_t m_nMarginTop, m_nMarginSide;
  int32_t m_bTitle;
  platform::Font m_lfTitle;
  platform::Color m_crTitle, m_crTitlePrint;
  int32_t m_bLegend;
  platform::Font m_lfLegend;
  platform::Color m_crLegend, m_crLegendPrint;
  int32_t m_nXTitleSide, m_nYTitleSide, m_nZTitleSide;
  platform::Font m_lfAxisTitle;
  platform::Color m_crAxisTitle, m_crAxisTitlePrint;
  int32_t m_nXLabelSide, m_nYLabelSide, m_nZLabelSide;
  int32_t m_bXUnit, m_bYUnit, m_bZUnit;
  platform::Font m_lfLabel;
  platform::Color m_crLabel, m_crLabelPrint;
  int32_t m_nXScaleSide, m_nYScaleSide, m_nZScaleSide;
  int32_t m_nXSubTicks, m_nYSubTicks, m_nZSubTicks;
  int32_t m_nMajorTickLen, m_nMinorTickLen;
  platform::Pen m_lpScale;
  platform::Color m_crScalePrint;
  int32_t m_nGridMask;
  platform::Pen m_lpGrid;
  platform::Color m_crGridPrint;
  int32_t m_bSegments, m_bSegmentsOption;
  platform::Font m_lfSegment;
  platform::Color m_crSegment, m_crSegmentPrint;
  int32_t m_bMarkers;
  platform::Font m_lfMarker;
  platform::Color m_crMarker, m_crMarkerPrint;
  platform::Font m_lfView;
  platform::Color m_crViewText1, m_crViewText1Print;
  platform::Color m_crViewText2, m_crViewText2Print;
  platform::Color m_crViewText3, m_crViewText3Print;
};
