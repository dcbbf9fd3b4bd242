/*
 * Files item nodes in queues, one pair per depth, each sorted by a number that runs across the
 * whole index. File hands out the number, Forget gives it back so a node can be refiled at its old
 * place, and NextCandidate merges the queues by it into one order.
 */
#include "shell/core/sweep_index.h"

#include <algorithm>

namespace {

constexpr auto kOrderBefore = [](uint64_t nOrder, const auto& entry) { return nOrder < entry.m_nOrder; };

}  // namespace

// Orders start at 1, so 0 is free to mean a new filing here and not found in Take and Forget.
void CSweepIndex::File(SItemNode* pNode, int32_t nDepth, Shelf shelf, uint64_t nOrder) {
  Entries& entries = m_depths[nDepth][shelf];
  if (nOrder == 0) {
    entries.push_back({m_nNextOrder++, pNode});
    return;
  }
  // Refiling by order keeps the queue sorted, which the binary search in NextCandidate depends on.
  entries.insert(std::upper_bound(entries.begin(), entries.end(), nOrder, kOrderBefore), {nOrder, pNode});
}

uint64_t CSweepIndex::Take(Entries& entries, const SItemNode* pNode) {
  // Both ends close in by one entry per pass: with five entries and the node at position 3, the
  // second pass finds it from the back.
  for (size_t nFront = 0, nBack = entries.size(); nFront < nBack;) {
    const size_t nAt = entries[nFront].m_pNode == pNode ? nFront : entries[--nBack].m_pNode == pNode ? nBack : SIZE_MAX;
    if (nAt == SIZE_MAX) {
      ++nFront;
      continue;
    }
    const uint64_t nOrder = entries[nAt].m_nOrder;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(nAt));
    return nOrder;
  }
  return 0;
}

void CSweepIndex::DropIfEmpty(std::map<int32_t, Shelves>::iterator depth) {
  if (depth->second[kWhenLeft].empty() && depth->second[kAtDepth].empty()) m_depths.erase(depth);
}

uint64_t CSweepIndex::Forget(const SItemNode* pNode, int32_t nDepth, Shelf shelf) {
  if (auto depth = m_depths.find(nDepth); depth != m_depths.end())
    if (const uint64_t nOrder = Take(depth->second[shelf], pNode)) {
      DropIfEmpty(depth);
      return nOrder;
    }
  // Flags changed behind the index's back: the node must still never be met
  // once it is gone.
  for (auto depth = m_depths.begin(); depth != m_depths.end(); ++depth)
    for (Entries& entries : depth->second)
      if (const uint64_t nOrder = Take(entries, pNode)) {
        DropIfEmpty(depth);
        return nOrder;
      }
  return 0;
}

SItemNode* CSweepIndex::NextCandidate(int32_t nDepth, uint64_t& nAfter) const {
  const SEntry* pFirst = nullptr;
  for (auto depth = m_depths.lower_bound(nDepth); depth != m_depths.end(); ++depth) {
    for (Shelf shelf : {kWhenLeft, kAtDepth}) {
      // Entries of this shelf wait until their depth is left, so those at the sweep's own depth
      // are passed over.
      if (shelf == kWhenLeft && depth->first == nDepth) continue;
      const Entries& entries = depth->second[shelf];
      auto it = std::upper_bound(entries.begin(), entries.end(), nAfter, kOrderBefore);
      if (it != entries.end() && (!pFirst || it->m_nOrder < pFirst->m_nOrder)) pFirst = &*it;
    }
  }
  if (!pFirst) return nullptr;
  // The caller resumes by number and not by iterator, so nodes may be forgotten or filed between
  // calls.
  nAfter = pFirst->m_nOrder;
  return pFirst->m_pNode;
}
