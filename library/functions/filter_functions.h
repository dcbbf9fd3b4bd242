#pragma once

#include "library/functions/function_support.h"

// Digital filters: IIR1 and FIR1 design one from band edges (coefficients, or
// signals filtered); IIR2 and FIR2 run given coefficients over a block of
// samples, carrying the filter state in an argument that is written back.
ZEQ_BUILTIN(BuiltinIIR1);
ZEQ_BUILTIN(BuiltinIIR2);
ZEQ_BUILTIN(BuiltinFIR1);
ZEQ_BUILTIN(BuiltinFIR2);
