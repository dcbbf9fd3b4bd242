#pragma once

#include <cstdint>
#include <span>

#include "shell/items/sub_command_table.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"

class CShell;
class CShellDDEConv;

// The SET command of DDECONV items: POKE, REQUEST, ADVISE, STOPADVISE and
// EXECUTE, in index order.
using DdeConvSubCommands = CSubCommandTable<int32_t (*)(CShell&, std::span<const CommandWord>,
                                                        std::span<const OptionEntry>, CShellDDEConv&)>;
const DdeConvSubCommands& DdeConvCommands();
std::span<const wchar_t* const> DdeConvCommandWords();
