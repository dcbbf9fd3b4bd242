#pragma once

#include "library/commands/builtin_command.h"

// WRITE (mode 0: a FILE item, then the text) and WRITELOG (mode 1: the
// text to the log). F formats, each N adds a line break, C clears the log.
int32_t WriteCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                     int32_t mode, std::wstring& result);
