#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "shell/items/item.h"

// The item-table nodes that the sweep after a statement or frame may take,
// filed by the depth in their flags, so that a sweep looks only at the depths
// it may clear and never walks the items a frame keeps: a loop that leaves a
// temporary table at its own depth on every pass would otherwise make each
// statement slower than the last.
class CSweepIndex {
 public:
  // Taken when the depth is left (temporaries) or at their own depth and
  // deeper (numeric temporaries and results).
  enum Shelf : uint8_t { kWhenLeft, kAtDepth };

  // Files a node, or files it anew after its flags changed; it keeps its
  // place in the order of filing.
  void File(SItemNode* pNode, int32_t nDepth, Shelf shelf);
  // Takes a node out (no matter when it is not filed).
  void Forget(const SItemNode* pNode);
  void Clear();

  // True when a sweep at that depth has nodes to look at.
  bool HasCandidates(int32_t nDepth) const {
    if (m_shelves.empty()) return false;
    const auto& [nDeepest, shelves] = *m_shelves.rbegin();
    return nDeepest > nDepth || (nDeepest == nDepth && !shelves[kAtDepth].empty());
  }
  // The first node a sweep at that depth looks at, in the order of filing,
  // after the one whose order is nAfter (0: from the start); its order goes
  // to nAfter. None when no node is left.
  SItemNode* NextCandidate(int32_t nDepth, uint64_t& nAfter) const;

 private:
  struct SFiling {
    int32_t m_nDepth;
    Shelf m_shelf;
    uint64_t m_nOrder;
  };
  using Ordered = std::map<uint64_t, SItemNode*>;

  std::unordered_map<const SItemNode*, SFiling> m_filings;
  std::map<int32_t, std::array<Ordered, 2>> m_shelves;
  uint64_t m_nNextOrder = 1;
};
