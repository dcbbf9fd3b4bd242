/*
 * Moves control between macros, methods and labels by changing the shell's stack of frames. A call
 * finds its section, builds a frame and makes it the top one; the statements in it run only after
 * the call has returned, when the shell asks for its next statement. A jump moves the top frame
 * without pushing, and an exit pops frames or ends the shell. Refusals come back as return codes
 * before the stack is touched.
 */
#include <memory>

#include "library/interpreter/frame.h"
#include "library/interpreter/interpreter.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_env_hooks.h"
#include "shell/core/shell_services.h"
#include "shell/items/item_lock_guard.h"
#include "shell/items/shell_instance.h"
#include "shell/language/condition_list.h"
#include "shell/language/macro_code.h"
#include "shell/values/number_parser.h"

namespace {

bool DepthExhausted(CShell& shell) { return shell.GetDepth() >= kMaxCallDepth; }

// A class counts as part of its own chain; a null pClass gives false.
bool ClassChainContains(const CMacroCode* pClass, const CMacroCode* pWanted) {
  for (; pClass; pClass = pClass->GetParent())
    if (pClass == pWanted) return true;
  return false;
}

// A section of the loaded macros, looked up under the environment's lock;
// with bSourceNames a loaded source's name gives its first MACRO section.
CMacroCode* FindLoadedMacro(CShell& shell, std::wstring_view name, bool bRaiseUse, bool bSourceNames = false) {
  CShellEnv* pEnv = shell.GetEnvironment();
  if (!pEnv) return nullptr;
  platform::CriticalSectionLock lock(pEnv->GetLock());
  auto* pCode = pEnv->FindMacro(name);
  if (!pCode && bSourceNames)
    pCode = pEnv->FindFirstMacroOfSource(name);
  // The use is raised under the same lock as the lookup, so no other holder of the lock can come
  // between finding the section and counting it.
  if (pCode && bRaiseUse) pCode->ChangeUseCount(1);
  return pCode;
}

}  // namespace

void PrepareFrame(CShell& shell, CFrame& frame, std::span<const CommandWord> words, CMacroCode* pSection,
                  CShellInstance* pInstance) {
  if (!words.empty()) frame.SetArguments(words);
  std::wstring name;
  if (CShellEnv* pEnv = shell.GetEnvironment()) {
    platform::CriticalSectionLock lock(pEnv->GetLock());
    name = pEnv->GetMacroName(pSection);
  }
  VariableTable& locals = frame.GetLocals();
  locals.Set(L"ARGV", JoinArgumentWords(words));
  locals.Set(L"MAC", name);
  // THIS is set only if the shell has an item holding this instance; otherwise the variable is
  // left unset.
  if (pInstance)
    if (SItemNode* pNode = shell.FindItemByValue(pInstance, CShell::kInstance)) locals.Set(L"THIS", pNode->GetKey());
}

void EnterFrame(CShell& shell, std::unique_ptr<CFrame> pFrame, std::span<const CommandWord> words,
                CMacroCode* pSection, CShellInstance* pInstance) {
  PrepareFrame(shell, *pFrame, words, pSection, pInstance);
  shell.SetTopFrame(pFrame.release());
  if (IMacroDebugger* pDebugger = shell.GetDebugger()) pDebugger->OnMacroStart();
}

int32_t CallMethod(CShell& shell, std::span<const CommandWord> words, CShellInstance* pInstance) {
  CFrame* pCurrent = GetTopFrame(shell);
  // A null instance means the one of the running method, which lets a method call its siblings by
  // bare name.
  if (!pInstance) pInstance = pCurrent ? pCurrent->GetInstance() : nullptr;
  if (!pInstance) return rc::kNoInstance;
  if (words.empty()) return rc::kTooFewArguments;
  // The guard covers the lookup and the push, not the method's statements, which run after this
  // function returns.
  CItemLockGuard lock(&shell, pInstance);

  CMacroCode* pStart = pInstance->GetClass();
  std::wstring_view name = words[0].m_strText;
  // With an instance of b derived from a, "::run" starts the search at a, skipping b's own run,
  // and "a::run" starts at a by name. A named class outside the instance's chain is refused.
  if (size_t nScope = name.find(L"::"); nScope != std::wstring_view::npos) {
    std::wstring_view className = name.substr(0, nScope);
    name = name.substr(nScope + 2);
    if (name.empty()) return rc::kNoMemberName;
    if (className.empty()) {
      pStart = pStart ? pStart->GetParent() : nullptr;
    } else {
      CMacroCode* pNamed = FindLoadedMacro(shell, className, false);
      pStart = pNamed && ClassChainContains(pInstance->GetClass(), pNamed) ? pNamed : nullptr;
    }
    if (!pStart) return rc::kNoSuchClass;
  }
  CShellInstance* pCallerInstance = pCurrent ? pCurrent->GetInstance() : nullptr;
  // Level 3 is a call from the same instance, 1 a call from elsewhere. It rises to 2 once the walk
  // reaches a class that the caller's class is or derives from, and stays there for the remaining
  // parents.
  int nLevel = pCallerInstance == pInstance ? 3 : 1;
  for (CMacroCode* pClass = pStart; pClass; pClass = pClass->GetParent()) {
    if (nLevel == 1 && pCallerInstance && ClassChainContains(pCallerInstance->GetClass(), pClass)) nLevel = 2;
    int nAccess = 0;
    int32_t nIndex = pClass->FindMember(name, nAccess);
    // A member above the caller's level is passed over, not refused, so a reachable one of the
    // same name in a parent class can still be run.
    if (nIndex < 0 || nAccess > nLevel) continue;
    if (DepthExhausted(shell)) return rc::kStackOverflow;
    // The frame gets the class where the member was found, not the instance's own class, because
    // nIndex is a position in that section.
    auto pFrame = std::make_unique<CFrame>(pClass, pInstance, pCurrent);
    pFrame->SetIndex(nIndex);
    EnterFrame(shell, std::move(pFrame), words.subspan(1), pClass, pInstance);
    return 0;
  }
  return rc::kNoSuchMethod;
}

