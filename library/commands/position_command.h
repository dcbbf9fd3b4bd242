#pragma once

#include "library/commands/builtin_command.h"

// POSITION: stores the current place of an XML FILE item under the given name,
// or under a new "P#%d" name, and yields that name. Anything that is not an
// XML file item is left alone; the code is always 0.
int32_t PositionCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                        int32_t mode, std::wstring& result);
