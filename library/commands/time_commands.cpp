/*
 * Answers with the local wall clock or with the time the shell's own timer has run; a restart
 * through TimeCommand in mode 1 sets the zero point for later TGetCommand calls.
 */
#include "library/commands/time_commands.h"

#include <ctime>
#include <cwchar>

#include "shell/core/shell.h"

int32_t TimeCommand(CShell& shell, int32_t, std::span<CommandWord>, std::span<const OptionEntry>, int32_t mode,
                    std::wstring& result) {
  if (mode == 1) shell.ResetStartTime();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  wchar_t text[64];
  std::swprintf(text, 64, L"%.04d.%.02d.%.02d  %.02d.%.02d.%.02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  result = text;
  return 0;
}

int32_t TGetCommand(CShell& shell, int32_t, std::span<CommandWord>, std::span<const OptionEntry> options, int32_t,
                    std::wstring& result) {
  uint64_t ms = shell.GetElapsedMs();
  // Adding 500 before the division rounds to the nearest second: 1499 ms gives 1, 1500 ms gives 2.
  result = std::to_wstring(HasOption(options, L"Mm") ? ms : (ms + 500) / 1000);
  return 0;
}
