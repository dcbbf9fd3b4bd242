#pragma once

#include <cstdint>

struct SGraphCommandContext;

// X [source] and Y index [source [kind [view [plot parameters ...]]]]:
// connect the graph's inputs and set up the plot of a Y input.
int32_t SetGraphX(SGraphCommandContext& c);
int32_t SetGraphY(SGraphCommandContext& c);
