#pragma once

#include <cstdint>
#include <span>

#include "shell/items/item_kind_registry.h"

// NEW DISPLAY name title cells [cell type ...]: starts a display window and
// lays out its cells.
SNewItem CreateNewDisplay(CShell& shell, int32_t argc, std::span<CommandWord> argv,
                          std::span<const OptionEntry> options);
// NEW GRAPH name inputs display [cell [pane]]: a graph in a display's cell.
SNewItem CreateNewGraph(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options);

// Gives the DISPLAY and GRAPH kinds their creators, their items the display
// windows and graphs their picture loader; called at start-up, after the
// library's kinds are registered.
void RegisterDisplayItemKinds();
