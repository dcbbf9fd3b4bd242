#pragma once

#include <span>

#include "library/commands/new_command.h"

// NEW for the connection items: DDECONV name service topic; IP name
// local-address local-port remote-address remote-port time-out; DCOM name
// identifier. A connection that cannot be made leaves no item (code 7).
SNewItem CreateNewDdeConv(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options);
SNewItem CreateNewIp(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options);
SNewItem CreateNewDcom(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options);
