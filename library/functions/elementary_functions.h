#pragma once

#include "library/functions/function_support.h"

// Trigonometry, exponentials and logarithms, roots, magnitudes, determinant
// and inverse, constants, rounding, sign, cardinal sine and clamping.
ZEQ_BUILTIN(BuiltinSin);
ZEQ_BUILTIN(BuiltinASin);
ZEQ_BUILTIN(BuiltinCos);
ZEQ_BUILTIN(BuiltinACos);
ZEQ_BUILTIN(BuiltinTan);
ZEQ_BUILTIN(BuiltinATan);
ZEQ_BUILTIN(BuiltinExp);
ZEQ_BUILTIN(BuiltinLog);
ZEQ_BUILTIN(BuiltinLn);
ZEQ_BUILTIN(BuiltinLd);
ZEQ_BUILTIN(BuiltinSqrt);
ZEQ_BUILTIN(BuiltinAbs);
ZEQ_BUILTIN(BuiltinDet);
ZEQ_BUILTIN(BuiltinQDet);
ZEQ_BUILTIN(BuiltinAbsv);
ZEQ_BUILTIN(BuiltinPi);
ZEQ_BUILTIN(BuiltinE);
ZEQ_BUILTIN(BuiltinInv);
ZEQ_BUILTIN(BuiltinInt);
ZEQ_BUILTIN(BuiltinFloor);
ZEQ_BUILTIN(BuiltinRound);
ZEQ_BUILTIN(BuiltinSign);
ZEQ_BUILTIN(BuiltinSinX);
ZEQ_BUILTIN(BuiltinLimit);
ZEQ_BUILTIN(BuiltinLimitLow);
ZEQ_BUILTIN(BuiltinLimitHigh);
