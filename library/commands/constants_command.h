#pragma once

#include <string>
#include <vector>

#include "library/commands/builtin_command.h"

// ZEQCONSTANTS [kind [table]]: the words of a keyword list (the kind names
// for none or an unknown kind), as text or, given a TABLE item, one word per
// row with the row count as result.
int32_t ConstantsCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                         int32_t mode, std::wstring& result);

// The words of the kind at that index; every kind name for -1.
std::vector<std::wstring> ConstantWords(int32_t nKind);
