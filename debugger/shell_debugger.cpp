/*
 * Runs the stops, steps and trace output of one shell's macros as a state machine held in
 * m_nState. Hooks such as OnWatchEvent do not stop the macro themselves: they set kBreakPending,
 * and the next OnStatement enters BreakLoop, which takes the shell's messages until a command sets
 * another state through SetStep. Activate has to join the debugger to its window before a stop can
 * happen. Output rows gather in a ring and reach the window at a flush. Frames and watched items
 * are held as plain pointers, so FrameEnded and PruneWatches have to follow their ends.
 */
#include "debugger/shell_debugger.h"

#include <algorithm>
#include <cwchar>
#include <memory>

#include "debugger/debugger_links.h"
#include "debugger/trace_window.h"
#include "library/interpreter/frame.h"
#include "library/interpreter/interpreter.h"
#include "shell/core/key_compare.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_services.h"
#include "shell/items/shell_instance.h"
#include "shell/language/macro_code.h"

namespace {

// A negative count from swprintf, which it also gives when the text and its terminator need more
// than 512 characters, yields an empty string instead of a cut one.
std::wstring Format(const wchar_t* pszFormat, auto... args) {
  wchar_t buffer[512];
  int n = std::swprintf(buffer, 512, pszFormat, args...);
  return n < 0 ? std::wstring() : std::wstring(buffer, static_cast<size_t>(n));
}

}  // namespace

// The ring gets its full size here because Output assigns to existing slots and does not append.
CShellDebugger::CShellDebugger(CShell& shell, std::unique_ptr<ITraceWindow> pWindow)
    : m_shell(shell), m_pWindow(std::move(pWindow)), m_outputRing(kMaxOutputRows) {}

CShellDebugger::~CShellDebugger() { Activate(false); }

// The lock is held until the returned string has been built. Without an environment or a frame the
// name is empty.
std::wstring CShellDebugger::MacroNameOf(const CFrame* pFrame) const {
  CShellEnv* pEnv = m_shell.GetEnvironment();
  if (!pEnv || !pFrame) return {};
  platform::CriticalSectionLock lock(pEnv->GetLock());
  return pEnv->GetMacroName(pFrame->GetSection());
}

// A step over compares frames, so statements of a called macro do not end it, though a breakpoint
// inside that macro still does. A break left pending by another hook skips the checks and goes
// straight to the loop.
void CShellDebugger::OnStatement() {
  if (m_nState == kRunning) {
    CFrame* pTop = GetTopFrame(m_shell);
    if (m_nStepMode == kStepOver && pTop == m_pStepFrame) {
      m_nState = kBreakPending;
    } else if (auto isBreakpoint = GetDebuggerLinks().m_isBreakpointLine; pTop && isBreakpoint) {
      const CMacroCode* pSection = pTop->GetSection();
      const SourceFile* pFile = pSection ? pSection->GetSourceFile() : nullptr;
      if (pFile && isBreakpoint(*pFile, pTop->GetLine())) {
        // GetLine counts from 0 and the message from 1.
        Output(Format(L"BREAK: Breakpoint %ls (%d)", pFile->m_strName.c_str(), pTop->GetLine() + 1));
        m_nState = kBreakPending;
      }
    }
  }
  if (m_nState == kBreakPending) BreakLoop();
}

// Keeps the current frame up to date, then looks for the macro named by SetBreakState. The stop
// itself falls on the macro's first statement, and clearing the name makes it a single stop.
void CShellDebugger::OnMacroStart() {
  if (m_nState == kCallback) return;
  m_pCurrentFrame = GetTopFrame(m_shell);
  if (m_nState != kRunning || m_strBreakAtMacro.empty()) return;
  std::wstring name = MacroNameOf(m_pCurrentFrame);
  if (!EqualNoCase(name, m_strBreakAtMacro)) return;
  Output(L"BREAK: Starting Macro " + name);
  m_nState = kBreakPending;
  m_strBreakAtMacro.clear();
}

