#pragma once

#include "library/functions/function_support.h"

// The RASTA band-pass filter over a trajectory, its delay taken out.
ZEQ_BUILTIN(BuiltinRASTA);
