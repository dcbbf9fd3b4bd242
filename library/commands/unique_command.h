#pragma once

#include "library/commands/builtin_command.h"

// UNIQUE [directory [extension [random [digits [start]]]]]: a number text
// that names no file yet in the directory (with the extension, or with any
// extension for "*"). The name is taken by creating an empty file of it
// exclusively, so two callers never get the same name; 244 when none is
// free within the tries. The current directory stays as it is.
int32_t UniqueCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                      int32_t mode, std::wstring& result);
