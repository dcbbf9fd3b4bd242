#pragma once

#include "library/functions/function_support.h"

// Frequency scales, level conversions, hearing threshold and weightings,
// element by element.
ZEQ_BUILTIN(BuiltinHz2Bark);
ZEQ_BUILTIN(BuiltinBark2Hz);
ZEQ_BUILTIN(BuiltinHz2Mel);
ZEQ_BUILTIN(BuiltinMel2Hz);
ZEQ_BUILTIN(BuiltinHz2ERB);
ZEQ_BUILTIN(BuiltinERB2Hz);
ZEQ_BUILTIN(BuiltinHz2Cent);
ZEQ_BUILTIN(BuiltinCent2Hz);
ZEQ_BUILTIN(BuiltinLin2Log);
ZEQ_BUILTIN(BuiltinLog2Lin);
ZEQ_BUILTIN(BuiltinHTH);
