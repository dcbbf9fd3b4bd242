#pragma once

#include "library/commands/builtin_command.h"

// PRINTSETTINGS (mode 0) and PRINTDIALOG (mode 1): up to 13 values replace
// the process-wide print settings (values that do not read are skipped);
// PRINTDIALOG then lets the user edit them. The result is the settings as
// one line: six integers, six numbers and the printer name.
int32_t PrintSettingsCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv,
                             std::span<const OptionEntry> options, int32_t mode, std::wstring& result);
