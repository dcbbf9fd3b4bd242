#pragma once

#include "library/commands/builtin_command.h"

// INTERPRET [variable or text [index] [result variable [history table]]]:
// compiles a command text into the current frame. The text comes from a
// variable (ICMD by default), the argument itself (S) or a table entry (T).
// An empty text gives "0;". Compiling needs the frames, which this build
// does not have yet: a text that is not empty answers "not built".
int32_t InterpretCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv,
                         std::span<const OptionEntry> options, int32_t mode, std::wstring& result);
