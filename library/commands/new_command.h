#pragma once

#include "library/commands/builtin_command.h"
#include "shell/items/item_kind_registry.h"

// NEW type name [arguments]: creates an item of the kind (mode = type code
// - 2) through its registered creator, or with Z takes over an item of a
// kind that allows it (TABLE, FILE, INSTANCE) from this or another shell, and registers it under the given or a generated name,
// which "#NEW" then holds.
int32_t NewCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                   int32_t mode, std::wstring& result);
