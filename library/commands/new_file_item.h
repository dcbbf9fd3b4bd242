#pragma once

#include "library/commands/new_command.h"

// NEW FILE: one kind letter (F, L, T, B, Y, S or X; F when none) decides
// what the item holds; I selects the soft codes, and a file that cannot be
// made is then never a hard failure.
SNewItem CreateNewFile(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options);
