#include "shell/core/shell.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <utility>

#include "platform/memory/allocation_probe.h"
#include "platform/sync/thread_start.h"
#include "platform/text/utf8.h"
#include "shell/core/master_window_requests.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_services.h"
#include "shell/language/source_log.h"

namespace {

CShellServices g_defaultServices;

}  // namespace

CShell::CShell(CShellEnv* pEnv, CShellServices* pServices)
    : m_pEnv(pEnv), m_pServices(pServices ? pServices : &g_defaultServices) {
  platform::CriticalSectionLock lock(m_postLock);
  m_startTime = std::chrono::steady_clock::now();
  m_nThreadId = platform::CreateMessageQueue();
  if (!platform::StartThread(m_thread, [this] { ThreadProc(); }, m_strThreadFailure)) m_nThreadId = 0;
}

CShell::~CShell() {
  Stop();
  if (m_thread.joinable()) {
    m_endEvent.Wait();
    m_thread.join();
  }
  // The item count is read only now: until the join the thread may still be
  // deleting items.
  if (m_items.GetCount() > 0 && m_pEnv) {
    platform::CriticalSectionLock lock(m_pEnv->GetLock());
    CShellLog& log = m_pEnv->GetLog();
    wchar_t line[96];
    swprintf(line, 96, L"Shell %ls Destruct - Warning: %d shell items are still active!",
             m_strName.empty() ? L"X00000000" : m_strName.c_str() + 1, m_items.GetCount());
    log.m_strText = line;
    (void)log.Post();  // without the master window there is no log to tell
  }
  platform::CriticalSectionLock lock(m_postLock);
  m_nThreadId = 0;
  m_sweep.Clear();
  m_items.RemoveAll();
}

void CShell::Resume() { m_resumeEvent.Set(); }

void CShell::LogLine(std::wstring_view line) {
  if (!m_pEnv) return;
  platform::CriticalSectionLock lock(m_pEnv->GetLock());
  PostLogLine(m_pEnv->GetLog(), line);
}

bool CShell::WriteLogLine(std::wstring_view line) {
  return m_pEnv && m_pEnv->GetLog().Write(std::wstring(line));
}

void CShell::NoteUnfinishedItem(std::wstring_view name, const std::wstring& problem) {
  if (m_pEnv) m_pEnv->NoteUnwritten({L"item " + std::wstring(name), problem});
}

void CShell::Stop() {
  {
    // A thread that never ran ends at once; one that waits for messages is
    // woken, so that destroying a shell never hangs.
    platform::CriticalSectionLock lock(m_postLock);
    m_bStopped = true;
    // The thread may change its state meanwhile (a MSG LOOP starting): retry
    // until the exchange holds, or the shell would never be told.
    int32_t nState = m_nRunState;
    while (nState < kExiting && !m_nRunState.compare_exchange_weak(nState, kExiting)) {
    }
    if (nState < kExiting && m_nThreadId) platform::PostThreadMessage(m_nThreadId, platform::WM_QUIT, 0, 0);
  }
  m_resumeEvent.Set();
}

void CShell::TakeEnvironmentStop() {
  if (m_pEnv && m_pEnv->AreShellsStopped()) Stop();
}

void CShell::SetRunState(int32_t nState) {
  int32_t nOld = m_nRunState;
  // An exiting or ended shell never runs again.
  while (nOld < kExiting && !m_nRunState.compare_exchange_weak(nOld, nState)) {
  }
}

void CShell::Finish() {
  if (m_nRunState < kExiting) m_bFinishing = true;
  SetRunState(kExiting);
}

void CShell::ExitNow() {
  m_bFinishing = false;
  SetRunState(kExiting);
}

int CShell::PostMessage(const void* pSender, uint32_t nMessage, uintptr_t wParam) {
  platform::CriticalSectionLock lock(m_postLock);
  if (m_nRunState >= kExiting || m_nThreadId == 0) return 0;
  return platform::PostThreadMessage(m_nThreadId, nMessage, wParam, reinterpret_cast<intptr_t>(pSender)) ? 1 : 0;
}

int CShell::PostMessage(const void* pSender, uint32_t nMessage, shell_msg::Payload payload) {
  auto pPayload = std::make_unique<platform::TypedPayload<shell_msg::Payload>>(std::move(payload));
  platform::CriticalSectionLock lock(m_postLock);
  if (m_nRunState >= kExiting || m_nThreadId == 0) return 0;
  if (nMessage == shell_msg::kRun && m_bCommandsClosed) return 0;
  return platform::PostThreadMessage(m_nThreadId, nMessage, 0, reinterpret_cast<intptr_t>(pSender), std::move(pPayload))
             ? 1
             : 0;
}

