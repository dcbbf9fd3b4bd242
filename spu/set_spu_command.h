#pragma once

#include "shell/items/sub_command_table.h"

// The SET command of SPU items: EXIT, STOP and RUN, each with an optional
// count, in index order.
const CSubCommandKeywords& SpuCommands();
