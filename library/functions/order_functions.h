#pragma once

#include "library/functions/function_support.h"

// Order analysis of rotating machines: rotation frequency from a tachometer
// signal, order spectra, order tracks and tonal power in order bands.
ZEQ_BUILTIN(BuiltinTicks2F1);
ZEQ_BUILTIN(BuiltinASp2OSp);
ZEQ_BUILTIN(BuiltinSig2OSp);
ZEQ_BUILTIN(BuiltinOTrack1);
ZEQ_BUILTIN(BuiltinZFFunc1);
