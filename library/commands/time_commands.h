#pragma once

#include "library/commands/builtin_command.h"

// TIME (mode 0) and TSET (mode 1, which first restarts the shell's timer):
// the local time as "yyyy.mm.dd  hh.mm.ss".
int32_t TimeCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t mode, std::wstring& result);
// TGET: time since the shell's timer started, in seconds (rounded) or with
// M in milliseconds.
int32_t TGetCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t mode, std::wstring& result);
