#pragma once

#include "library/functions/function_support.h"

// A signal that repeats with a known period (its values, or its first
// differences unless s is exactly 1): mode 0 its template (mean and
// deviation of every phase), mode 1 the likelihood of every circular shift
// against a template, mode 2 the most likely shift (or -1), mode 3 the
// signal divided by the template's periodic pattern.
ZEQ_BUILTIN(BuiltinQRTK1);