int32_t CallMacro(CShell& shell, std::span<const CommandWord> words, int nMode, bool bSourceNames) {
  if (words.empty()) return rc::kTooFewArguments;
  CMacroCode* pSection = FindLoadedMacro(shell, words[0].m_strText, true, bSourceNames);
  if (!pSection) return rc::kUnknownMacro;
  // The frame holds the section from here on; the use raised to find it
  // goes back whatever comes, a refused frame included.
  struct SFoundUse {
    CMacroCode* pSection;
    ~SFoundUse() { pSection->ChangeUseCount(-1); }
  } found{pSection};
  CFrame* pCurrent = GetTopFrame(shell);
  // Mode 2 is exempt: its frame becomes the root of another shell and does not deepen this stack.
  if (nMode != 2 && DepthExhausted(shell)) return rc::kStackOverflow;
  std::unique_ptr<CFrame> pFrame =
      nMode != 2 && pCurrent ? pCurrent->PushMacro(pSection, nMode == 1) : CFrame::CreateRoot(pSection);
  if (nMode != 2) {
    EnterFrame(shell, std::move(pFrame), words.subspan(1), pSection, nullptr);
    return 0;
  }
  // The new shell takes the frame whole: whatever memory refuses comes
  // before, while the frame is still this statement's to free.
  PrepareFrame(shell, *pFrame, words.subspan(1), pSection, nullptr);
  CShellEnv* pEnv = shell.GetEnvironment();
  std::wstring why;
  CShell* pTarget = pEnv ? pEnv->CreateShell(pFrame.get(), &shell, &why) : nullptr;
  if (!pTarget) {
    // RC 1 cannot say why no shell came; the log line does.
    if (!why.empty()) shell.LogLine(L"SHELL " + words[0].m_strText + L": " + why);
    return rc::kOutOfMemory;
  }
  (void)pFrame.release();  // the new shell's now
  // Resumed only after the frame has been released, so its ownership is settled before the new
  // shell is set going.
  pTarget->Resume();
  return 0;
}

int32_t GosubLabel(CShell& shell, std::span<const CommandWord> words, bool bShared) {
  CFrame* pCurrent = GetTopFrame(shell);
  if (!pCurrent) return rc::kUnknownMacro;
  if (words.empty()) return rc::kTooFewArguments;
  if (DepthExhausted(shell)) return rc::kStackOverflow;
  std::unique_ptr<CFrame> pFrame = pCurrent->PushAtLabel(words[0].m_strText, bShared);
  if (!pFrame) return rc::kUnknownLabel;
  // Read before the call below: argument order is unspecified, and pFrame may already be empty
  // once moved from.
  CMacroCode* pSection = pFrame->GetSection();
  // No instance is passed on, so $#THIS is empty in the subroutine even when a method made the
  // call.
  EnterFrame(shell, std::move(pFrame), words.subspan(1), pSection, nullptr);
  return 0;
}

int32_t GotoLabel(CShell& shell, std::span<const CommandWord> words) {
  if (words.empty()) return rc::kUnknownLabel;
  CFrame* pFrame = GetTopFrame(shell);
  if (!pFrame) return rc::kUnknownMacro;
  if (pFrame->JumpToLabel(words[0].m_strText)) return 0;
  // The second word is a fallback label, tried only when the first is not found.
  if (words.size() > 1 && pFrame->JumpToLabel(words[1].m_strText)) return 0;
  return rc::kUnknownLabel;
}

int32_t ExitFrames(CShell& shell, const std::wstring* pCount) {
  int32_t nCount = 1;
  // A missing or unreadable count pops one frame.
  if (pCount && !ParseInteger(*pCount, nCount)) nCount = 1;
  // A callback of the debugger's trace window ends with its own frames,
  // the outermost included, never with the shell.
  IMacroDebugger* pDebugger = shell.GetDebugger();
  if (pDebugger && pDebugger->GetState() == IMacroDebugger::kCallback) {
    // Here 0 and negative counts both pop every frame; 2 pops at most two.
    for (int32_t i = 0; (nCount <= 0 || i < nCount) && GetTopFrame(shell); ++i) shell.PopFrame();
    return 0;
  }
  if (nCount == 0) {
    shell.Finish();
    return 0;
  }
  for (int32_t i = 0; nCount < 0 || i < nCount; ++i) {
    CFrame* pTop = GetTopFrame(shell);
    if (!pTop) break;
    // With two frames, a count of 3 pops the inner one at i = 0, then meets the outermost at i = 1
    // and stops without finishing it, so the outer macro goes on after its call.
    if (!pTop->GetCaller()) {
      // The outermost frame stays for the shell to pop, but an EXIT of its
      // own never falls through into the code after it.
      if (i == 0) pTop->Finish();
      break;
    }
    shell.PopFrame();
    // Tested after the pop, so the exiting frame's own OnExitAll does not count and the frame that
    // has it stays on top. The top is not null here, since the popped frame had a caller.
    if (nCount < 0 && !GetTopFrame(shell)->GetLocals().Get(L"OnExitAll").empty()) break;
  }
  return 0;
}

// False with nCode 0 is a condition that does not hold; false with another code is one that could
// not be evaluated.
bool EvaluateCondition(CShell&, std::span<const CommandWord> words, int32_t& nCode) {
  bool bResult = false;
  size_t nConsumed = 0;
  nCode = EvaluateConditionList(words, bResult, nConsumed);
  return nCode == 0 && bResult;
}
