#pragma once

#include "library/commands/builtin_command.h"

// EMSG: the line "error|warning <code>: <text>" of one return code, or, when
// the argument names a TABLE item, the lines of every code written into it.
int32_t EmsgCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t mode, std::wstring& result);

// The line of one code.
std::wstring ReturnCodeLine(int32_t code);
