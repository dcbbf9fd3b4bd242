#pragma once

#include "library/commands/builtin_command.h"

// LOAD and UNLOAD: the mode is the kind (0 MACROCODE, 1 SPUCODE,
// 2 SOUNDFILE, 3 SOURCECODE), argument 0 the kind word.
int32_t LoadCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t mode, std::wstring& result);
int32_t UnloadCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                      int32_t mode, std::wstring& result);
