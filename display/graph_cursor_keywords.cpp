/*
 * Answers the eight graph keywords for cursors, popups and markers with rc::kCommandNotBuilt; the
 * context parameter is left unnamed because no handler reads it, so a call changes nothing in the
 * graph and reports only that code.
 */
#include "display/graph_cursor_keywords.h"

#include "display/graph_command_context.h"

// Placeholders until the cursor, popup and marker keywords are written.
int32_t SetGraphCursorMode(SGraphCommandContext&) { return rc::kCommandNotBuilt; }
int32_t SetGraphCursorPosition(SGraphCommandContext&) { return rc::kCommandNotBuilt; }
int32_t SetGraphAddPopup(SGraphCommandContext&) { return rc::kCommandNotBuilt; }
int32_t SetGraphSetPopup(SGraphCommandContext&) { return rc::kCommandNotBuilt; }
int32_t SetGraphDeletePopup(SGraphCommandContext&) { return rc::kCommandNotBuilt; }
int32_t SetGraphAddMarker(SGraphCommandContext&) { return rc::kCommandNotBuilt; }
int32_t SetGraphDeleteMarker(SGraphCommandContext&) { return rc::kCommandNotBuilt; }
int32_t SetGraphPlayCursor(SGraphCommandContext&) { return rc::kCommandNotBuilt; }
