#pragma once

#include "library/functions/function_support.h"

// Window curves, or matrices whose columns are weighted by one: Window takes
// the type by number, the others each stand for one type.
ZEQ_BUILTIN(BuiltinWindow);
ZEQ_BUILTIN(BuiltinWHanning);
ZEQ_BUILTIN(BuiltinWHamming);
ZEQ_BUILTIN(BuiltinWBartlett);
ZEQ_BUILTIN(BuiltinWTapRect);
ZEQ_BUILTIN(BuiltinWNutTall);
ZEQ_BUILTIN(BuiltinWFlatTop);
ZEQ_BUILTIN(BuiltinWBlackman);
ZEQ_BUILTIN(BuiltinWKaiser);
ZEQ_BUILTIN(BuiltinWGauss);
