/*
 * Holds one compiler function per built-in command index, which parsed statements look up by their
 * command. Registration and lookup meet only in a shared table of atomics, so a lookup finds just
 * what was registered before it.
 */
#include "shell/language/compiled_words.h"

#include <array>
#include <atomic>

#include "shell/language/builtin_command_names.h"
#include "shell/language/macro_statement.h"

namespace {

// Written once at start-up, read by whichever thread parses a statement.
std::array<std::atomic<WordsCompiler>, kBuiltinCommandCount>& Compilers() {
  // Value-initialised, so a command without a registered compiler reads as null and its statements
  // get no compiled form.
  static std::array<std::atomic<WordsCompiler>, kBuiltinCommandCount> compilers{};
  return compilers;
}

}  // namespace

void RegisterWordsCompiler(int nCommand, WordsCompiler pfnCompile) {
  if (nCommand >= 0 && static_cast<size_t>(nCommand) < kBuiltinCommandCount)
    Compilers()[static_cast<size_t>(nCommand)].store(pfnCompile, std::memory_order_release);
}

std::shared_ptr<const CCompiledWords> CompileWords(const MacroStatement& statement) {
  const int nCommand = statement.m_nArgument;
  if (!(statement.m_nType & kStatementBuiltin) || nCommand < 0 || static_cast<size_t>(nCommand) >= kBuiltinCommandCount)
    return nullptr;
  // Acquire pairs with the release store in RegisterWordsCompiler.
  WordsCompiler pfnCompile = Compilers()[static_cast<size_t>(nCommand)].load(std::memory_order_acquire);
  return pfnCompile ? pfnCompile(statement) : nullptr;
}
