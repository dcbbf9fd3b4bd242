#pragma once

#include "library/commands/builtin_command.h"

// SYSTEM (mode 0), SYSTEMX (1), SYSTEMCALL (2), SYSTEMCALLX (3): runs a
// program with its arguments as one argument vector, opens a document or
// help file, or makes or removes a directory. The X forms do not wait for
// the program; the CALL forms report the soft twins of the failure codes.
// A program that cannot be started fails with 9; a program's exit code
// goes to the shell variable XRC, and a waited-for exit code other than 0
// gives 430 (431).
int32_t SystemCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                      int32_t mode, std::wstring& result);
