#pragma once

#include <span>

#include "shell/items/sub_command_table.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"

class CShell;
class CShellTable;

// The SET command of TABLE items: word 0 the table's name, word 1 a row
// position ("*" or a number) or a sub-command, then its arguments. Returns
// the statement's return code; with pWhy, what a refused word should have
// been goes there ("'word' should be ...").
int SetTableCommand(CShell* shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                    CShellTable* table, std::wstring* pWhy = nullptr);

// COPY: words from COPY on. Runs with the table's item lock already held.
int CopyTableCommand(CShell* shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                     CShellTable& table);

// DEFINE CONFIG ... TRYLOCK: the sub-commands in index order.
const CSubCommandKeywords& TableCommands();
std::span<const wchar_t* const> TableCommandWords();
// Ascending Descending: the SORT directions.
std::span<const wchar_t* const> SortDirectionWords();

// The soft twin of a code of the table commands; other codes unchanged.
int TableSoftCode(int code);
