#pragma once

#include <string>

#include "library/functions/function_support.h"

// Training of Gaussian mixtures with diagonal covariances (EM) and the
// log-likelihood of frames under such a mixture (Density).
ZEQ_BUILTIN(BuiltinEM);
ZEQ_BUILTIN(BuiltinDensity);

// Writes a vector one element per line, a matrix one row per line (tab after
// every element), numbers as their shortest text, into a new file of the
// folder named by the time of day (hh-mm-ssmmm.txt). The path written, or
// empty on failure, which leaves no file and puts the path and the
// system's reason into why.
std::wstring WriteMatrixDump(const CNumMatrix& m, const std::wstring& folder, std::wstring& why);
