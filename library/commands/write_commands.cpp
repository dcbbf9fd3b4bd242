#include "library/commands/write_commands.h"

#include <cerrno>

#include "items/file/lock_wait_report.h"
#include "items/file/shell_file.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/items/item_lock_guard.h"
#include "shell/language/format_arguments.h"
#include "shell/language/macro_markers.h"

namespace {

int CountLineBreaks(std::span<const OptionEntry> options) {
  int nCount = 0;
  for (const OptionEntry& option : options)
    if (option.m_cLetter == L'N' || option.m_cLetter == L'n') ++nCount;
  return nCount;
}

int32_t ComposeText(std::span<const CommandWord> words, std::span<const OptionEntry> options, std::wstring& text) {
  if (!HasOption(options, L"Ff")) {
    text = JoinCommandWords(words, true);
    return 0;
  }
  if (words.empty()) return rc::kTooFewArguments;
  int nCode = 0;
  if (!FormatArguments(words.subspan(1), words[0].m_strText.c_str(), text, nCode))
    return nCode ? nCode : rc::kNotExecuted;
  return 0;
}

int32_t WriteToFile(CShell& shell, std::span<CommandWord> words, std::span<const OptionEntry> options) {
  if (words.empty()) return rc::kTooFewArguments;
  auto* pFile = shell.FindItemOf<CShellFile>(words[0].m_strText);
  if (!pFile) return rc::kNotExecuted;
  std::wstring text;
  if (int32_t nCode = ComposeText(words.subspan(1), options, text)) return nCode;
  DecodeSpecialChars(text);
  const size_t nRowLength = text.size();
  // The line ends go in the same append as the text: another program's
  // row cannot land between them.
  for (int i = CountLineBreaks(options); i > 0; --i) text += L"\r\n";
  const std::wstring& name = words[0].m_strText;
  bool bWritten = false;
  int32_t nFailure = 0;
  int error = 0;
  {
    CItemLockGuard lock(&shell, pFile);
    bWritten = pFile->WriteText(text, [&] { LogLockWait(shell, L"WRITE to " + name, pFile->MakePath()); });
    error = bWritten ? 0 : errno;
    // A stream answers as the device does; a failed append to a file, 7.
    nFailure = bWritten ? 0 : pFile->StreamWriteFailureRC();
  }
  const bool bEnded = error == EINTR;
  if (bEnded)
    NoteEndedInLockWait(shell, L"WRITE to " + name, pFile->MakePath(),
                        L"the row '" + text.substr(0, nRowLength) + L"'", pFile->WritesToStream());
  if (bWritten) return 0;
  if (nFailure) return nFailure;
  // An item that only reads keeps WRITE's code, with the reason SAVE gives.
  const uint32_t access = pFile->GetTypeAccess();
  if ((access & CShellFile::kTypeMask) == CShellFile::kText && !(access & (CShellFile::kWrite | CShellFile::kAppend)))
    return shell.SetReturnReason(rc::kNotExecuted, GetRCMessage(rc::kNotOpenForWriting));
  // A write the system refused: the step and the system's reason, as SAVE.
  if (error != 0 && !bEnded) return shell.SetReturnReason(rc::kNotExecuted, pFile->TextWriteFailure(error));
  return rc::kNotExecuted;
}

int32_t WriteToLog(CShell& shell, std::span<CommandWord> words, std::span<const OptionEntry> options) {
  std::wstring text;
  if (int32_t nCode = ComposeText(words, options, text)) return nCode;
  CShellEnv* pEnv = shell.GetEnvironment();
  if (!pEnv) return 0;
  platform::CriticalSectionLock lock(pEnv->GetLock());
  CShellLog& log = pEnv->GetLog();
  if (HasOption(options, L"Cc")) log.Clear();
  log.m_strText = text;
  // Without the master window (before it exists, after it closed) there is
  // no log to tell.
  (void)log.Post();
  log.m_strText.clear();
  for (int i = CountLineBreaks(options); i > 0; --i) (void)log.Post();
  return 0;
}

}  // namespace

int32_t WriteCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                     int32_t mode, std::wstring&) {
  std::span<CommandWord> words = argv.first(static_cast<size_t>(argc));
  return mode == 0 ? WriteToFile(shell, words, options) : WriteToLog(shell, words, options);
}
