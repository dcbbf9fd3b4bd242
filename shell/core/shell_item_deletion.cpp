#include <algorithm>
#include <utility>

#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_services.h"
#include "shell/items/numeric_temp.h"

namespace {

int DepthOf(const SItemNode* pNode) {
  return static_cast<int>((pNode->m_nFlags & CShell::kDepthMask) >> CShell::kDepthShift);
}

int SoftOr(int nCode, bool bSoft) { return bSoft ? nCode + 1 : nCode; }

}  // namespace

void CShell::RemoveItemNode(SItemNode* pNode) {
  if (m_ppDeletionNext && *m_ppDeletionNext == pNode) *m_ppDeletionNext = pNode->m_pNext;
  m_items.Remove(pNode);
}

void CShell::DropItemNode(SItemNode* pNode) {
  if (!pNode) return;
  if (m_pDebugger) m_pDebugger->OnWatchEvent(*pNode->m_pValue, IMacroDebugger::kWatchDeletion, {});
  RemoveItemNode(pNode);
}

bool CShell::DeleteItemNode(int* pCode, bool bSoft, SItemNode* pNode, SItemNode** ppNext, bool bIncludeResults) {
  if (!pNode) return DeleteTemporaries(bIncludeResults);
  SItemNode* pNext = pNode->m_pNext;
  if (m_pDebugger) m_pDebugger->OnWatchEvent(*pNode->m_pValue, IMacroDebugger::kWatchDeletion, {});
  if ((pNode->m_nFlags & kExclusiveFlag) && DepthOf(pNode) >= m_nDepth)
    for (SItemNode* p = m_items.GetHead(); p; p = p->m_pNext) p->m_nFlags &= ~(kHoldFlag | kExclusiveFlag);
  bool bDeleted = true;
  if (pNode->m_nFlags & (kHoldFlag | kProtectedFlag)) {
    if (pCode) *pCode = SoftOr(rc::kProtectedItem, bSoft);
    bDeleted = false;
  } else if (int nRefusal = pNode->m_pValue->CheckDeletion(*this)) {
    if (pCode) *pCode = SoftOr(nRefusal, bSoft);
    if (m_pDebugger) m_pDebugger->OnWatchEvent(*pNode->m_pValue, IMacroDebugger::kWatchFailure, {});
    bDeleted = false;
  } else {
    // The node goes first, so that nothing reaches the item by its name
    // while it is taken apart; the item may take further nodes along.
    CItem* pItem = pNode->m_pValue;
    const std::wstring name(pNode->GetKey());
    SItemNode** ppOuterNext = std::exchange(m_ppDeletionNext, &pNext);
    RemoveItemNode(pNode);
    std::wstring problem;
    if (const int32_t nUnfinished = pItem->Finish(*this, problem)) {
      if (pCode) *pCode = nUnfinished;
      SetReturnReason(nUnfinished, name + L": " + problem);
    }
    pItem->Destroy(*this);
    m_ppDeletionNext = ppOuterNext;
  }
  if (ppNext) *ppNext = pNext;
  if (m_pDebugger) m_pDebugger->PruneWatches();
  return bDeleted;
}

void CShell::NoteSweepCandidate(const SItemNode* pNode) {
  if (ItemAs<CNumericTemp>(pNode) || (pNode->m_nFlags & (kTemporaryFlag | kResultFlag)))
    m_nSweepDepth = std::max(m_nSweepDepth, DepthOf(pNode));
}

// Flags change after AddItem only to lower a temporary's depth (an EXIT's
// result) or to drop protection, so m_nSweepDepth stays an upper bound.
bool CShell::DeleteTemporaries(bool bIncludeResults) {
  if (m_nSweepDepth < m_nDepth) return false;
  m_nSweepDepth = -1;
  bool bAny = false;
  SItemNode* p = m_items.GetHead();
  while (p) {
    SItemNode* pNext = p->m_pNext;
    uint32_t nFlags = p->m_nFlags;
    int nDepth = DepthOf(p);
    // Noted even when it goes now: one needless walk at worst.
    NoteSweepCandidate(p);
    bool bSweep = (ItemAs<CNumericTemp>(p) && nDepth >= m_nDepth) ||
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
