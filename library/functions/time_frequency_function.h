#pragma once

#include "library/functions/function_support.h"

// QRTK3(X, mode, ...): time-frequency distributions of Cohen's class of the
// column X, one frame per row (modes 0 to 3 pseudo Wigner-Ville, 4 to 7
// Choi-Williams), or the frames the kit's frame queue cuts from X, one per
// column (modes 8 to 11). The mode's remainder modulo 4 chooses the queue's
// input filter: none, doubled rate, half bandwidth, analytic signal.
ZEQ_BUILTIN(BuiltinQRTK3);
