#pragma once

#include <string_view>

class CShell;

// EVAL and assignments read an output port only while it feeds no input
// (a graph's, a circuit's, another VALUE item's): a name that then means
// nothing else fails, and the log says why, once for each item. Where
// the name is such a port, logs that reader (who: "EVAL", "an assignment")
// does not read it, and how to read its numbers all the same.
void TellPortFeedsAnInput(CShell& shell, std::wstring_view name, std::wstring_view who);
