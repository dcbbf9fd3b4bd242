#pragma once

#include "library/functions/function_support.h"

// Polygons from points (mode 0), the simple polygons of a closed line that
// crosses itself (mode 1) and the union of two polygons (mode 2), each as a
// polygon list.
ZEQ_BUILTIN(BuiltinPGTEST);
