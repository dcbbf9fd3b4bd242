#pragma once

#include <string>

#include "shell/language/macro_code.h"

// A readable listing of compiled statements, one per line:
//   index: type [->jump] [@COMMAND] [target :=] words
// Text segments are {text} with markers shown as the characters they stand
// for, variables $name, inline commands $(...).
std::wstring DumpMacroStatement(const MacroStatement& statement);
std::wstring DumpMacroCode(const CMacroCode& code);
