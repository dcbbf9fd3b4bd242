#pragma once

#include "library/commands/new_command.h"

// NEW INSTANCE name class: an instance of a loaded CLASS section, which
// stays in use while the instance exists.
SNewItem CreateNewInstance(CShell& shell, int32_t argc, std::span<CommandWord> argv,
                           std::span<const OptionEntry> options);
