#pragma once

#include <span>
#include <string>

#include "items/table/refused_item.h"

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

// What a COPY or a paste could not write: the first cell (the cell, the
// source's text, and the code the table gave), and the rows taken where the
// table or memory took no more.
struct SRefusedCopy {
  SRefusedItem m_cell;
  int m_nCode = 0;
  SRowsTaken m_rows;
};

// COPY: words from COPY on. Runs with the table's item lock already held;
// answers the last cell's code and notes the first refused cell. A row the
// table or memory does not take ends the copy (414, or the refusal thrown
// on): the rows before it stay, a row half filled is taken back.
int CopyTableCommand(CShell* shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                     CShellTable& table, SRefusedCopy& refused);
// "SET of table t COPY: row 3, field y: the field does not take 'zz' (code
// 154)" and "SET of table t COPY: 3 of 20 rows taken; the table took no
// more"; nothing when all went in. Called once the table's lock is given
// back, as the log takes the environment's.
void LogRefusedCopy(CShell& shell, const std::wstring& tableName, std::wstring_view subCommand,
                    const CShellTable& table, const SRefusedCopy& refused);

// DEFINE CONFIG ... TRYLOCK: the sub-commands in index order.
const CSubCommandKeywords& TableCommands();
std::span<const wchar_t* const> TableCommandWords();
// Ascending Descending: the SORT directions.
std::span<const wchar_t* const> SortDirectionWords();

// The soft twin of a code of the table commands; other codes unchanged.
int TableSoftCode(int code);
