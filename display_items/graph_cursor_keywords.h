#pragma once

#include <cstdint>

struct SGraphCommandContext;

// The GRAPH command's keywords for the measuring cursors, the play cursor,
// the popup menu, and segment, marker and meta-segment marks.
int32_t SetGraphCursorMode(SGraphCommandContext& c);
int32_t SetGraphCursorPosition(SGraphCommandContext& c);
int32_t SetGraphAddPopup(SGraphCommandContext& c);
int32_t SetGraphSetPopup(SGraphCommandContext& c);
int32_t SetGraphDeletePopup(SGraphCommandContext& c);
int32_t SetGraphAddMarker(SGraphCommandContext& c);
int32_t SetGraphDeleteMarker(SGraphCommandContext& c);
int32_t SetGraphPlayCursor(SGraphCommandContext& c);
