/*
 * Builds an SPU item in stages and answers queries about it. Create checks the source, builds the
 * element tree, prepares the atoms in two passes and starts the evaluation thread last, so that
 * the thread finds a finished circuit. Failure reasons traced in Create go through TraceFailure,
 * which keeps the first one for the caller. Queries for code, counts, names and output ports all
 * depend on GetCode, so they turn empty together once the state is EXIT. The run's error text is
 * read and written under m_errorLock.
 */
#include "spu/shell_spu.h"

#include "platform/process/end_signal.h"
#include "platform/sync/thread_start.h"
#include "shell/core/return_codes.h"
#include "spu/spu_code.h"

CShellSPU::CShellSPU(std::unique_ptr<CSpuHost> pHost) : m_pHost(std::move(pHost)) {}

std::unique_ptr<CShellSPU> CShellSPU::Create(std::span<const std::wstring> words, std::unique_ptr<CSpuHost> pHost,
                                             bool bNoThread, int32_t* pCode, std::wstring* pWhy) {
  *pCode = 0;
  std::unique_ptr<CShellSPU> pSpu(new CShellSPU(std::move(pHost)));
  pSpu->Trace(L"NEW-SPU: initialization started");
  pSpu->m_bThreaded = !bNoThread;
  // Copies the reason out while the instance still exists: the nullptr returned to the caller
  // means pSpu is destroyed on the way out. The reason is empty if nothing went through
  // TraceFailure.
  auto fail = [&](int32_t nCode) {
    *pCode = nCode;
    if (pWhy) *pWhy = pSpu->m_strInitFailure;
    pSpu->Trace(L"NEW-SPU: initialization failed");
    return nullptr;
  };
  if (words.size() < 2) {
    pSpu->TraceFailure(L"no sourcecode specified");
    return fail(rc::kNoSourceCode);
  }
  if (!pSpu->m_pHost->FindSpu(words[0])) {
    pSpu->TraceFailure(L"sourcecode " + words[0] + L" not loaded");
    return fail(rc::kSourceNotLoaded);
  }
  pSpu->m_strName = words[1];
  // The input values are the root's ordered values, resolved in no scope.
  pSpu->m_root.m_values.assign(words.begin() + 2, words.end());
  int32_t nTreeCode = 0;
  if (!pSpu->BuildElementTree(pSpu->m_root, words[0], words[1], &nTreeCode)) return fail(rc::kSpuInitStep1Failed);
  // Has to precede preparation and running: a published output counts as read even with nothing
  // connected, so atoms do not skip its value.
  for (CSPOut* pOutput : pSpu->m_root.m_outputs) pOutput->SetPublished();
  // A circuit without elements fails here too. Pass 2 starts only after pass 1 has succeeded for
  // the whole tree.
  if (pSpu->m_root.m_children.empty() || !pSpu->PreparePass(pSpu->m_root, 1) || !pSpu->PreparePass(pSpu->m_root, 2))
    return fail(rc::kSpuInitStep2Failed);
  pSpu->CollectAtoms(pSpu->m_root);
  // The state was EXIT up to here, so GetCode gave nullptr during building and preparation.
  pSpu->m_nState = kStop;
  if (bNoThread) {
    pSpu->Trace(L"NEW-SPU: initialization finished - no thread started");
    return pSpu;
  }
  // Stored before the thread starts, so ThreadProc never runs with the id unset.
  pSpu->m_nThreadId = platform::CreateMessageQueue();
  if (std::wstring why; !platform::StartThread(pSpu->m_thread, [spu = pSpu.get()] { spu->ThreadProc(); }, why)) {
    pSpu->TraceFailure(why);
    // The code is 0 although creation failed, so a caller has to test the returned pointer, not
    // the code.
    return fail(0);
  }
  pSpu->Trace(L"NEW-SPU: initialization finished - SPU thread activated");
  return pSpu;
}

// The first text wins; later failures of the same run do not replace it. The result is false in
// every case, so a failing atom can return it directly.
bool CShellSPU::SetError(const wchar_t* pszText) {
  m_bDone = true;
  std::lock_guard lock(m_errorLock);
  if (m_strError.empty()) m_strError = pszText ? pszText : L"atom evaluation failed - no reasen given";
  return false;
}

int32_t CShellSPU::GetRunCount(bool bLimit) const {
  if (GetState() == kExit) return 0;
  return bLimit ? m_nMaxRun.load() : m_nRunCount.load();
}

CItem* CShellSPU::GetShellItem(const std::wstring& name, int nType) const { return m_pHost->FindItem(name, nType); }

CShellEnv* CShellSPU::GetEnvironment() const { return m_pHost->GetEnvironment(); }

bool CShellSPU::IsStopping() const { return platform::GetEndSignal() != 0 || m_pHost->IsShellStopping(); }

bool CShellSPU::HasFailed() const {
  std::lock_guard lock(m_errorLock);
  return !m_strError.empty();
}

bool CShellSPU::GetErrorText(std::wstring* pText) const {
  std::lock_guard lock(m_errorLock);
  *pText = m_strError;
  return !m_strError.empty();
}

const CSPUCode* CShellSPU::GetCode() const { return GetState() == kExit ? nullptr : m_root.m_pCode; }

std::wstring CShellSPU::GetCodeName() const {
  const CSPUCode* pCode = GetCode();
  return pCode ? m_pHost->GetSpuName(pCode) : std::wstring();
}

int32_t CShellSPU::GetInputCount() const { return GetCode() ? GetCode()->GetInputCount() : 0; }

int32_t CShellSPU::GetOutputCount() const { return GetCode() ? GetCode()->GetOutputCount() : 0; }

const std::wstring* CShellSPU::GetInputName(int32_t nIndex) const {
  return GetCode() ? GetCode()->GetInputName(nIndex) : nullptr;
}

const std::wstring* CShellSPU::GetOutputName(int32_t nIndex) const {
  return GetCode() ? GetCode()->GetOutputName(nIndex) : nullptr;
}

int32_t CShellSPU::FindOutput(std::wstring_view name) const { return GetCode() ? GetCode()->FindOutput(name) : 0; }

// Indexes count from 1: index 1 is m_outputs[0], and the 0 that FindOutput gives in EXIT yields
// nullptr. In EXIT the count is 0, so every index is refused.
CSPOut* CShellSPU::GetOutputPort(int32_t nIndex) const {
  return nIndex >= 1 && nIndex <= GetOutputCount() ? m_root.m_outputs[static_cast<size_t>(nIndex) - 1] : nullptr;
}

// Not a plain query: with bSettle it ends a threadless instance for good, while one with a thread
// keeps its state.
int32_t CShellSPU::QueryState(bool bSettle) {
  if (bSettle && !HasThread()) SetState(kExit);
  return GetState();
}

void CShellSPU::Trace(const std::wstring& text) { m_pHost->Trace(text); }

void CShellSPU::TraceFailure(const std::wstring& text) {
  if (m_strInitFailure.empty()) m_strInitFailure = text;
  Trace(text);
}
