#pragma once

#include "library/functions/function_support.h"

// Complex matrices as real ones of twice the rows: in every column, row 2i
// holds the real part and row 2i + 1 the imaginary part of element i.
ZEQ_BUILTIN(BuiltinCR2P);
ZEQ_BUILTIN(BuiltinCP2R);
ZEQ_BUILTIN(BuiltinCR2Len);
ZEQ_BUILTIN(BuiltinCR2Phi);
ZEQ_BUILTIN(BuiltinCGet);
ZEQ_BUILTIN(BuiltinCSet);
ZEQ_BUILTIN(BuiltinCDot);
ZEQ_BUILTIN(BuiltinConj);
ZEQ_BUILTIN(BuiltinCTrn);
ZEQ_BUILTIN(BuiltinCMul);
ZEQ_BUILTIN(BuiltinCMulV);
