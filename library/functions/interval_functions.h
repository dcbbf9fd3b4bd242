#pragma once

#include "library/functions/function_support.h"

// Sums over intervals, histograms, sorting and quantiles.
ZEQ_BUILTIN(BuiltinSum);
ZEQ_BUILTIN(BuiltinWSum);
ZEQ_BUILTIN(BuiltinHist);
ZEQ_BUILTIN(BuiltinSort);
ZEQ_BUILTIN(BuiltinMedian);
