#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "display_items/menu_items.h"

class QMenu;

// Adds the entries to a Qt menu; `chosen` gets an item's id when the user
// picks it. The menu owns the submenus and actions it is given.
void FillMenu(QMenu& menu, std::span<const SMenuEntry> entries, const std::function<void(uint32_t)>& chosen);
