#pragma once

#include <span>

#include "shell/items/sub_command_table.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"

class CShell;
class CShellFile;
class CFileCommandItems;

// SET on a FILE item: words[0] is the item's name, words[1] the
// sub-command, the rest its arguments. Holds the item's lock for the shell
// during the statement (LOCK keeps it, UNLOCK gives it back, TRYLOCK never
// waits). The items access finds the tables and other items that arguments
// name, and runs encoded copies; without it those arguments count as
// naming no item. Returns the statement's return code.
int SetFileCommand(CShell* shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                   CShellFile* item, CFileCommandItems* items);

// STATUS DELETE ... TRYLOCK, in the index order of EFileSubCommand. The
// argument bounds of the XML sub-commands hold on XML items only.
const CSubCommandKeywords& FileCommands();
// The sub-commands in index order.
std::span<const wchar_t* const> FileCommandWords();
