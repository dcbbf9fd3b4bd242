#pragma once

#include "library/commands/builtin_command.h"

// INTERPRET [variable or text [index] [result variable [history table]]]:
// compiles a command text into the current frame. The text comes from a
// variable (ICMD by default), the argument itself (S) or a table entry (T).
// An empty text gives "0;"; otherwise the text runs as the frame's next
// statement, the value is "2;" (or "1;" when it does not compile) and the
// compiler's text, and its value goes to the result variable (IRES by
// default); a history table gets the text as its first row. Without a
// frame a text gives 8 ("unknown macro").
int32_t InterpretCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv,
                         std::span<const OptionEntry> options, int32_t mode, std::wstring& result);
