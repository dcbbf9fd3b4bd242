/*
 * Both axis keywords return rc::kCommandNotBuilt without reading their context.
 */
#include "display/graph_input_keywords.h"

#include "display/graph_command_context.h"

int32_t SetGraphX(SGraphCommandContext&) { return rc::kCommandNotBuilt; }
int32_t SetGraphY(SGraphCommandContext&) { return rc::kCommandNotBuilt; }
