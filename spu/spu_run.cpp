// Running an SPU instance: the passes over its atoms, the state machine of
// its evaluation thread, the threadless run and the commands.
//
// Producers wait for their readers' states on one condition variable that
// every state change and every message posted to an SPU thread signals, in
// place of polling.

#include <algorithm>
#include <condition_variable>
#include <new>

#include "platform/memory/out_of_memory.h"
#include "spu/shell_spu.h"
#include "spu/spu_code.h"

namespace {

// Guards the reader and producer lists of all instances and orders state
// changes with the waits for them.
std::mutex g_stateLock;
std::condition_variable g_stateChanged;

void NotifyStateChange() {
  { std::lock_guard lock(g_stateLock); }
  g_stateChanged.notify_all();
}

}  // namespace

CShellSPU::~CShellSPU() {
  if (m_thread.joinable()) {
    // A running circuit ends its run first: an EXIT after m_bAbort is not
    // discarded in STARTING.
    m_bAbort = true;
    if (GetState() != kExit) {
      platform::PostThreadMessage(m_nThreadId, kMsgExit, 0, reinterpret_cast<intptr_t>(this));
      NotifyStateChange();
    }
    m_thread.join();
  }
  {
    std::lock_guard lock(g_stateLock);
    for (CShellSPU* pProducer : m_producers) std::erase(pProducer->m_readers, this);
    for (CShellSPU* pReader : m_readers) std::erase(pReader->m_producers, this);
  }
  g_stateChanged.notify_all();
}

bool CShellSPU::AddProducer(CShellSPU* pProducer, CSPIn* pInput) {
  if (!m_bThreaded || pProducer == this || m_drivingInputs.size() >= kMaxDrivingInputs) return false;
  if (!pInput->SetOwner(this)) return false;
  {
    std::lock_guard lock(g_stateLock);
    if (std::find(m_producers.begin(), m_producers.end(), pProducer) == m_producers.end()) {
      if (pProducer->m_readers.size() >= kMaxReaders) return false;
      m_producers.push_back(pProducer);
      pProducer->m_readers.push_back(this);
    }
  }
  m_drivingInputs.push_back(pInput);
  return true;
}

void CShellSPU::SetState(int32_t nState) {
  {
    std::lock_guard lock(g_stateLock);
    m_nState = nState;
  }
  g_stateChanged.notify_all();
}

bool CShellSPU::RunPass(Pass pass) {
  bool bAll = true;
  for (AtomBase* pAtom : m_atoms) {
    bool bDone = false;
    try {
      bDone = RunAtomPass(*pAtom, pass);
    } catch (...) {
      if (!platform::IsOutOfMemory()) throw;
      // The atom fails as its own refusal would: the run ends with the
      // reason, the program goes on.
      bDone = pAtom->Fail(L"ran out of memory");
    }
    // An atom that fails processing stops the pass: the atoms after it
    // would work on values of the previous cycle.
    if (!bDone && pass == Pass::kProcess) return false;
    bAll &= bDone;
  }
  return bAll;
}

bool CShellSPU::RunAtomPass(AtomBase& atom, Pass pass) {
  switch (pass) {
    case Pass::kStart:
      return atom.Start();
    case Pass::kProcess:
      return atom.Process();
    case Pass::kResume:
      return atom.ResumeAfterStep();
    case Pass::kStop:
      return atom.Stop();
  }
  return false;
}

void CShellSPU::SetOutputsSynchronous(bool bOn) {
  for (CSPOut* pOutput : m_root.m_outputs) pOutput->SetSynchronous(bOn);
}

bool CShellSPU::AreInputsReady() const {
  return std::all_of(m_drivingInputs.begin(), m_drivingInputs.end(),
                     [](const CSPIn* pInput) { return pInput->HasOwner() && pInput->HasSyncLink(); });
}

bool CShellSPU::HasReaders() const {
  std::lock_guard lock(g_stateLock);
  return !m_readers.empty();
}

bool CShellSPU::ReadersReached(int32_t nState) const {
  for (const CShellSPU* pReader : m_readers) {
    const int32_t nReaderState = pReader->m_nState.load();
    if (nReaderState == nState || nReaderState == kExit) continue;
    if (nState == kStarting && pReader->m_bLeftRun) continue;
    return false;
  }
  return true;
}

bool CShellSPU::AnyReaderLeft() const {
  std::lock_guard lock(g_stateLock);
  return std::any_of(m_readers.begin(), m_readers.end(), [](const CShellSPU* pReader) {
    return pReader->m_bLeftRun.load() || pReader->m_nState.load() == kExit;
  });
}

