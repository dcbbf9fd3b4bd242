/*
 * Passes on the two messages for a write held up by another program's lock: one goes to the log at
 * once, the other is left with the shell's environment for later.
 */
#include "items/file/lock_wait_report.h"

#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/language/text_file.h"

void LogLockWait(CShell& shell, std::wstring_view writer, const std::wstring& path) {
  shell.LogLine(LockWaitText(writer, path));
}

void NoteEndedInLockWait(CShell& shell, std::wstring_view writer, const std::wstring& path, std::wstring_view rows,
                         bool stream) {
  // Without an environment the note is dropped.
  if (CShellEnv* pEnv = shell.GetEnvironment())
    pEnv->NoteUnwritten(
        {path, std::wstring(writer) + L": " + std::wstring(rows) +
                   (stream ? L": the program ended while the stream took no more"
                           : L" not written, the program ended while another program held the file's lock")});
}
