#include "display/graph_feed.h"

#include <algorithm>

#include "display_items/graph_data.h"
#include "graph/graph_settings_applier.h"
#include "graph/graph_view.h"
#include "graph/plot_kind.h"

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

SPlotFeed CGraphFeed::Feed(CDataSet& set, const SSPFunctionParams& params, CGraphInputPort& input) const {
  return {set,          m_data.FindFunction(set.GetName()), params, *m_settings.GetSettings(), m_view,
          FeedViewIndex(params), input.Source(), input.m_bLengthPending};
}

void CGraphFeed::OnLinkAttached(CGraphInputPort& input) {
  const std::vector<CDataSet*>* pSets = m_data.DataSetsFedBy(&input);
  if (!pSets || !m_settings.GetSettings()) return;
  for (CDataSet* pSet : *pSets) {
    SSPFunctionParams* pParams = m_settings.GetSettings()->FindFunctionParams(pSet->GetName());
    if (!pParams) break;
    pSet->SetReadMode(false);
    if (const CPlotKind* pKind = FindPlotKind(pParams->GetType())) pKind->OnLinked(Feed(*pSet, *pParams, input));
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
    if (const CPlotKind* pKind = FindPlotKind(pParams->GetType())) pKind->OnUnlinked(Feed(*pSet, *pParams, input));
    const int nView = FeedViewIndex(*pParams);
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
      const CPlotKind* pKind = FindPlotKind(pParams->GetType());
      if (!pKind) continue;
      if (input.m_bLengthPending) pKind->OnFirstDelivery(*pSet, pValue->GetRows());
      // A new length may have cleared the other coordinate: read again when
      // that one arrives without a link.
      if (!pSet->Consume(input.Source()) && !(pKind->RereadsUnlinkedValues() && ReadUnlinkedInputsOf(*pSet, &input)))
        continue;
      const int nView = FeedViewIndex(*pParams);
      if (pParams->m_bActive) {
        if (nView >= 0) m_view.PlotArea(nView).SafeInvalidate(false);
      } else if (pKind->ShowsWhileRecording()) {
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
    const CPlotKind* pKind = FindPlotKind(pParams->GetType());
    if (!pKind || !pKind->TakesUnlinkedValues()) continue;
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
