/*
 * Carries the current settings record into the view in one pass. Layout and colours go first, then
 * the title, whose line count is fed back into the layout. After that, the data side's functions
 * are detached from the plot areas and the record's plots are attached again where it places them.
 * The change flags are dealt with last, just before the layout is recomputed and the whole client
 * area is invalidated.
 */
#include "display/sp_graph.h"
#include "graph/function.h"
#include "graph/graph_settings.h"
#include "graph/text_block.h"
#include "graph/wave_data_set.h"
#include "graph/wave_function.h"

// The current record as the view and the plots show it: layout, colours,
// titles, and every plot in the view its record names.
void CSPGraph::ApplySettings() {
  if (!m_pSettings) return;
  SSPGraphSettings& s = *m_pSettings;
  SGraphLayoutSettings layout = m_view.GetLayoutSettings();
  layout.viewMask = static_cast<uint32_t>(s.m_nViewMask);
  layout.title = s.m_bTitle != 0;
  layout.marginTop = s.m_nMarginTop;
  layout.marginSide = s.m_nMarginSide;
  layout.majorTickLen = s.m_nMajorTickLen;
  layout.minorTickLen = s.m_nMinorTickLen;
  layout.titleFont = s.m_lfTitle;
  layout.labelFont = s.m_lfLabel;
  m_view.SetLayoutSettings(layout);
  m_view.SetBackgrounds(s.m_crFrameBack, s.m_crFrameBackPrint, s.m_crViewBack, s.m_crViewBackPrint);
  CText& title = m_view.Title();
  title.SetVisible(s.m_bTitle != 0);
  title.SetFont(s.m_lfTitle);
  title.SetText(s.m_strTitle);
  // The line count depends on the font and text just set, so the layout is handed over a second
  // time with it.
  layout.titleLines = title.GetLineCount();
  m_view.SetLayoutSettings(layout);

  // Detaching everything first keeps a plot that moved to another view, or left the record, from
  // staying in its old one.
  for (int v = 0; v < kGraphViews; ++v)
    for (const auto& function : m_data.Functions())
      if (m_view.PlotArea(v).HasObject(function.get())) m_view.PlotArea(v).RemoveObject(function.get(), false);
  const bool bRanges = s.TestChanged(kChangedRanges, false);
  for (const auto& params : s.m_functions) {
    CFunction* pFunction = m_data.FindFunction(params->m_strName);
    CDataSet* pSet = m_data.FindDataSet(params->m_strName);
    // A plot needs both its function and its data set; with one missing it stays detached.
    if (!pFunction || !pSet) continue;
    if (bRanges) {
      const SAxisRange* axes[3] = {&s.m_xRange, &s.m_yRange, &s.m_zRange};
      // The axis goes over as a bit: x is 1, y is 2, z is 4. Function and data set get the same
      // ranges.
      for (uint8_t i = 0; i < 3; ++i)
        for (CCoordinateObject* pObject : {static_cast<CCoordinateObject*>(pFunction), static_cast<CCoordinateObject*>(pSet)})
          pObject->SetRangeAndView(static_cast<uint8_t>(1u << i), axes[i]->dViewMin, axes[i]->dViewMax, axes[i]->dMin,
                                   axes[i]->dMax);
    }
    pSet->SetActive(params->m_bActive);
    if (params->GetType() == kWavePlot) {
      const auto& wave = static_cast<const SSPWaveFunctionParams&>(*params);
      static_cast<CWaveDataSet*>(pSet)->SetWrap(wave.m_bWrap);
      auto* pWave = static_cast<CWaveFunction*>(pFunction);
      pWave->SetPrintColor(wave.m_crPrint);
      pWave->SetDrawMode(wave.m_nDrawMode);
    }
    // Views count from 1 in the record, so view 1 is plot area 0. Any number outside 1 to
    // kGraphViews leaves the plot in no area.
    if (params->m_nView >= 1 && params->m_nView <= kGraphViews) {
      m_view.PlotArea(params->m_nView - 1).AddObject(pFunction, true);
      pFunction->SetVisible(true);
    }
  }
  s.TestChanged(~0u, true);
  RecalcLayout();
  m_view.InvalidateRect(m_view.GetClientRect());
}
