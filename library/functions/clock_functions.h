#pragma once

#include "library/functions/function_support.h"

// Event channels recorded against separate clocks: mode 0 one channel's kept
// events (time, local rate, merged index), mode 1 its merged list (time,
// position); modes 2 to 4 the offsets after aligning to channel 0, to the
// best or to a mean reference, modes 5 to 7 the aligned curves; mode 8 runs
// the resamplers of every channel against the mean reference.
ZEQ_BUILTIN(BuiltinQRTK2);