int CShell::PostCommand(const std::wstring& text, CShell* pSender) {
  if (m_nRunState >= kExiting) return rc::kShellCancelled;
  if (text.empty()) return rc::kShellBusy;
  const CShell* pFrom = pSender ? pSender : this;
  if (PostMessage(pFrom, shell_msg::kRun, shell_msg::SCommandLine{pFrom->GetName(), text})) return 0;
  // The shell may have begun to exit or finish meanwhile.
  return m_nRunState >= kExiting || m_bCommandsClosed ? rc::kShellCancelled : rc::kShellBusy;
}

int CShell::PostTrace(const CShell& sender, bool bBreak) {
  return PostMessage(&sender, shell_msg::kTrace, shell_msg::STraceRequest{sender.GetName(), bBreak});
}

bool CShell::PostDroppedFiles(const std::vector<std::wstring>& paths, const CItem* pSenderItem) {
  shell_msg::SDroppedFiles files;
  for (const std::wstring& path : paths)
    if (!path.empty()) files.m_paths.push_back(path);
  if (files.m_paths.empty()) return false;
  return PostMessage(pSenderItem, shell_msg::kDropFile, std::move(files)) != 0;
}

void CShell::SetTopFrame(void* pFrame) {
  m_pTopFrame = pFrame;
  m_pLocals = m_pServices->GetLocalVariables(*this);
}

bool CShell::RunFrames() {
  for (;;) {
    TakeEnvironmentStop();
    int32_t nState = m_nRunState;
    if (nState == kWaiting || nState == kPolling) {
      TakeQueuedMessage();
    } else if (nState == kRunning && m_pServices->HasFrame(*this)) {
      if (!m_pServices->RunNextStatement(*this)) PopFrame();
    } else {
      break;
    }
    // A running macro sees new messages between every two statements.
    if (m_pServices->HasFrame(*this)) ReceiveMessage(false);
  }
  return m_nRunState == kRunning;
}

void CShell::TakeQueuedMessage() {
  int32_t nState = m_nRunState;
  if (nState == kWaiting)
    while (m_messages.empty() && m_nRunState < kExiting) ReceiveMessage(true);
  if (m_nRunState >= kExiting) return;
  if (!m_messages.empty()) {
    RenumberAdvise(m_messages.front());
    SetVariable(L"#MSG", m_messages.front().m_strText);
    m_messages.pop_front();
  } else {
    SetVariable(L"#MSG", L"");
  }
  SetRunState(kRunning);
}

bool CShell::RunQueuedCommand() {
  auto it = std::find_if(m_messages.begin(), m_messages.end(),
                         [](const SQueuedMessage& queued) { return queued.m_nCommand != std::wstring::npos; });
  if (it == m_messages.end()) return false;
  std::wstring command = it->m_strText.substr(it->m_nCommand);
  m_messages.erase(it);
  RunCommand(command);
  return true;
}

void CShell::RunCommand(const std::wstring& text) {
  TakeEnvironmentStop();
  if (m_nRunState < kExiting) m_pServices->RunCommandLine(*this, text);
}

bool CShell::PopFrame() {
  if (!m_pServices->HasFrame(*this)) {
    m_nDepth = 0;
    return false;
  }
  if (m_pDebugger) m_pDebugger->FrameEnded(m_pTopFrame);
  bool bMore = m_pServices->PopFrame(*this);
  if (m_nDepth > 0) --m_nDepth;
  return bMore;
}

void CShell::PopAllFrames() {
  while (PopFrame()) {
  }
  m_nDepth = 0;
}

