#include <optional>
#include <utility>

#include "platform/process/end_signal.h"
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
  UnfileForSweep(pNode);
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
      // A signal ends the program: no macro reads the code, so the end names
      // what the item could not finish, as for the items still there then.
      if (platform::GetEndSignal()) NoteUnfinishedItem(name, problem);
    }
    pItem->Destroy(*this);
    m_ppDeletionNext = ppOuterNext;
  }
  if (ppNext) *ppNext = pNext;
  if (m_pDebugger) m_pDebugger->PruneWatches();
  return bDeleted;
}

namespace {

// The depth and shelf the sweep finds a node under, or none.
std::optional<std::pair<int32_t, CSweepIndex::Shelf>> SweepPlace(const SItemNode* pNode) {
  if (ItemAs<CNumericTemp>(pNode) || (pNode->m_nFlags & CShell::kResultFlag))
    return std::pair{DepthOf(pNode), CSweepIndex::kAtDepth};
  if (pNode->m_nFlags & CShell::kTemporaryFlag) return std::pair{DepthOf(pNode), CSweepIndex::kWhenLeft};
  return std::nullopt;
}

}  // namespace

void CShell::FileForSweep(SItemNode* pNode, uint64_t nOrder) {
  if (const auto place = SweepPlace(pNode)) m_sweep.File(pNode, place->first, place->second, nOrder);
}

uint64_t CShell::UnfileForSweep(const SItemNode* pNode) {
  const auto place = SweepPlace(pNode);
  return place ? m_sweep.Forget(pNode, place->first, place->second) : 0;
}

void CShell::SetItemFlags(SItemNode* pNode, uint32_t nFlags) {
  const uint64_t nOrder = UnfileForSweep(pNode);
  pNode->m_nFlags = nFlags;
  FileForSweep(pNode, nOrder);
}

// Looks only at the nodes filed for a sweep at this depth, in the order they
// came; nodes that go meanwhile (with an item that takes others along) are
// no longer filed and so never met.
bool CShell::DeleteTemporaries(bool bIncludeResults) {
  bool bAny = false;
  uint64_t nOrder = 0;
  while (SItemNode* p = m_sweep.NextCandidate(m_nDepth, nOrder)) {
    uint32_t nFlags = p->m_nFlags;
    int nDepth = DepthOf(p);
    bool bSweep = (ItemAs<CNumericTemp>(p) && nDepth >= m_nDepth) ||
                  ((nFlags & kTemporaryFlag) && nDepth > m_nDepth) ||
                  (bIncludeResults && (nFlags & kResultFlag) && nDepth >= m_nDepth);
    if (bSweep && !(nFlags & (kHoldFlag | kProtectedFlag))) {
      int nScratch = 0;
      bAny |= DeleteItemNode(&nScratch, false, p, nullptr, false);
    }
  }
  return bAny;
}
