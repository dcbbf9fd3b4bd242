#pragma once

#include "library/commands/builtin_command.h"

// READ, READVAR, READSTR, READTAB (modes 0 to 3): takes a text from a FILE
// item, a variable, a word or a TABLE item and distributes it over the
// template words that follow the source arguments; #READ becomes the number
// of variables assigned. PARSECELLMESSAGE and PARSECELLMSG (mode 4) split a
// cell-editing message.
int32_t ReadCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t mode, std::wstring& result);
