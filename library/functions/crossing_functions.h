#pragma once

#include "library/functions/function_support.h"

// The course of a curve: zero crossings with hysteresis (count, rate,
// frequency, period) and segments where it rises above thresholds.
ZEQ_BUILTIN(BuiltinZCross);
ZEQ_BUILTIN(BuiltinASeg1);