void CShellSPU::WaitForReaders(int32_t nState, bool bMessages) const {
  std::unique_lock lock(g_stateLock);
  g_stateChanged.wait(lock, [&] {
    platform::ThreadMessage msg;
    return ReadersReached(nState) || (bMessages && platform::PeekMessage(msg, false));
  });
}

void CShellSPU::PostToReaders(uint32_t nMessage) {
  {
    std::lock_guard lock(g_stateLock);
    for (CShellSPU* pReader : m_readers)
      if (pReader->m_nThreadId && pReader->m_nState.load() != kExit)
        platform::PostThreadMessage(pReader->m_nThreadId, nMessage, 0, reinterpret_cast<intptr_t>(this));
  }
  g_stateChanged.notify_all();
}

bool CShellSPU::PostToThread(const void* pSender, uint32_t nMessage, uintptr_t wParam) {
  if (!m_nThreadId || GetState() == kExit) return false;
  const bool bPosted =
      platform::PostThreadMessage(m_nThreadId, nMessage, wParam, reinterpret_cast<intptr_t>(pSender));
  NotifyStateChange();
  return bPosted;
}

void CShellSPU::OnPortChanged(CSPIn& input, PortChange change) {
  // Only links matter: a reader takes its values when its producer runs it.
  if (change == PortChange::kLinked || change == PortChange::kUnlinked)
    PostToThread(&input, kMsgSync, change == PortChange::kLinked ? 1 : 0);
}

bool CShellSPU::PostCommand(const void* pSender, uint32_t nMessage, uintptr_t wParam) {
  if (GetState() == kExit || !IsMaster()) return false;
  if (HasThread()) return PostToThread(pSender, nMessage, wParam);
  switch (nMessage) {
    case kMsgExit:
      SetState(kExit);
      return true;
    case kMsgStop:
      return true;
    case kMsgRun:
      return RunSynchronous(static_cast<int32_t>(wParam));
    default:
      return false;
  }
}

bool CShellSPU::RunSynchronous(int32_t nLimit) {
  if (m_bDone || HasReaders()) return false;
  SetOutputsSynchronous(true);
  RunPass(Pass::kStart);
  SetState(kRun);
  m_nRunCount = 0;
  m_nMaxRun = nLimit;
  bool bProcessed = true;
  do {
    if (nLimit > 0 && m_nRunCount >= nLimit) break;
    bProcessed = RunPass(Pass::kProcess);
    RunPass(Pass::kResume);
    // A failed pass is no run: NRUN counts the completed ones.
    if (bProcessed) ++m_nRunCount;
    // A shell told to end stops the run as STOP stops a threaded one.
  } while (!m_bDone && bProcessed && !m_pHost->IsShellStopping());
  RunPass(Pass::kStop);
  SetOutputsSynchronous(false);
  SetState(kStop);
  return bProcessed;
}

void CShellSPU::ThreadProc() {
  platform::BindMessageQueue(m_nThreadId);
  while (ServeStep()) {
  }
  platform::ReleaseMessageQueue();
}

bool CShellSPU::ServeStep() {
  const wchar_t* pszWhy = nullptr;
  try {
    return ThreadStep();
  } catch (const std::bad_alloc&) {
    pszWhy = L"the circuit's thread ran out of memory";
  } catch (...) {
    pszWhy = L"the circuit's thread failed";
  }
  try {
    SetError(pszWhy);
  } catch (...) {
    m_bDone = true;  // the run ends all the same, without its reason
  }
  const int32_t nState = GetState();
  if (nState == kStarting || nState == kRun || nState == kWaiting) {
    try {
      if (IsMaster())
        EnterStopping();
      else
        LeaveRun();
    } catch (...) {
      SetState(kStopping);
    }
  }
  return true;
}

void CShellSPU::EnterStarting() {
  m_bDone = false;
  m_bLeftRun = false;
  m_nRunCount = 0;
  {
    // The readers wait in STOP; a run they left before is forgotten.
    std::lock_guard lock(g_stateLock);
    for (CShellSPU* pReader : m_readers) pReader->m_bLeftRun = false;
  }
  SetOutputsSynchronous(true);
  RunPass(Pass::kStart);
  SetState(kStarting);
}

void CShellSPU::EnterStopping() {
  RunPass(Pass::kStop);
  {
    // A reader that left the run takes no more values: release the last one
    // for it, so that the outputs can leave synchronous mode.
    std::lock_guard lock(g_stateLock);
    for (const CShellSPU* pReader : m_readers) {
      if (!pReader->m_bLeftRun && pReader->m_nState.load() != kExit) continue;
      for (CSPIn* pInput : pReader->m_drivingInputs)
        if (std::find(m_root.m_outputs.begin(), m_root.m_outputs.end(), pInput->GetSource()) != m_root.m_outputs.end())
          pInput->Release();
    }
  }
  SetOutputsSynchronous(false);
  SetState(kStopping);
}

