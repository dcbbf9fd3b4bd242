#pragma once

#include "library/commands/builtin_command.h"

// ENV: the process environment's variable of that name, upper-cased (240).
int32_t EnvCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                   int32_t mode, std::wstring& result);
// PWD: changes the process's current directory to the argument when given
// (241), then yields it without a trailing separator.
int32_t PwdCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                   int32_t mode, std::wstring& result);
// SYSINFO: "%8.8lX" of the process id, the computer, the user and the
// system version, separated by ";".
int32_t SysInfoCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                       int32_t mode, std::wstring& result);
// DRIVE [letter [unit]]: the drive list, or a drive's volume name. Paths
// here have no drive letters: the list is empty and every letter names a
// drive that is not there (245 for a character that is no letter; the
// "not found" code, soft with S).
int32_t DriveCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                     int32_t mode, std::wstring& result);
