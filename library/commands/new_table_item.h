#pragma once

#include "library/commands/new_command.h"

// NEW TABLE: a segment table (S), a copy of a table or a port value (C), or
// a new table of a field count or "*" and field definitions
// (type:name:count). L selects the soft codes.
SNewItem CreateNewTable(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options);
