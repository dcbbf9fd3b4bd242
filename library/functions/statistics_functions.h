/*
 * Declares the statistics built-ins through the macro that also opens a built-in's definition,
 * which keeps declaration and definition in step.
 */
#pragma once

#include "library/functions/function_support.h"

// Shape, extremes, moments, correlation and distances.
ZEQ_BUILTIN(BuiltinCols);
ZEQ_BUILTIN(BuiltinRows);
ZEQ_BUILTIN(BuiltinMin);
ZEQ_BUILTIN(BuiltinMax);
ZEQ_BUILTIN(BuiltinIMin);
ZEQ_BUILTIN(BuiltinIMax);
ZEQ_BUILTIN(BuiltinAvr);
ZEQ_BUILTIN(BuiltinVar);
ZEQ_BUILTIN(BuiltinStdDev);
ZEQ_BUILTIN(BuiltinCorr);
ZEQ_BUILTIN(BuiltinCorrFun);
ZEQ_BUILTIN(BuiltinDist);
