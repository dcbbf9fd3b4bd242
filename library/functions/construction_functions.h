#pragma once

#include "library/functions/function_support.h"

// Building, cutting, joining and rearranging vectors and matrices, selection
// by condition, polynomials, smoothing, differences and running integrals.
ZEQ_BUILTIN(BuiltinFill);
ZEQ_BUILTIN(BuiltinInit);
ZEQ_BUILTIN(BuiltinVSubC);
ZEQ_BUILTIN(BuiltinVSubN);
ZEQ_BUILTIN(BuiltinTrn);
ZEQ_BUILTIN(BuiltinMul);
ZEQ_BUILTIN(BuiltinVVGet);
ZEQ_BUILTIN(BuiltinVVSet);
ZEQ_BUILTIN(BuiltinVV);
ZEQ_BUILTIN(BuiltinVVCat);
ZEQ_BUILTIN(BuiltinVMCol);
ZEQ_BUILTIN(BuiltinVMRow);
ZEQ_BUILTIN(BuiltinInterp);
ZEQ_BUILTIN(BuiltinSelect);
ZEQ_BUILTIN(BuiltinRPoly);
ZEQ_BUILTIN(BuiltinRPolyReg);
ZEQ_BUILTIN(BuiltinSmooth);
ZEQ_BUILTIN(BuiltinYDiff);
ZEQ_BUILTIN(BuiltinYInt);
