#pragma once

#include <span>

#include "shell/items/sub_command_table.h"

// The SET command of IP items: CONNECT, RESET, SEND and RECEIVE, in index
// order.
const CSubCommandKeywords& IpCommands();
std::span<const wchar_t* const> IpCommandWords();
