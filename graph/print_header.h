#pragma once

#include <string>

#include "graph/print_layout.h"
#include "platform/draw/drawing_context.h"

// The band at the top of every printed page: the program's logo, the text
// beside it in 10-point type, and a rule under both, in device units of the
// page. The band is headerCm high.
void DrawPrintHeader(platform::DrawingContext& dc, const SPrintDevice& device, const std::wstring& text,
                     float headerCm);

// The logo, width twice its height, drawn into the rectangle.
void DrawPrintLogo(platform::DrawingContext& dc, const platform::Rect& rect);
