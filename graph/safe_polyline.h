#pragma once

#include <span>

#include "platform/draw/drawing_context.h"

// A polyline of any length, drawn in runs of at most 1000 points that share
// their end points; a single point is one pixel in the colour.
void SafePolyline(platform::DrawingContext& dc, std::span<const platform::Point> points,
                  platform::Color color);
