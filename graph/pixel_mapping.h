#pragma once

#include <span>

#include "platform/draw/drawing_context.h"

// Maps values to pixel columns: min to rect.left, max to rect.right - 1
// (rounding to nearest, ties to even). Values far outside land far outside.
void MapValuesToPixelsX(std::span<const double> values, std::span<int> out, double min, double max,
                        const platform::Rect& rect);
// Maps values to pixel rows, larger values higher: min to rect.bottom, max to rect.top + 1.
void MapValuesToPixelsY(std::span<const double> values, std::span<int> out, double min, double max,
                        const platform::Rect& rect);

// The rectangle placed at the same fractions of target as rect has in reference.
platform::Rect MapRectProportional(const platform::Rect& rect, const platform::Rect& reference,
                                   const platform::Rect& target);
