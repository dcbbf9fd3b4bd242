#pragma once

#include "library/commands/builtin_command.h"

// LIST kind [table [field [clear]]]: counts the shell's items of a type, the
// environment's shells, loaded sections, sound files or classes, and writes
// their names into the table when one is named.
int32_t ListCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t mode, std::wstring& result);
