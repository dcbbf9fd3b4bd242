#pragma once

#include "library/functions/function_support.h"

// Hierarchical and model-based clustering, and the label routines they share.
ZEQ_BUILTIN(BuiltinHAClust);
ZEQ_BUILTIN(BuiltinModClust);