uint32_t CShell::GetElapsedMs() const {
  auto elapsed = std::chrono::steady_clock::now() - m_startTime;
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void CShell::Trace(const std::wstring& text) {
  if (m_pDebugger) m_pDebugger->Trace(text);
}

void CShell::DeleteAllItems() {
  // Deleted in reverse order of creation, so items made from others go first.
  // What an item could not finish is said at the program's end.
  while (SItemNode* pNode = m_items.GetTail()) {
    std::wstring problem;
    if (pNode->m_pValue->Finish(*this, problem) != 0) NoteUnfinishedItem(pNode->GetKey(), problem);
    DeleteItem(pNode);
  }
}

bool CShell::EnterDebugMode(bool bBreak, const std::wstring* pText) {
  if (!m_bDebugAllowed) return false;
  // Making it runs the DEBUG macro, whose errors may ask for debug mode
  // again: that request finds no debugger yet and is refused.
  if (!m_pDebugger && !m_bMakingDebugger)
    if (MacroDebuggerFactory make = GetMacroDebuggerFactory()) {
      m_bMakingDebugger = true;
      std::unique_ptr<IMacroDebugger> pDebugger = make(*this);
      m_bMakingDebugger = false;
      m_pDebugger = std::move(pDebugger);
    }
  if (!m_pDebugger) return false;
  if (bBreak) {
    m_pDebugger->BreakNow();
    if (pText) m_pDebugger->Trace(*pText);
  }
  return true;
}

void CShell::RunUntilExiting() {
  while (m_nRunState < kExiting) {
    // Statements answer a failed allocation themselves; what lies between
    // them is dropped, never the thread, and counts as a lost log line.
    try {
      TellDropped();
      RunUntilWaiting();
    } catch (...) {
      DropEscape();
    }
  }
}

void CShell::RunUntilWaiting() {
  if (!RunFrames()) return;
  // Commands posted while a macro ran come before anything posted later.
  if (RunQueuedCommand()) return;
  if (m_bEndAfterFirstCommand && m_bFirstCommandTaken && !m_bCommandsClosed) {
    // Its macros ended without EXIT: the shell waits for more commands
    // (menus, DDE) unless nothing will ever come for it to wait for.
    m_bEndAfterFirstCommand = false;
    if (!m_bFirstMacroStarted || m_bMemoryRefused) {
      SayWhyTheFirstCommandFailed();
      // Memory that refuses even the result is a lost line, which also
      // makes the status 1.
      ExitNow();
      SetVariable(L"RESULT", L"1");
      return;
    }
  }
  platform::ThreadMessage msg;
  // Closed to commands, the shell waits for none: what is left is pending.
  uint32_t nId = WaitMessage(msg, !m_bCommandsClosed);
  if (nId == 0) {
    SetRunState(kExiting);
  } else if (nId == shell_msg::kExit) {
    ExitNow();
  } else if (nId == shell_msg::kRun) {
    const bool bFirst = !m_bFirstCommandTaken;
    m_bFirstCommandTaken = true;
    // A command memory refuses before it starts is a message dropped.
    try {
      platform::ProbeAllocation(platform::EAllocationSite::kShellMessage);
    } catch (...) {
      DropMessage();
      return;
    }
    if (const auto* pCommand = shell_msg::PayloadOf<shell_msg::SCommandLine>(msg)) RunCommand(pCommand->m_strText);
    // A macro it started has its frame now; its statements run later.
    if (bFirst) m_bFirstMacroStarted = m_pServices->HasFrame(*this);
  }
}

void CShell::SayWhyTheFirstCommandFailed() {
  // Standard error: the log may be what memory refused, and a batch run's
  // log on standard output stays the macros' own.
  const char* why = !m_bFirstMacroStarted ? "its first command started no macro"
                                          : "memory refused a statement of its first command, whose macros ended "
                                            "without EXIT";
  std::string detail;
  try {
    if (!m_bFirstMacroStarted) detail = platform::ToUtf8(GetVariable(L"EMSG"));
  } catch (...) {
    DropEscape();
  }
  std::fprintf(stderr, "zeq: the master shell ends with 1: %s%s%s\n", why, detail.empty() ? "" : ": ",
               detail.c_str());
}

void CShell::RunCommandsLeft() {
  {
    // Every command accepted before is in the thread's queue once the lock
    // is had; later ones are refused.
    platform::CriticalSectionLock lock(m_postLock);
    m_bCommandsClosed = true;
  }
  PopAllFrames();
  // Unless the shell was told to end meanwhile, it runs once more: a Stop
  // found the shell exiting already and changed nothing but the flag.
  TakeEnvironmentStop();
  {
    platform::CriticalSectionLock lock(m_postLock);
    if (m_bStopped) return;
    m_nRunState = kRunning;
  }
  // What the macros left stays the shell's result (the program's exit status).
  const std::wstring result = GetVariable(L"RESULT");
  RunUntilExiting();
  SetVariable(L"RESULT", result);
}

void CShell::ThreadProc() {
  platform::BindMessageQueue(m_nThreadId);
  m_resumeEvent.Wait();
  RunUntilExiting();
  try {
    if (m_bFinishing) RunCommandsLeft();
  } catch (...) {
    DropEscape();  // its copy of RESULT found no memory; the shell still ends
  }
  PopAllFrames();
  // The debugger switches off (its window and settings) while the items
  // it shows still exist.
  m_pDebugger.reset();
  // No port, thread or window can reach items of an ended shell.
  DeleteAllItems();
  // Posts are refused from now on; messages still queued go with the queue.
  platform::ReleaseMessageQueue();
  m_messages.clear();
  // Nothing below may wait for the environment: the user-interface thread
  // deletes the shell under its lock as soon as it has ended.
  m_nRunState = kEnded;
  if (m_pEnv) master_window::Post(m_pEnv->GetMasterWindow(), master_window::SClose{});
  m_endEvent.Set();
}
