#pragma once

#include "library/commands/builtin_command.h"
#include "shell/core/return_codes.h"
#include "shell/core/sorted_named_list.h"

// The records of the 62 built-in commands, each under its own name, found by
// the index of that name in kBuiltinCommandNames
// (shell/language/builtin_command_names.h), which compiled statements hold.
// Built once per process, read-only afterwards.

// Builds the records and the name table; later calls do nothing. Call it
// before any shell thread runs; the accessors below call it too.
void BuildCommandTable();

// The record at that index (0 to 61).
const SBuiltinCommand& GetBuiltinCommand(int index);

// Command names (compared by length, then case-insensitively) to their
// records (SBuiltinCommand*).
const SortedNamedList& BuiltinCommandTable();

