/*
 * Turns an input's news into changes of the data sets it feeds and repaints of the views that show
 * them. OnNews finds the input and picks a handler by the kind of change; each handler walks the
 * fed sets through ForPlotsFedBy. A value reaches a set through the input's Source, which shows it
 * only between Show(pValue) and Show(nullptr), before the port gets it back. Inputs without a
 * synchronous link are read on demand, also in the middle of a handed-over delivery.
 */
#include "display/graph_feed.h"

#include <algorithm>

#include "display_items/graph_data.h"
#include "graph/graph_settings_applier.h"
#include "graph/graph_view.h"
#include "graph/plot_kind.h"

namespace {

// The view index (0..7) a plot's parameters name; -1 for none.
int FeedViewIndex(const SSPFunctionParams& params) {
  // The record counts views from 1, the view windows from 0: m_nView 1 gives 0, while m_nView 0
  // gives -1, which callers must test before PlotArea.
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

// f runs while the list of fed sets is being walked, so it must not add or remove data sets.
template <typename F>
void CGraphFeed::ForPlotsFedBy(CGraphInputPort& input, F&& f) {
  const std::vector<CDataSet*>* pSets = m_data.DataSetsFedBy(&input);
  SSPGraphSettings* pSettings = m_settings.GetSettings();
  if (!pSets || !pSettings) return;
  for (CDataSet* pSet : *pSets)
    if (SSPFunctionParams* pParams = pSettings->FindFunctionParams(pSet->GetName())) f(*pSet, *pParams);
}

// Dereferences GetSettings without a test; it is called from within ForPlotsFedBy, which has found
// a record by then.
SPlotFeed CGraphFeed::Feed(CDataSet& set, const SSPFunctionParams& params, CGraphInputPort& input) const {
  return {set,          m_data.FindFunction(set.GetName()), params, *m_settings.GetSettings(), m_view,
          FeedViewIndex(params), input.Source(), input.m_bLengthPending};
}

void CGraphFeed::OnLinkAttached(CGraphInputPort& input) {
  ForPlotsFedBy(input, [&](CDataSet& set, const SSPFunctionParams& params) {
    set.SetReadMode(false);
    if (const CPlotKind* pKind = FindPlotKind(params.GetType())) pKind->OnLinked(Feed(set, params, input));
  });
}

void CGraphFeed::OnLinkDetached(CGraphInputPort& input) {
  input.m_bLengthPending = false;
  // ForPlotsFedBy makes the same test, but without it here the hook below would end the waiting
  // for an input that feeds nothing.
  if (!m_data.DataSetsFedBy(&input) || !m_settings.GetSettings()) return;
  ForPlotsFedBy(input, [&](CDataSet& set, const SSPFunctionParams& params) {
    set.SetReadMode(true);
    if (const CPlotKind* pKind = FindPlotKind(params.GetType())) pKind->OnUnlinked(Feed(set, params, input));
    const int nView = FeedViewIndex(params);
    if (nView >= 0) m_view.PlotArea(nView).SafeInvalidate(!params.m_bActive);
    m_hooks.dataSetLoaded(set.GetName());
  });
  m_hooks.showWaiting(false);
}

void CGraphFeed::OnHandedOver(CGraphInputPort& input) {
  CSPIn& port = input.Port();
  // The link can be gone by the time this news is handled; then nothing is shown and nothing
  // released.
  if (!port.HasSyncLink()) return;
  const CShellData* pValue = port.GetData();
  input.Source().Show(pValue);
  if (pValue) {
    ForPlotsFedBy(input, [&](CDataSet& set, const SSPFunctionParams& params) {
      const CPlotKind* pKind = FindPlotKind(params.GetType());
      if (!pKind) return;
      // The kind learns the row count before Consume runs, so that the set is prepared for that
      // length when the values arrive.
      if (input.m_bLengthPending) pKind->OnFirstDelivery(set, pValue->GetRows());
      // A new length may have cleared the other coordinate: read again when
      // that one arrives without a link.
      if (!set.Consume(input.Source()) && !(pKind->RereadsUnlinkedValues() && ReadUnlinkedInputsOf(set, &input)))
        return;
      // Only a completed delivery gets here, by this input or by the reread of the others; a set
      // that still waits for its other coordinate returned above without a repaint.
      const int nView = FeedViewIndex(params);
      if (params.m_bActive) {
        if (nView >= 0) m_view.PlotArea(nView).SafeInvalidate(false);
      } else if (pKind->ShowsWhileRecording()) {
        if (nView >= 0) m_view.PlotArea(nView).SafeInvalidate(true);
      } else {
        // A recording shows at its end: until the link goes, the user waits.
        m_hooks.showWaiting(true);
      }
    });
  }
  // Cleared after the loop, not inside it, so that every set the input feeds gets its first
  // delivery.
  input.m_bLengthPending = false;
  // The source lets go of the value before the port releases it; the other order would leave it
  // showing a value already given back.
  input.Source().Show(nullptr);
  port.Release();
}

bool CGraphFeed::ReadUnlinkedInput(CGraphInputPort& input, const CDataSet* pOnly) {
  CSPIn& port = input.Port();
  if (!m_data.DataSetsFedBy(&input) || !m_settings.GetSettings() || port.HasSyncLink()) return false;
  // A lock that yields a value is paired with UnlockSource below, so no return may be added
  // between the two.
  const CShellData* pValue = port.LockSource();
  if (!pValue) return false;
  input.Source().Show(pValue);
  bool bCompleted = false;
  ForPlotsFedBy(input, [&](CDataSet& set, const SSPFunctionParams& params) {
    if (pOnly && &set != pOnly) return;
    // Only plots over two inputs take such values: their x values or axis.
    const CPlotKind* pKind = FindPlotKind(params.GetType());
    if (!pKind || !pKind->TakesUnlinkedValues()) return;
    // Consume stands on the right of |=, which does not short-circuit, so later sets still take
    // the value after one has completed.
    bCompleted |= set.Consume(input.Source());
    // A new axis or new x values change the picture even while the set waits.
    const int nView = FeedViewIndex(params);
    if (nView >= 0) m_view.PlotArea(nView).SafeInvalidate(true);
  });
  input.Source().Show(nullptr);
  port.UnlockSource(true);
  return bCompleted;
}

bool CGraphFeed::ReadUnlinkedInputsOf(const CDataSet& set, const CGraphInputPort* pExcept) {
  bool bCompleted = false;
  // Inputs are numbered from 1 up to and including the count, and a number may have no input
  // behind it.
  for (int32_t i = 1; i <= m_data.GetInputCount(); ++i) {
    CGraphInputPort* pInput = m_data.GetInput(i);
    const std::vector<CDataSet*>* pSets = pInput && pInput != pExcept ? m_data.DataSetsFedBy(pInput) : nullptr;
    if (pSets && std::find(pSets->begin(), pSets->end(), &set) != pSets->end())
      bCompleted |= ReadUnlinkedInput(*pInput, &set);
  }
  return bCompleted;
}
