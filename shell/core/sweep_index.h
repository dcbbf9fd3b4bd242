#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>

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

  // Files a node under a depth and shelf, at the end of the order of filing
  // or, with the order Forget gave, at its old place in it.
  void File(SItemNode* pNode, int32_t nDepth, Shelf shelf, uint64_t nOrder = 0);
  // Takes a node out of the depth and shelf it was filed under (or, not
  // found there, out of any); its order, or 0 when it was not filed.
  uint64_t Forget(const SItemNode* pNode, int32_t nDepth, Shelf shelf);
  void Clear() { m_depths.clear(); }

  // True when a sweep at that depth has nodes to look at.
  bool HasCandidates(int32_t nDepth) const {
    if (m_depths.empty()) return false;
    const auto& [nDeepest, shelves] = *m_depths.rbegin();
    return nDeepest > nDepth || (nDeepest == nDepth && !shelves[kAtDepth].empty());
  }
  // The first node a sweep at that depth looks at, in the order of filing,
  // after the one whose order is nAfter (0: from the start); its order goes
  // to nAfter. None when no node is left.
  SItemNode* NextCandidate(int32_t nDepth, uint64_t& nAfter) const;

 private:
  struct SEntry {
    uint64_t m_nOrder;
    SItemNode* m_pNode;
  };
  // In the order of filing. Most nodes go soon after they came (numeric
  // temporaries) or in the order they came (a frame's end), so a node is
  // looked for from both ends.
  using Entries = std::deque<SEntry>;
  using Shelves = std::array<Entries, 2>;

  static uint64_t Take(Entries& entries, const SItemNode* pNode);
  void DropIfEmpty(std::map<int32_t, Shelves>::iterator depth);

  std::map<int32_t, Shelves> m_depths;
  uint64_t m_nNextOrder = 1;
};
