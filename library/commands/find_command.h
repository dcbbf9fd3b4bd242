#pragma once

#include "library/commands/builtin_command.h"

// FIND table start field [value [tagged [exact]]]: the number of the next
// row after start whose field matches; 194 (soft) when there is none.
int32_t FindCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t mode, std::wstring& result);
