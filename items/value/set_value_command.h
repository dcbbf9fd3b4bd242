#pragma once

#include <span>

#include "shell/items/sub_command_table.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"

class CShell;
class CShellValue;

// The item command of VALUE items: word 0 the item's name, word 1 TIMER,
// INPUT or OUTPUT, then its arguments. Returns the return code.
int SetValueCommand(CShell* shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                    CShellValue* value);

// TIMER INPUT OUTPUT.
const CSubCommandKeywords& ValueCommands();
// The sub-commands in index order.
std::span<const wchar_t* const> ValueCommandWords();
