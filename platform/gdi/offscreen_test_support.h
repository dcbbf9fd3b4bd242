#pragma once

#include <functional>
#include <vector>

#include "platform/draw/drawing_context.h"

namespace platform {

class MetafileWriter;

// Lets tests of layers without Qt check real pixels: draws on an offscreen
// RGB image of width x height pixels, first filled with `background`, and
// gives its pixels row after row. Needs a QGuiApplication.
std::vector<Color> PaintOffscreen(int width, int height, Color background,
                                  const std::function<void(DrawingContext&)>& draw);

// The same for a recording played stretched over the whole image, as onto
// a page of finer pixels or of another shape.
std::vector<Color> PlayOffscreen(const MetafileWriter& picture, int width, int height, Color background);

}  // namespace platform