void CShellSPU::LeaveRun() {
  // The producers must not wait for values this instance will not take.
  m_bLeftRun = true;
  for (CSPIn* pInput : m_drivingInputs) pInput->Release();
  EnterStopping();
}

bool CShellSPU::ThreadStep() {
  platform::ThreadMessage msg;
  const bool bMaster = IsMaster();
  switch (GetState()) {
    case kStop:
      platform::GetMessage(msg);
      if (msg.message == kMsgExit) {
        SetState(kTerminating);
        PostToReaders(kMsgExit);
      } else if (bMaster ? msg.message == kMsgRun : msg.message == kMsgSync && msg.wParam == 1 && AreInputsReady()) {
        if (bMaster) m_nMaxRun = static_cast<int32_t>(msg.wParam);
        EnterStarting();
      }
      return true;

    case kStarting:
      if (bMaster) {
        if (platform::PeekMessage(msg, true)) {
          if (msg.message == kMsgStop || (msg.message == kMsgExit && m_bAbort))
            EnterStopping();
          else
            TraceDiscarded(msg.message);
        } else if (AnyReaderLeft()) {
          EnterStopping();
        } else if (std::unique_lock lock(g_stateLock); ReadersReached(kStarting)) {
          lock.unlock();
          SetState(kRun);
          PostToReaders(kMsgRun);
        } else {
          lock.unlock();
          WaitForReaders(kStarting, true);
        }
        return true;
      }
      platform::GetMessage(msg);
      if ((msg.message == kMsgSync && msg.wParam == 0) || (msg.message == kMsgExit && m_bAbort)) {
        LeaveRun();
      } else if (msg.message == kMsgRun) {
        SetState(kRun);
        PostToReaders(kMsgRun);
      }
      return true;

    case kRun: {
      const bool bProcessed = RunPass(Pass::kProcess);
      RunPass(Pass::kResume);
      if (bProcessed)
        SetState(kWaiting);
      else if (bMaster)
        EnterStopping();
      else
        LeaveRun();
      return true;
    }

    case kWaiting:
      WaitForReaders(kStarting, false);
      ++m_nRunCount;
      SetState(kStarting);
      if (bMaster) {
        const int32_t nLimit = m_nMaxRun;
        if (m_bDone || (nLimit >= 1 && m_nRunCount >= nLimit)) EnterStopping();
      } else if (AnyReaderLeft()) {
        LeaveRun();
      } else if (m_bDone) {
        m_pHost->PostToShell(this, kMsgStop, static_cast<uintptr_t>(m_nRunCount.load()));
      }
      return true;

    case kTerminating:
      WaitForReaders(kExit, false);
      SetState(kExit);
      m_pHost->PostToShell(this, kMsgExit, bMaster ? static_cast<uintptr_t>(m_nRunCount.load()) : uintptr_t(-1));
      return false;

    case kStopping:
      WaitForReaders(kStop, false);
      SetState(kStop);
      if (bMaster) m_pHost->PostToShell(this, kMsgStop, static_cast<uintptr_t>(m_nRunCount.load()));
      if (m_bAbort) {
        SetState(kTerminating);
        PostToReaders(kMsgExit);
      }
      return true;

    default:
      return false;
  }
}

void CShellSPU::TraceDiscarded(uint32_t nMessage) {
  const wchar_t* pszCommand = nMessage == kMsgExit ? L"EXIT" : nMessage == kMsgRun ? L"RUN" : nullptr;
  // Only the commands a macro sends reach a master; say why one did nothing.
  if (!pszCommand) return;
  Trace(L"SPU " + m_strName + L": SET " + m_strName + L" " + pszCommand + L" discarded while the circuit runs: SET " +
        m_strName + L" STOP comes first");
}

std::wstring CShellSPU::GetStateName() const {
  static const wchar_t* const kWords[] = {L"EXIT", L"STOP", L"RUN"};
  int32_t nState = GetState();
  if (nState == kTerminating || nState == kStopping) {
    std::unique_lock lock(g_stateLock);
    g_stateChanged.wait_for(lock, std::chrono::milliseconds(300), [&] {
      nState = GetState();
      return nState != kTerminating && nState != kStopping;
    });
  }
  if (nState == kStarting || nState == kWaiting) return L"RUN";
  return nState >= kExit && nState <= kRun ? kWords[nState] : L"unknown";
}
