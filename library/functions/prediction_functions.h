#pragma once

#include "library/functions/function_support.h"

// Linear prediction of one frame: its spectral envelope, predictor,
// reflection coefficients, tube areas or radii.
ZEQ_BUILTIN(BuiltinLPC);
