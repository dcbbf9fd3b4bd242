#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "shell/language/command_options.h"
#include "shell/language/command_words.h"
#include "shell/language/compiled_words.h"

class CShell;
class KeywordTable;

// A command's work, run in the executing shell: argc argument words (after
// option extraction, the command name not among them), the statement's
// options, the mode and the statement's value. Returns a return code.
using CommandHandler = int32_t (*)(CShell& shell, int32_t argc, std::span<CommandWord> argv,
                                   std::span<const OptionEntry> options, int32_t mode, std::wstring& result);

// How the executor prepares a built-in command's arguments and what the
// statement yields.
struct SBuiltinCommand {
  const wchar_t* m_pszName = nullptr;   // the command word
  CommandHandler m_pfnHandler = nullptr;
  bool m_bOptions = false;              // take option letters out first
  int32_t m_nMinArgs = 0;               // after option extraction
  int32_t m_nMode = 0;                  // passed when there are no sub-keywords
  const KeywordTable* m_pSubKeywords = nullptr;  // the first argument selects the mode
  const wchar_t* m_pszResultVar = nullptr;       // the value after success
  const wchar_t* m_pszDefault = nullptr;         // the value after a failure
  WordsCompiler m_pfnCompileWords = nullptr;     // compiles a statement's words when parsed
};

// Runs a command statement's words (those after the command name) through
// the record: options, argument count (2), sub-keyword (64), the handler,
// then the statement's value. bSoft tells whether the code is soft.
int32_t InvokeBuiltinCommand(CShell& shell, const SBuiltinCommand& command, std::span<CommandWord> words,
                             std::wstring& value, bool& bSoft);
