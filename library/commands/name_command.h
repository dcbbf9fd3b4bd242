#pragma once

#include "library/commands/builtin_command.h"

// NAME text [kind [repair]]: the text when it is a valid name of the kind
// (ITEM, TABLEFIELD, SEGMENT, XMLATTRIBUTE, XMLID, UNC), repaired on request.
int32_t NameCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t mode, std::wstring& result);

// The kinds in index order.
std::span<const wchar_t* const> NameTypeWords();
