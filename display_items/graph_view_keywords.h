#pragma once

#include <cstdint>

struct SGraphCommandContext;

// The views shown, their orientation and the overview switch.
int32_t SetGraphSplitters(SGraphCommandContext& c);
int32_t SetGraphOrientation(SGraphCommandContext& c);
int32_t SetGraphOverview(SGraphCommandContext& c);
