#pragma once

#include "library/functions/function_support.h"

// Spectral transforms of columns: the power-of-two real FFT and its inverse,
// the DFT of any even length, the real cepstrum and the orthonormal DCT.
ZEQ_BUILTIN(BuiltinFFT);
ZEQ_BUILTIN(BuiltinIFFT);
ZEQ_BUILTIN(BuiltinDFT);
ZEQ_BUILTIN(BuiltinCepstrum);
ZEQ_BUILTIN(BuiltinDCT);
