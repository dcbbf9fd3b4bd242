#pragma once

#include "shell/items/item_kind_registry.h"

// NEW SPU name source input...: an instance of the loaded circuit source
// with the inputs' values; option N: no evaluation thread.
SNewItem CreateNewSpu(CShell& shell, int32_t argc, std::span<CommandWord> argv,
                      std::span<const OptionEntry> options);
