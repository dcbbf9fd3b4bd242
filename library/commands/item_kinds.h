#pragma once

#include "shell/items/item_kind_registry.h"

// The item kinds of this build, registered on the first call: what NEW,
// LIST and the item names of every shell know.
const CItemKindRegistry& ItemKinds();
