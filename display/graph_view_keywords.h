#pragma once

#include <cstdint>

struct SGraphCommandContext;

// The views shown, their orientation, the overview switch and printing.
int32_t SetGraphSplitters(SGraphCommandContext& c);
int32_t SetGraphOrientation(SGraphCommandContext& c);
int32_t SetGraphOverview(SGraphCommandContext& c);
int32_t SetGraphPrint(SGraphCommandContext& c);
