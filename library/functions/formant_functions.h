#pragma once

#include "library/functions/function_support.h"

// Formant tracks from per-frame candidates, one column per formant range.
ZEQ_BUILTIN(BuiltinFORMANTS);
