#pragma once

#include "library/commands/builtin_command.h"

// EVAL (mode 0) and EVALCHECK (mode 1): the words joined are an expression;
// its value is stored as a numeric temporary whose name is the result.
int32_t EvalCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t mode, std::wstring& result);
