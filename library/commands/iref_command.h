#pragma once

#include "library/commands/builtin_command.h"

// IREF file [reference or table ...]: moves an XML FILE item to an element
// path or formats paths of stored positions (I: soft codes). The argument
// checks are here; the XML file's identifier paths and stored positions are
// not in this build yet, so a checked call answers "not built".
int32_t IrefCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t mode, std::wstring& result);
