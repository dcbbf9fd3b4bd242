#include "shell/core/sweep_index.h"

void CSweepIndex::File(SItemNode* pNode, int32_t nDepth, Shelf shelf) {
  uint64_t nOrder = m_nNextOrder;
  if (auto it = m_filings.find(pNode); it != m_filings.end()) {
    nOrder = it->second.m_nOrder;
    Forget(pNode);
  } else {
    ++m_nNextOrder;
  }
  m_filings.emplace(pNode, SFiling{nDepth, shelf, nOrder});
  m_shelves[nDepth][shelf].emplace(nOrder, pNode);
}

void CSweepIndex::Forget(const SItemNode* pNode) {
  auto it = m_filings.find(pNode);
  if (it == m_filings.end()) return;
  const SFiling filing = it->second;
  m_filings.erase(it);
  auto depth = m_shelves.find(filing.m_nDepth);
  depth->second[filing.m_shelf].erase(filing.m_nOrder);
  if (depth->second[kWhenLeft].empty() && depth->second[kAtDepth].empty()) m_shelves.erase(depth);
}

void CSweepIndex::Clear() {
  m_filings.clear();
  m_shelves.clear();
}

SItemNode* CSweepIndex::NextCandidate(int32_t nDepth, uint64_t& nAfter) const {
  SItemNode* pFirst = nullptr;
  uint64_t nFirst = 0;
  for (auto depth = m_shelves.lower_bound(nDepth); depth != m_shelves.end(); ++depth) {
    for (Shelf shelf : {kWhenLeft, kAtDepth}) {
      if (shelf == kWhenLeft && depth->first == nDepth) continue;
      const Ordered& nodes = depth->second[shelf];
      auto it = nodes.upper_bound(nAfter);
      if (it != nodes.end() && (!pFirst || it->first < nFirst)) {
        nFirst = it->first;
        pFirst = it->second;
      }
    }
  }
  if (pFirst) nAfter = nFirst;
  return pFirst;
}