// Runs while the ended frame can still be read for its caller. A step out waits for its own frame
// to end; a step over also accepts the end of a macro called directly from the step frame. Both
// then stop at the next statement that runs.
void CShellDebugger::FrameEnded(const void* pFrame) {
  if (m_nState == kCallback || !pFrame) return;
  const auto* pEnded = static_cast<const CFrame*>(pFrame);
  CFrame* pCaller = pEnded->GetCaller();
  // Stepping over the last statement of a macro stops in its caller too.
  if (m_nState == kRunning && ((m_nStepMode == kStepOut && pEnded == m_pStepFrame) ||
                               (m_nStepMode == kStepOver && (pEnded == m_pStepFrame || pCaller == m_pStepFrame))))
    m_nState = kBreakPending;
  // No frame kept here may outlive its frame.
  if (m_pStepFrame == pEnded) m_pStepFrame = pCaller;
  m_pCurrentFrame = pCaller;
}

// Items are compared by address, not by name. An event that arrives while a break is already
// pending still writes its row, so several reasons can precede one stop.
void CShellDebugger::OnWatchEvent(const CItem& item, int nBit, const std::wstring& text) {
  if (m_nState != kRunning && m_nState != kBreakPending) return;
  auto watch = std::find_if(m_watches.begin(), m_watches.end(),
                            [&item, nBit](const SWatch& w) { return w.m_pItem == &item && (w.m_nBits & nBit); });
  if (watch == m_watches.end()) return;
  Output(text.empty() ? L"BREAK: Watch Item " + watch->m_strName
                      : L"BREAK: Watch Item " + watch->m_strName + L" (" + text + L")");
  m_nState = kBreakPending;
}

void CShellDebugger::PruneWatches() {
  std::erase_if(m_watches, [this](const SWatch& watch) {
    return watch.m_nBits == 0 || !m_shell.FindItemByValue(watch.m_pItem);
  });
}

// The error row is written whenever the debugger is on; the option decides just whether the macro
// stops as well. From the off state an enabled option first switches the debugger on, and if that
// fails nothing is written.
void CShellDebugger::OnProgramCheck(const std::wstring& message, bool bHard) {
  if (m_nState == kCallback) return;
  // Taken before the state changes below. With a break already pending the macro stops anyway, so
  // no second reason is given.
  const bool bOption = (bHard ? m_options.m_bErr : m_options.m_bSoftErr) && m_nState != kBreakPending;
  if (m_nState == kOff && bOption) Activate(true);
  if (m_nState != kRunning && m_nState != kBreakPending) return;
  const CFrame* pFrame = m_pCurrentFrame ? m_pCurrentFrame : GetTopFrame(m_shell);
  Output(Format(L"%ls in %ls(%d) : %ls", bHard ? L"Error" : L"Warning", MacroNameOf(pFrame).c_str(),
                pFrame ? pFrame->GetLine() + 1 : 0, message.c_str()));
  if (!bOption) return;
  Output(L"BREAK: Program check interruption");
  m_nState = kBreakPending;
}

void CShellDebugger::TraceIfActive(const std::wstring& text) {
  if (m_nState == kRunning || m_nState == kBreakPending || m_nState == kStopped) Output(text);
}

void CShellDebugger::Trace(const std::wstring& text) { Output(text); }

void CShellDebugger::BreakNow() {
  // A macro already stopped stays in its break loop.
  if (m_nState != kCallback && m_nState != kStopped && Activate(true)) m_nState = kBreakPending;
}

// Mode 0 ends debugging, mode 1 runs on with an optional macro name to stop at, and mode 2 stops
// at the next statement. A null text in mode 1 drops a name set earlier.
bool CShellDebugger::SetBreakState(int nMode, const std::wstring* pText) {
  if (m_nState == kCallback) return false;
  switch (nMode) {
    case 0:
      if (m_options.m_bEnd && (m_nState == kRunning || m_nState == kBreakPending)) {
        Output(L"BREAK: End Debug Mode");
        // Entered directly, as after Activate(false) no later statement would stop. The loop may
        // itself have switched the debugger off, which the call below accepts.
        BreakLoop();
      }
      return Activate(false);
    case 1:
      if (!Activate(true)) return false;
      m_strBreakAtMacro = pText ? *pText : std::wstring();
      m_pCurrentFrame = GetTopFrame(m_shell);
      m_nStackRow = 0;
      m_pWindow->ShowPosition(*this);
      SetState(kRunning);
      return true;
    case 2:
      if (!Activate(true)) return false;
      m_nState = kBreakPending;
      return true;
    default:
      return false;
  }
}

