#pragma once

#include <memory>

#include "library/commands/builtin_command.h"

// EVAL (mode 0) and EVALCHECK (mode 1): the words joined are an expression.
// A scalar value goes straight to the statement's assignment when it takes
// one (the result stays empty); any other value is stored as a numeric
// temporary whose name is the result.
int32_t EvalCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t mode, std::wstring& result);

// The words of an EVAL or EVALCHECK statement compiled as a scalar
// expression over its variables; none when they are not one (items, calls,
// inline commands ...).
std::shared_ptr<const CCompiledWords> CompileEvalWords(const MacroStatement& statement);
