#pragma once

#include "library/commands/builtin_command.h"

// MSG and MESSAGE: the mode is the kind (LOOP, MAIN, MENU, DESKTOP, EXIT,
// RUN, LOGFILE, BEEP, DEBUG, NOMAIN), the first argument its word. Waits
// for shell messages, drives the master window through posted control
// requests, reaches other shells, and switches debugging and error reports.
// Several kinds leave their answer in "#MSG".
int32_t MsgCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                   int32_t mode, std::wstring& result);
