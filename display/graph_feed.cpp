#include "display/graph_feed.h"

#include <algorithm>

#include "display_items/graph_data.h"
#include "graph/graph_settings_applier.h"
#include "graph/graph_view.h"
#include "graph/grid.h"
#include "graph/param_data_set.h"
#include "graph/spectrogram.h"
#include "graph/spectrogram_3d.h"
#include "graph/spectrum_data_set.h"
#include "graph/wave_data_set.h"

namespace {

// The view index (0..7) a plot's parameters name; -1 for none.
int FeedViewIndex(const SSPFunctionParams& params) {
  return params.m_nView >= 1 && params.m_nView <= kGraphViews ? params.m_nView - 1 : -1;
}

}  // namespace

void CGraphFeed::OnNews(const SInputNews& news) {
  CGraphInputPort* pInput = m_data.FindInput(news.m_nInput);
  if (!pInput) return;  // removed in the meantime
  switch (news.m_change) {
    case PortChange::kLinked: OnLinkAttached(*pInput); break;
    case PortChange::kUnlinked: OnLinkDetached(*pInput); break;
    case PortChange::kHandedOver: OnHandedOver(*pInput); break;
    case PortChange::kNewData: ReadUnlinkedInput(*pInput, nullptr); break;
  }
}

void CGraphFeed::OnLinkAttached(CGraphInputPort& input) {
  const std::vector<CDataSet*>* pSets = m_data.DataSetsFedBy(&input);
  if (!pSets || !m_settings.GetSettings()) return;
  for (CDataSet* pSet : *pSets) {
    SSPFunctionParams* pParams = m_settings.GetSettings()->FindFunctionParams(pSet->GetName());
    if (!pParams) break;
    pSet->SetReadMode(false);
    const int nView = FeedViewIndex(*pParams);
    switch (pParams->GetType()) {
      case kParamPlot:
        static_cast<CParamDataSet*>(pSet)->SetLength(
            static_cast<unsigned>(std::max(0, static_cast<SSPParamFunctionParams*>(pParams)->m_nCount)));
        break;
      case kSpectrogramPlot:
      case kWaterfallPlot: {
        auto* pSpec = static_cast<CSpecDataSet*>(pSet);
        const bool bSpectrogram = pParams->GetType() == kSpectrogramPlot;
        if (bSpectrogram) pSpec->Reset();
        if (!pSpec->IsFedBy(&input.Source())) break;
        auto* pFunction = dynamic_cast<CSpecFunction*>(m_data.FindFunction(pSet->GetName()));
        if (pFunction) pFunction->ResetImage();
        if (auto* pSpectrogram = dynamic_cast<CSpectrogram*>(pFunction)) pSpectrogram->SetScrollMode(CSpectrogram::kCircular);
        if (nView < 0) break;
        const int32_t nCount = bSpectrogram ? static_cast<SSPSpectrogramParams*>(pParams)->m_nCount
                                            : static_cast<SSPWaterfallParams*>(pParams)->m_nCount;
        if (bSpectrogram) {
          m_view.Grid(nView, true).SetVisible(false);
          m_view.Grid(nView, false).SetVisible(false);
        }
        pSpec->SetDisplayFrames(nCount);
        pSpec->SetHistoryLength(bSpectrogram ? m_view.PlotArea(nView).GetRect().Width()
                                             : static_cast<SSPWaterfallParams*>(pParams)->m_nDepth);
        if (pFunction) pFunction->SetVisible(true);
        m_view.PlotArea(nView).SafeInvalidate(true);
        break;
      }
      case kWavePlot: {
        auto* pWave = static_cast<CWaveDataSet*>(pSet);
        pWave->SetLength(static_cast<uint32_t>(std::max(0, static_cast<SSPWaveFunctionParams*>(pParams)->m_nCount)));
        // The producer may not have written yet; waiting for its value
        // here would hold this thread: the first delivery gives the length.
        input.m_bLengthPending = true;
        break;
      }
      default:
        break;
    }
  }
}

