#include <algorithm>

#include "shell/core/shell.h"
#include "shell/core/shell_services.h"

namespace {

constexpr int kProtectedItem = 371;
constexpr int kWatchDeleted = 4;
constexpr int kWatchRefused = 8;

int TypeOf(const SNamedNode* pNode) { return static_cast<int>(pNode->m_nFlags & CShell::kTypeMask); }

int DepthOf(const SNamedNode* pNode) {
  return static_cast<int>((pNode->m_nFlags & CShell::kDepthMask) >> CShell::kDepthShift);
}

int SoftOr(int nCode, bool bSoft) { return bSoft ? nCode + 1 : nCode; }

// What the item's kind needs once its node is gone: type and object.
SNamedNode ItemOf(const SNamedNode* pNode) {
  SNamedNode item;
  item.m_nFlags = pNode->m_nFlags;
  item.m_pValue = pNode->m_pValue;
  return item;
}

}  // namespace

void CShell::RemoveItemNode(SNamedNode* pNode, SNamedNode** ppNext) {
  if (ppNext && *ppNext == pNode) *ppNext = pNode->m_pNext;
  m_items.Remove(pNode);
}

void CShell::RemoveDisplayItems(void* pDisplay, SNamedNode** ppNext) {
  SNamedNode* p = m_items.GetHead();
  while (p) {
    SNamedNode* pFollowing = p->m_pNext;
    int nType = TypeOf(p);
    if ((nType == kGraph || nType == kMenu) && m_pServices->GetItemDisplay(nType, p->m_pValue) == pDisplay) {
      m_pServices->OnDeletionWatch(*this, *p, kWatchDeleted);
      RemoveItemNode(p, ppNext);
    }
    p = pFollowing;
  }
}

void CShell::DeleteMenuItem(SNamedNode* pNode, SNamedNode** ppNext) {
  void* pDisplay = m_pServices->GetItemDisplay(kMenu, pNode->m_pValue);
  for (SNamedNode* p = m_items.GetHead(); p; p = p->m_pNext)
    if (TypeOf(p) == kMenu && m_pServices->GetItemDisplay(kMenu, p->m_pValue) == pDisplay) return;
  if (!pDisplay) return;
  if (!m_pServices->IsDialogDisplay(pDisplay)) {
    m_pServices->DeleteItemObject(*this, *pNode);
    return;
  }
  // The display was made for this dialog alone: it goes with it.
  SNamedNode* pDisplayNode = FindItemByValue(pDisplay, kDisplay);
  if (!pDisplayNode) return;
  m_pServices->OnDeletionWatch(*this, *pDisplayNode, kWatchDeleted);
  SNamedNode display = ItemOf(pDisplayNode);
  RemoveItemNode(pDisplayNode, ppNext);
  m_pServices->DeleteItemObject(*this, display);
}

bool CShell::DeleteItemNode(int* pCode, bool bSoft, SNamedNode* pNode, SNamedNode** ppNext, bool bIncludeResults) {
  if (!pNode) return DeleteTemporaries(bIncludeResults);
  SNamedNode* pNext = pNode->m_pNext;
  m_pServices->OnDeletionWatch(*this, *pNode, kWatchDeleted);
  if ((pNode->m_nFlags & kExclusiveFlag) && DepthOf(pNode) >= m_nDepth)
    for (SNamedNode* p = m_items.GetHead(); p; p = p->m_pNext) p->m_nFlags &= ~(kHoldFlag | kExclusiveFlag);
  bool bDeleted = true;
  if (pNode->m_nFlags & (kHoldFlag | kProtectedFlag)) {
    if (pCode) *pCode = SoftOr(kProtectedItem, bSoft);
    bDeleted = false;
  } else if (int nRefusal = m_pServices->CheckItemDeletion(*this, *pNode)) {
    if (pCode) *pCode = SoftOr(nRefusal, bSoft);
    m_pServices->OnDeletionWatch(*this, *pNode, kWatchRefused);
    bDeleted = false;
  } else {
    int nType = TypeOf(pNode);
    if (nType >= kTable && nType <= kNumericTemp) {
      // The node goes first, so that nothing reaches the item by its name
      // while it is taken apart. A released WAVE item is gone already.
      SNamedNode item = ItemOf(pNode);
      RemoveItemNode(pNode, &pNext);
      if (nType == kDisplay) {
        RemoveDisplayItems(item.m_pValue, &pNext);
        m_pServices->DeleteItemObject(*this, item);
      } else if (nType == kMenu) {
        DeleteMenuItem(&item, &pNext);
      } else if (nType != kWave) {
        m_pServices->DeleteItemObject(*this, item);
      }
    }
  }
  if (ppNext) *ppNext = pNext;
  m_pServices->PruneWatches(*this);
  return bDeleted;
}

void CShell::NoteSweepCandidate(const SNamedNode* pNode) {
  if (TypeOf(pNode) == kNumericTemp || (pNode->m_nFlags & (kTemporaryFlag | kResultFlag)))
    m_nSweepDepth = std::max(m_nSweepDepth, DepthOf(pNode));
}

// Flags change after AddItem only to lower a temporary's depth (an EXIT's
// result) or to drop protection, so m_nSweepDepth stays an upper bound.
bool CShell::DeleteTemporaries(bool bIncludeResults) {
  if (m_nSweepDepth < m_nDepth) return false;
  m_nSweepDepth = -1;
  bool bAny = false;
  SNamedNode* p = m_items.GetHead();
  while (p) {
    SNamedNode* pNext = p->m_pNext;
    uint32_t nFlags = p->m_nFlags;
    int nDepth = DepthOf(p);
    // Noted even when it goes now: one needless walk at worst.
    NoteSweepCandidate(p);
    bool bSweep = (TypeOf(p) == kNumericTemp && nDepth >= m_nDepth) ||
                  ((nFlags & kTemporaryFlag) && nDepth > m_nDepth) ||
                  (bIncludeResults && (nFlags & kResultFlag) && nDepth >= m_nDepth);
    if (bSweep && !(nFlags & (kHoldFlag | kProtectedFlag))) {
      int nScratch = 0;
      bAny |= DeleteItemNode(&nScratch, false, p, &pNext, false);
    }
    p = pNext;
  }
  return bAny;
}
