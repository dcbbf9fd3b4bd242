#pragma once

#include "library/commands/builtin_command.h"

// NEW type name [arguments]: creates an item of the type (mode = type code
// - 2), or with Z takes over a TABLE, FILE or INSTANCE item of this or
// another shell, and registers it under the given or a generated name,
// which "#NEW" then holds.
int32_t NewCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                   int32_t mode, std::wstring& result);

// What a type's creation step hands back: the item object (a CShellItem for
// the shared types) or none, and a code. A code returns at once; no item and
// no code gives the common allocation failure.
struct SNewItem {
  void* m_pItem = nullptr;
  int32_t m_nCode = 0;
};
