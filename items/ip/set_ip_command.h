#pragma once

#include <cstdint>
#include <span>

#include "shell/items/sub_command_table.h"
#include "shell/language/command_options.h"
#include "shell/language/command_words.h"

class CShell;
class CShellIP;

// The SET command of IP items: CONNECT, RESET, SEND and RECEIVE, in index
// order.
using IpSubCommands = CSubCommandTable<int32_t (*)(CShell&, std::span<const CommandWord>,
                                                   std::span<const OptionEntry>, CShellIP&)>;
const IpSubCommands& IpCommands();
std::span<const wchar_t* const> IpCommandWords();
