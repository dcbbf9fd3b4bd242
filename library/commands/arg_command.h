#pragma once

#include "library/commands/builtin_command.h"

// ARG [index] or names...: the current macro's arguments. Without a frame
// the code is 8 ("unknown macro"); the frames' argument lists are not in
// this build yet, so with a frame the command answers "not built".
int32_t ArgCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                   int32_t mode, std::wstring& result);
