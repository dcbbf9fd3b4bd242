#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CShell;
struct MacroStatement;

// What a built-in command compiled from a statement's words when the
// statement was parsed, so that the statement can run without expanding its
// words to text and splitting them again. Immutable: the statements of a
// section are shared by the shells of several threads.
class CCompiledWords {
 public:
  virtual ~CCompiledWords() = default;
  // Runs the command on the compiled words: true with the statement's value
  // and return code, exactly as the command gives them for the expanded
  // words. False, having changed nothing, when the compiled form cannot serve
  // this time (a variable's value is not what it was compiled for).
  virtual bool Run(CShell& shell, std::wstring& value, int32_t& nCode) const = 0;
};

// Compiles the words of a statement bound to the command (kStatementBuiltin);
// none when they lie outside what the command compiles.
using WordsCompiler = std::shared_ptr<const CCompiledWords> (*)(const MacroStatement& statement);

// Registers the compiler of the command at that index of
// kBuiltinCommandNames; statements parsed from then on are compiled.
void RegisterWordsCompiler(int nCommand, WordsCompiler pfnCompile);
// The bound command's compiled form of the statement's words, or none.
std::shared_ptr<const CCompiledWords> CompileWords(const MacroStatement& statement);