void CGraphFeed::OnLinkDetached(CGraphInputPort& input) {
  input.m_bLengthPending = false;
  const std::vector<CDataSet*>* pSets = m_data.DataSetsFedBy(&input);
  if (!pSets || !m_settings.GetSettings()) return;
  for (CDataSet* pSet : *pSets) {
    SSPFunctionParams* pParams = m_settings.GetSettings()->FindFunctionParams(pSet->GetName());
    if (!pParams) break;
    pSet->SetReadMode(true);
    const int nView = FeedViewIndex(*pParams);
    if (pParams->GetType() == kSpectrogramPlot && static_cast<CSpecDataSet*>(pSet)->IsFedBy(&input.Source())) {
      if (auto* pSpectrogram = dynamic_cast<CSpectrogram*>(m_data.FindFunction(pSet->GetName())))
        pSpectrogram->SetScrollMode(CSpectrogram::kLinear);
      if (nView >= 0) {
        m_view.Grid(nView, false).SetVisible((m_settings.GetSettings()->m_appearance.m_grid.nMask & 1) != 0);
        m_view.Grid(nView, true).SetVisible((m_settings.GetSettings()->m_appearance.m_grid.nMask & 2) != 0);
      }
    }
    if (nView >= 0) m_view.PlotArea(nView).SafeInvalidate(!pParams->m_bActive);
    m_hooks.dataSetLoaded(pSet->GetName());
  }
  m_hooks.showWaiting(false);
}

void CGraphFeed::OnHandedOver(CGraphInputPort& input) {
  CSPIn& port = input.Port();
  if (!port.HasSyncLink()) return;
  const CShellData* pValue = port.GetData();
  input.Source().Show(pValue);
  const std::vector<CDataSet*>* pSets = m_data.DataSetsFedBy(&input);
  if (pValue && pSets && m_settings.GetSettings()) {
    for (CDataSet* pSet : *pSets) {
      SSPFunctionParams* pParams = m_settings.GetSettings()->FindFunctionParams(pSet->GetName());
      if (!pParams) break;
      if (input.m_bLengthPending && pParams->GetType() == kWavePlot)
        static_cast<CWaveDataSet*>(pSet)->SetInputLength(static_cast<uint32_t>(std::max(0, pValue->GetRows())));
      // A new length of an XY plot cleared its other coordinate: read again
      // when that one arrives without a link.
      if (!pSet->Consume(input.Source()) &&
          !(pParams->GetType() == kXYPlot && ReadUnlinkedInputsOf(*pSet, &input)))
        continue;
      const int nView = FeedViewIndex(*pParams);
      if (pParams->m_bActive) {
        if (nView >= 0) m_view.PlotArea(nView).SafeInvalidate(false);
      } else if (pParams->GetType() == kSpectrogramPlot) {
        if (nView >= 0) m_view.PlotArea(nView).SafeInvalidate(true);
      } else {
        // A recording shows at its end: until the link goes, the user waits.
        m_hooks.showWaiting(true);
      }
    }
  }
  input.m_bLengthPending = false;
  input.Source().Show(nullptr);
  port.Release();
}

bool CGraphFeed::ReadUnlinkedInput(CGraphInputPort& input, const CDataSet* pOnly) {
  CSPIn& port = input.Port();
  const std::vector<CDataSet*>* pSets = m_data.DataSetsFedBy(&input);
  if (!pSets || !m_settings.GetSettings() || port.HasSyncLink()) return false;
  const CShellData* pValue = port.LockSource();
  if (!pValue) return false;
  input.Source().Show(pValue);
  bool bCompleted = false;
  for (CDataSet* pSet : *pSets) {
    const SSPFunctionParams* pParams = m_settings.GetSettings()->FindFunctionParams(pSet->GetName());
    if ((pOnly && pSet != pOnly) || !pParams) continue;
    // Only plots over two inputs take such values: their x values or axis.
    const int32_t nType = pParams->GetType();
    if (nType != kXYPlot && nType != kSpectrogramPlot && nType != kWaterfallPlot) continue;
    bCompleted |= pSet->Consume(input.Source());
    // A new axis or new x values change the picture even while the set waits.
    const int nView = FeedViewIndex(*pParams);
    if (nView >= 0) m_view.PlotArea(nView).SafeInvalidate(true);
  }
  input.Source().Show(nullptr);
  port.UnlockSource(true);
  return bCompleted;
}

bool CGraphFeed::ReadUnlinkedInputsOf(const CDataSet& set, const CGraphInputPort* pExcept) {
  bool bCompleted = false;
  for (int32_t i = 1; i <= m_data.GetInputCount(); ++i) {
    CGraphInputPort* pInput = m_data.GetInput(i);
    const std::vector<CDataSet*>* pSets = pInput && pInput != pExcept ? m_data.DataSetsFedBy(pInput) : nullptr;
    if (pSets && std::find(pSets->begin(), pSets->end(), &set) != pSets->end())
      bCompleted |= ReadUnlinkedInput(*pInput, &set);
  }
  return bCompleted;
}
