#pragma once

#include <cstdint>

struct SGraphCommandContext;

// Print [CLIPBOARD | PRINTER | file] /P /S /E /B /G: the graph's picture on
// the clipboard, the printer or in a file; 454 when that failed.
int32_t SetGraphPrint(SGraphCommandContext& c);