// The handled message may have switched the debugger off; the limit is then left alone.
bool CShellDebugger::ClaimsMessage(CItem& menu, const platform::ThreadMessage& msg) {
  if (m_nState == kOff || m_nState == kCallback || !m_pWindow) return false;
  if (!m_pWindow->HandleMessage(*this, menu, msg)) return false;
  ApplyOutputLineLimit();
  return true;
}

// Switching on attaches the window first, then reads the settings, so that Show already finds
// them. Asking for the state already reached succeeds without doing anything.
bool CShellDebugger::Activate(bool bOn) {
  if (bOn) {
    if (m_nState != kOff) return true;
    if (!m_pWindow || !m_pWindow->Attach(*this)) return false;
    const SDebuggerLinks& links = GetDebuggerLinks();
    if (links.m_readSettings) links.m_readSettings(*this);
    m_pWindow->Show(*this);
    // A limit below 1 becomes 1, and with no readable value the present limit stays. Either way
    // the result is written back to the window.
    if (std::optional<int32_t> nLimit = m_pWindow->ReadOutputLineLimit()) m_nOutputLineLimit = std::max(1, *nLimit);
    m_pWindow->ShowOutputLineLimit(m_nOutputLineLimit);
    if (links.m_refreshBreakpoints) links.m_refreshBreakpoints(*this, nullptr);
    SetState(kRunning);
    return true;
  }
  if (m_nState == kOff) return true;
  // Flushed before the state becomes kOff, in which FlushOutput shows nothing.
  FlushOutput();
  m_pWindow->Detach(*this);
  if (auto writeSettings = GetDebuggerLinks().m_writeSettings) writeSettings(*this);
  m_nState = kOff;
  m_nStepMode = kNoStep;
  m_pStepFrame = nullptr;
  return true;
}

// The state is set before the flush, so rows gathered while the debugger was off come out when it
// switches on.
void CShellDebugger::SetState(int32_t nState) {
  m_nState = nState;
  FlushOutput();
  if (m_pWindow) m_pWindow->ShowState(*this, nState);
}

// Has an effect only on a stopped macro. The new state is what ends the loop in BreakLoop; the
// step fields are set first.
void CShellDebugger::SetStep(int32_t nState, int32_t nMode, CFrame* pStepFrame) {
  if (m_nState != kStopped) return;
  ApplyOutputLineLimit();
  m_nStepMode = nMode;
  m_pStepFrame = pStepFrame;
  SetState(nState);
}

void CShellDebugger::Continue() { SetStep(kRunning, kNoStep, nullptr); }

void CShellDebugger::StepOver() { SetStep(kRunning, kStepOver, m_pCurrentFrame); }

// The pending break stops at the very next statement, in whichever frame it runs, so the step mode
// and frame are passed on unchanged.
void CShellDebugger::StepInto() { SetStep(kBreakPending, m_nStepMode, m_pStepFrame); }

void CShellDebugger::StepOut() { SetStep(kRunning, kStepOut, m_pCurrentFrame); }

void CShellDebugger::Interrupt() {
  if (m_nState == kRunning) m_nState = kBreakPending;
}

