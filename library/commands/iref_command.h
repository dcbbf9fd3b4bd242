#pragma once

#include "library/commands/builtin_command.h"

// IREF file [reference or table ...]: moves an XML FILE item to an element
// path ("/id/id..." of "ID" attributes) or a stored position, or with F
// formats the path of the current element, of a stored position, or of the
// positions a table field names (I: soft codes; D forgets the positions;
// T only tagged rows).
int32_t IrefCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t mode, std::wstring& result);
