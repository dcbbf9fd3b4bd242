#pragma once

#include <string_view>

#include "shell/items/item.h"

class CShell;

// EVAL and assignments read an output port only while it feeds no input
// (a graph's, a circuit's, another VALUE item's): a name that then means
// nothing else fails, and the log says why, once for each item. Where
// the name is such a port, logs that reader (who: "EVAL", "an assignment")
// does not read it, and how to read its numbers all the same.
void TellPortFeedsAnInput(CShell& shell, std::wstring_view name, std::wstring_view who);
// An item (its node) that EVAL could not read, an empty table or a port
// without numbers, whose name EVAL then read as the built-in function's:
// the log says so once for each item, as it says that a port feeds an input.
void TellNameReadAsFunction(CShell& shell, SItemNode* node, std::wstring_view name, std::wstring_view function);