// Each stop starts again at the top frame, row 0. ShowPosition may already issue a command, in
// which case the loop body does not run at all.
void CShellDebugger::BreakLoop() {
  m_pCurrentFrame = GetTopFrame(m_shell);
  m_nStackRow = 0;
  if (m_nView == 1 && (!m_pCurrentFrame || !m_pCurrentFrame->GetInstance())) m_nView = 0;
  SetState(kStopped);
  if (m_pWindow) m_pWindow->ShowPosition(*this);
  while (m_nState == kStopped) {
    // A shell told to end takes the debugger down with it.
    if (m_shell.GetRunState() >= CShell::kExiting) {
      Activate(false);
      break;
    }
    // Commands arrive while this message is handled and change m_nState, which the loop condition
    // then sees.
    m_shell.ReceiveMessage(true);
  }
}

// Row 0 is the top frame. With main calling sub, row 1 is main and row 2 is refused, leaving the
// selection as it was.
bool CShellDebugger::SelectStackRow(int32_t nRow) {
  CFrame* pFrame = GetTopFrame(m_shell);
  for (int32_t i = 0; pFrame && i < nRow; ++i) pFrame = pFrame->GetCaller();
  if (nRow < 0 || !pFrame) return false;
  m_pCurrentFrame = pFrame;
  m_nStackRow = nRow;
  if (m_pWindow) m_pWindow->ShowPosition(*this);
  return true;
}

bool CShellDebugger::SetVariable(int nScope, const std::wstring& name, const std::wstring& value) {
  if (name.empty()) return false;
  switch (nScope) {
    case 0:
      if (!m_pCurrentFrame) return false;
      m_pCurrentFrame->GetLocals().Set(name, value);
      return true;
    case 1: {
      CShellInstance* pInstance = m_pCurrentFrame ? m_pCurrentFrame->GetInstance() : nullptr;
      if (!pInstance) return false;
      pInstance->GetMembers().Set(name, value);
      return true;
    }
    case 2:
      m_shell.SetVariable(name, value);
      return true;
    case 3:
      // The shell keeps global variables under a leading "@", so the name g is set as "@g".
      m_shell.SetVariable(L"@" + name, value);
      return true;
    default:
      return false;
  }
}

std::vector<CShellDebugger::SWatch>::iterator CShellDebugger::FindWatch(const std::wstring& item) {
  return std::find_if(m_watches.begin(), m_watches.end(),
                      [&item](const SWatch& watch) { return EqualNoCase(watch.m_strName, item); });
}

// Bits outside kWatchAll are dropped first. Single bits are flipped: 1, then 2, gives 3, and 1
// again leaves 2.
bool CShellDebugger::ToggleWatch(const std::wstring& item, int nBits) {
  nBits &= kWatchAll;
  if (nBits == 0) return false;
  auto watch = FindWatch(item);
  if (watch == m_watches.end()) {
    SItemNode* pNode = m_shell.FindItemNode(item);
    if (!pNode) return false;
    // Stores the item's own key, not the spelling asked for, since the key appears in the break
    // message.
    m_watches.push_back(SWatch{std::wstring(pNode->GetKey()), pNode->m_pValue, nBits});
    return true;
  }
  if (nBits == kWatchAll)
    watch->m_nBits = watch->m_nBits == kWatchAll ? 0 : kWatchAll;
  else
    watch->m_nBits ^= nBits;
  if (watch->m_nBits == 0) m_watches.erase(watch);
  return true;
}

int CShellDebugger::GetWatchBits(const std::wstring& item) const {
  auto watch = std::find_if(m_watches.begin(), m_watches.end(),
                            [&item](const SWatch& w) { return EqualNoCase(w.m_strName, item); });
  return watch == m_watches.end() ? 0 : watch->m_nBits;
}

// In a full ring the slot computed first is the oldest row's, which is overwritten as the start
// moves on. After 1005 rows the start is 5 and the rows 0 to 4 are gone.
void CShellDebugger::Output(const std::wstring& text) {
  size_t nSlot = (m_nOutputFirst + m_nOutputCount) % kMaxOutputRows;
  if (m_nOutputCount == kMaxOutputRows)
    m_nOutputFirst = (m_nOutputFirst + 1) % kMaxOutputRows;
  else
    ++m_nOutputCount;
  m_outputRing[nSlot] = text;
  if (m_options.m_bRun) FlushOutput();
}

