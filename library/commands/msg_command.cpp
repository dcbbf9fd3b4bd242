/*
 * Carries out MSG by switching on the mode and handing the words to one function for each larger
 * kind. Answers go into the variable #MSG, not into the result parameter, which stays untouched.
 * Other shells and the master window are reached by posting, so the command does not wait for them
 * to act. Where a shell or the window is looked up in the environment, its lock is held until the
 * post is done.
 */
#include "library/commands/msg_command.h"

#include <memory>
#include <string>

#include "library/commands/msg_kinds.h"
#include "platform/sync/critical_section.h"
#include "shell/core/key_compare.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/core/shell_messages.h"
#include "shell/core/shell_services.h"
#include "shell/items/argument_parsers.h"

namespace {

// MsgCommand compares the mode with these values, so their order is part of the command: MSG 0 is
// LOOP.
enum EMsgKind : int32_t { kLoop, kMain, kMenu, kDesktop, kExit, kRun, kLogFile, kBeep, kDebug, kNoMain };

// EXIT and RUN: "*" every other shell, "=" this one, else the named one.
int32_t MsgShells(CShell& shell, int32_t argc, std::span<CommandWord> argv, bool bRun) {
  // argc counts the kind's own word: EXIT needs a target after it, RUN a target and at least one
  // command word.
  if (argc < (bRun ? 3 : 2)) return rc::kTooFewArguments;
  const std::wstring text = bRun ? JoinCommandWords(argv.subspan(2), true) : std::wstring{};
  auto send = [&](CShell& target) {
    if (bRun)
      target.PostCommand(text, &shell);
    else
      target.PostMessage(&shell, shell_msg::kExit, 0);
  };
  const std::wstring& target = argv[1].m_strText;
  auto noSuchShell = [&] { return shell.SetReturnReason(rc::kNoSuchShell, L"no shell is named '" + target + L"'"); };
  int32_t nCount = 0;
  int32_t code = 0;
  // This shell needs no lookup, so "=" works without an environment and without taking its lock.
  if (target == L"=") {
    send(shell);
    nCount = 1;
  } else if (CShellEnv* pEnv = shell.GetEnvironment()) {
    platform::CriticalSectionLock lock(pEnv->GetLock());
    if (target == L"*") {
      for (CShell* pShell = pEnv->GetNextShell(nullptr); pShell; pShell = pEnv->GetNextShell(pShell))
        if (pShell != &shell) {
          send(*pShell);
          ++nCount;
        }
    } else if (CShell* pShell = target.empty() ? nullptr : pEnv->FindShell(target)) {
      send(*pShell);
      nCount = 1;
    } else {
      code = noSuchShell();
    }
  } else if (target != L"*") {
    // Without an environment there are no other shells to reach: "*" succeeds with a count of 0,
    // while a name fails.
    code = noSuchShell();
  }
  // Set on failure too, so an unknown name leaves 0 here.
  shell.SetVariable(L"#MSG", std::to_wstring(nCount));
  return code;
}

int32_t MsgLogFile(CShell& shell, int32_t argc, std::span<CommandWord> argv) {
  // The path stays empty for "*" or a missing argument, which asks for the log file to be closed.
  master_window::SLogFile request;
  if (argc > 1 && argv[1].m_strText != L"*") {
    request.m_strPath = argv[1].m_strText;
    for (wchar_t& c : request.m_strPath)
      if (c == L'\\') c = L'/';
  }
  PostToMasterWindow(shell, std::move(request));
  return 0;
}

int32_t MsgDebug(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options) {
  if (argc < 2) return rc::kTooFewArguments;
  const std::wstring& keyword = argv[1].m_strText;
  if (EqualNoCase(keyword, L"RTERROR")) {
    if (argc < 3) return rc::kTooFewArguments;
    // Still -1 after parsing when the word is neither on nor off, which tells a bad word from off.
    int32_t nOn = -1;
    ParseOnOff(argv[2].m_strText, nOn);
    if (nOn < 0) return rc::kThirdArgumentInvalid;
    if (CShellEnv* pEnv = shell.GetEnvironment()) pEnv->SetReportErrors(nOn != 0);
    return 0;
  }
  if (EqualNoCase(keyword, L"INIT")) {
    const bool bBreak = HasOption(options, L"Ss");
    if (argc < 3) {
      // With no name the trace goes to this shell itself, which needs no environment.
      shell.PostTrace(shell, bBreak);
      return 0;
    }
    CShellEnv* pEnv = shell.GetEnvironment();
    if (!pEnv || argv[2].m_strText.empty()) return rc::kThirdArgumentInvalid;
    platform::CriticalSectionLock lock(pEnv->GetLock());
    CShell* pTarget = pEnv->FindShell(argv[2].m_strText);
    if (!pTarget) return rc::kThirdArgumentInvalid;
    pTarget->PostTrace(shell, bBreak);
    return 0;
  }
  IMacroDebugger* pDebugger = shell.GetDebugger();
  const bool bNo = EqualNoCase(keyword, L"NO");
  // A shell that may not debug ends here whatever the keyword, so after NO even ON just sets the
  // break state to 0 and returns 0.
  if (!shell.IsDebugAllowed() || bNo || EqualNoCase(keyword, L"OFF")) {
    if (pDebugger) pDebugger->SetBreakState(0, nullptr);
    if (bNo) shell.SetDebugAllowed(false);
    return 0;
  }
  const bool bOn = EqualNoCase(keyword, L"ON");
  // Checked before a debugger is made, so an unknown keyword does not start debug mode.
  if (!bOn && !EqualNoCase(keyword, L"STEP")) return rc::kSecondArgumentInvalid;
  // Switching on or stepping makes the debugger when the shell has none yet,
  // so that ON name also breaks without an INIT before it.
  if (!pDebugger && shell.EnterDebugMode(false, nullptr)) pDebugger = shell.GetDebugger();
  if (!pDebugger) return 0;
  const std::wstring* pArgument = argc > 2 ? &argv[2].m_strText : nullptr;
  if (bOn) {
    pDebugger->SetBreakState(1, pArgument);
  } else {
    // STEP breaks first and sends its trace text afterwards.
    pDebugger->BreakNow();
    if (pArgument) pDebugger->Trace(*pArgument);
  }
  return 0;
}

}  // namespace

bool PostToMasterWindow(CShell& shell, master_window::Request request) {
  CShellEnv* pEnv = shell.GetEnvironment();
  if (!pEnv) return false;
  platform::CriticalSectionLock lock(pEnv->GetLock());
  return master_window::Post(pEnv->GetMasterWindow(), std::move(request));
}

int32_t MsgCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                   int32_t mode, std::wstring&) {
  switch (mode) {
    case kLoop:
      // Only the run state changes here; the command itself returns at once.
      shell.SetRunState(HasOption(options, L"Nn") ? CShell::kPolling : CShell::kWaiting);
      return 0;
    case kMain:
      return MsgMain(shell, argv);
    case kMenu:
      return MsgMenu(shell, argv, options);
    case kDesktop:
      return MsgDesktop(shell);
    case kExit:
    case kRun:
      return MsgShells(shell, argc, argv, mode == kRun);
    case kLogFile:
      return MsgLogFile(shell, argc, argv);
    case kBeep:
      return MsgBeep(argv, options);
    case kDebug:
      return MsgDebug(shell, argc, argv, options);
    case kNoMain:
      PostToMasterWindow(shell, master_window::SHide{});
      return 0;
    default:
      return rc::kFirstArgumentInvalid;
  }
}
