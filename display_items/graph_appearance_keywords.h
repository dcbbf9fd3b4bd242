#pragma once

#include <cstdint>

struct SGraphCommandContext;

// The look of marks and view texts, backgrounds, legend and title.
int32_t SetGraphMarkers(SGraphCommandContext& c);
int32_t SetGraphBgColors(SGraphCommandContext& c);
int32_t SetGraphLegend(SGraphCommandContext& c);
int32_t SetGraphTitle(SGraphCommandContext& c);