std::vector<std::wstring> CShellDebugger::GetOutputRows() const {
  std::vector<std::wstring> rows;
  rows.reserve(m_nOutputCount);
  for (size_t i = 0; i < m_nOutputCount; ++i) rows.push_back(m_outputRing[(m_nOutputFirst + i) % kMaxOutputRows]);
  return rows;
}

void CShellDebugger::FlushOutput() {
  if (m_nOutputCount == 0 || !m_pWindow || m_nState == kOff) return;
  std::vector<std::wstring> rows = GetOutputRows();
  // The ring is emptied before the window sees the rows, so a row written during ShowOutput waits
  // for the next flush and none is shown twice.
  m_nOutputFirst = m_nOutputCount = 0;
  m_pWindow->ShowOutput(rows);
}

// An unchanged limit is not shown again. With no readable value the present limit is written back.
void CShellDebugger::ApplyOutputLineLimit() {
  if (!m_pWindow || m_nState == kOff) return;
  std::optional<int32_t> nLimit = m_pWindow->ReadOutputLineLimit();
  if (nLimit && std::max(1, *nLimit) == m_nOutputLineLimit) return;
  if (nLimit) m_nOutputLineLimit = std::max(1, *nLimit);
  m_pWindow->ShowOutputLineLimit(m_nOutputLineLimit);
}

void CShellDebugger::CallObjectMethod(const std::wstring& name, const std::wstring* pArgument) {
  CShellInstance* pObject = m_pWindow ? m_pWindow->GetDebugObject() : nullptr;
  CMacroCode* pClass = pObject ? pObject->GetClass() : nullptr;
  int nAccess = 0;
  const int32_t nIndex = pClass ? pClass->FindMember(name, nAccess) : -1;
  // A member that is missing, or whose access is not 3, is refused before any state changes, as is
  // a call from within a callback.
  if (nIndex < 0 || nAccess != 3 || m_nState == kCallback) return;
  const int32_t nReturnState = m_nState;
  std::wstring result = m_shell.GetVariable(L"RESULT");
  std::wstring code = m_shell.GetVariable(L"RC");
  std::wstring message = m_shell.GetVariable(L"EMSG");
  // The method runs as the shell's only frame; the interrupted ones wait.
  // All that memory may refuse comes before the shell takes the frame.
  auto pFrame = std::make_unique<CFrame>(pClass, pObject, nullptr);
  pFrame->SetIndex(nIndex);
  VariableTable& locals = pFrame->GetLocals();
  locals.Set(L"MAC", L"Debug");
  locals.Set(L"THIS", L"iDebugObject");
  if (pArgument) locals.Set(L"ARGV", *pArgument);
  SetState(kBreakPending);
  CFrame* pInterrupted = GetTopFrame(m_shell);
  const int32_t nDepth = m_shell.GetDepth();
  m_shell.SetTopFrame(pFrame.release());
  m_shell.SetDepth(nDepth + 1);
  // Set directly, so the window is not told of this state. It keeps the hooks from stopping in the
  // callback or moving the current frame.
  m_nState = kCallback;
  CShellServices& services = m_shell.GetServices();
  // Ends when the callback's frame is gone. While the method waits, queued messages are taken so
  // that the wait can end.
  while (services.HasFrame(m_shell)) {
    m_shell.TakeEnvironmentStop();
    const int32_t nRunState = m_shell.GetRunState();
    if (nRunState == CShell::kWaiting || nRunState == CShell::kPolling) {
      m_shell.TakeQueuedMessage();
    } else if (nRunState != CShell::kRunning || !services.RunNextStatement(m_shell)) {
      // An ending shell drops what is left of the callback.
      m_shell.PopFrame();
    }
  }
  // The interrupted frames come back before SetState shows the earlier state to the window.
  m_shell.SetTopFrame(pInterrupted);
  m_shell.SetDepth(nDepth);
  m_shell.SetVariable(L"RESULT", result);
  m_shell.SetVariable(L"RC", code);
  m_shell.SetVariable(L"EMSG", message);
  SetState(nReturnState);
}
