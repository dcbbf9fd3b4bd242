#pragma once

#include <cstdint>

struct SGraphCommandContext;

// Labels, scales and grid, and the ranges of the three axes.
int32_t SetGraphAxis(SGraphCommandContext& c);
int32_t SetGraphFrame(SGraphCommandContext& c);
int32_t SetGraphXScale(SGraphCommandContext& c);
int32_t SetGraphYScale(SGraphCommandContext& c);
int32_t SetGraphZScale(SGraphCommandContext& c);
