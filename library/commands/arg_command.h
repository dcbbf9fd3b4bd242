#pragma once

#include "library/commands/builtin_command.h"

// ARG [index] or names...: the current macro's arguments. No argument: their
// count; one index: that argument's text; with V the names receive them in
// order from I=n (S: names with defaults, D: deleted first); the value is
// the number assigned. Without a frame the code is 8 ("unknown macro").
int32_t ArgCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                   int32_t mode, std::wstring& result);
