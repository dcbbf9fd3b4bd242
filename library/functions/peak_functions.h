#pragma once

#include "library/functions/function_support.h"

// Maxima of curves such as spectra: indices of peaks that stand out over a
// neighbourhood, parabolic refinement of given maxima, and spectral peaks
// (and shoulders) with sub-sample positions.
ZEQ_BUILTIN(BuiltinIPeak);
ZEQ_BUILTIN(BuiltinQInterp);
ZEQ_BUILTIN(BuiltinSPPEAKS);
