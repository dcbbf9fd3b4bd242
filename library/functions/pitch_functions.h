#pragma once

#include "library/functions/function_support.h"

// The fundamental frequency per frame by autocorrelation; 0 where unvoiced.
ZEQ_BUILTIN(BuiltinF0AC);
