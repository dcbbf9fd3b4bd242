#pragma once

#include "library/commands/new_command.h"

// NEW VALUE name [Off|On [interval [time-out [value words ...]]]]: Y makes
// the item data-only; S, N, V or A fill it with a string, number, vector or
// matrix from the value words.
SNewItem CreateNewValue(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options);
