/*
 * Ties the name of each built-in function of the expression language to its handler and to the
 * least and greatest number of arguments it takes: Pi takes none, Mul exactly two, IIR2 three or
 * four. Rows with kOpenArgs in the last place set no fixed maximum. The table is constant data,
 * and constinit makes the compiler reject it if it needed code at start-up, so it can be read
 * during the initialization of other globals. The closing row of null pointers takes the extra
 * element in the array size, so a new function needs its row before that one and
 * kBuiltinFunctionCount raised with it.
 */
#include "library/eval/builtin_function.h"

#include "library/functions/clock_functions.h"
#include "library/functions/clustering_functions.h"
#include "library/functions/complex_functions.h"
#include "library/functions/construction_functions.h"
#include "library/functions/crossing_functions.h"
#include "library/functions/elementary_functions.h"
#include "library/functions/filter_functions.h"
#include "library/functions/formant_functions.h"
#include "library/functions/gaussian_mixture_functions.h"
#include "library/functions/interval_functions.h"
#include "library/functions/order_functions.h"
#include "library/functions/peak_functions.h"
#include "library/functions/period_functions.h"
#include "library/functions/pitch_functions.h"
#include "library/functions/polygon_function.h"
#include "library/functions/prediction_functions.h"
#include "library/functions/random_functions.h"
#include "library/functions/rasta_function.h"
#include "library/functions/scale_functions.h"
#include "library/functions/spectral_functions.h"
#include "library/functions/statistics_functions.h"
#include "library/functions/svd_functions.h"
#include "library/functions/time_frequency_function.h"
#include "library/functions/windowing_functions.h"

// Each function family replaces BuiltinNotBuilt in its rows with its own
// handler. Aliases share one handler: Cols/NCol, Rows/NRow, Avr/Avg,
// StdDev/Dev, Log2Lin/dB, SinX/SinC. Abs and Det part at the scalar: its
// absolute value, against its determinant (the scalar itself).
constinit const SBuiltinFunction BuiltinFunctionTable[kBuiltinFunctionCount + 1] = {
    {L"Cols", BuiltinCols, 1, 1},
    {L"NCol", BuiltinCols, 1, 1},
    {L"Rows", BuiltinRows, 1, 1},
    {L"NRow", BuiltinRows, 1, 1},
    {L"Min", BuiltinMin, 1, kOpenArgs},
    {L"IMin", BuiltinIMin, 1, 1},
    {L"Max", BuiltinMax, 1, kOpenArgs},
    {L"IMax", BuiltinIMax, 1, 1},
    {L"Sum", BuiltinSum, 1, 4},
    {L"WSum", BuiltinWSum, 4, 7},
    {L"Avr", BuiltinAvr, 1, kOpenArgs},
    {L"Avg", BuiltinAvr, 1, kOpenArgs},
    {L"Var", BuiltinVar, 1, 2},
    {L"StdDev", BuiltinStdDev, 1, 1},
    {L"Dev", BuiltinStdDev, 1, 1},
    {L"Corr", BuiltinCorr, 1, 2},
    {L"Hz2Bark", BuiltinHz2Bark, 1, 1},
    {L"Bark2Hz", BuiltinBark2Hz, 1, 1},
    {L"Hz2Mel", BuiltinHz2Mel, 1, 1},
    {L"Mel2Hz", BuiltinMel2Hz, 1, 1},
    {L"Hz2ERB", BuiltinHz2ERB, 1, 1},
    {L"ERB2Hz", BuiltinERB2Hz, 1, 1},
    {L"Hz2Cent", BuiltinHz2Cent, 1, 3},
    {L"Cent2Hz", BuiltinCent2Hz, 1, 3},
    {L"Lin2Log", BuiltinLin2Log, 1, 3},
    {L"Log2Lin", BuiltinLog2Lin, 1, 3},
    {L"dB", BuiltinLog2Lin, 1, 3},
    {L"Sin", BuiltinSin, 1, 1},
    {L"ASin", BuiltinASin, 1, 1},
    {L"Cos", BuiltinCos, 1, 1},
    {L"ACos", BuiltinACos, 1, 1},
    {L"Tan", BuiltinTan, 1, 1},
    {L"ATan", BuiltinATan, 1, 1},
    {L"Exp", BuiltinExp, 1, 1},
    {L"Log", BuiltinLog, 1, 2},
    {L"Ln", BuiltinLn, 1, 1},
    {L"Ld", BuiltinLd, 1, 1},
    {L"Sqrt", BuiltinSqrt, 1, 1},
    {L"CorrFun", BuiltinCorrFun, 1, 4},
    {L"Fill", BuiltinFill, 1, 3},
    {L"VSubC", BuiltinVSubC, 3, 5},
    {L"VSubN", BuiltinVSubN, 1, 3},
    {L"Abs", BuiltinAbs, 1, 1},
    {L"Det", BuiltinDet, 1, 1},
    {L"QDet", BuiltinQDet, 1, 1},
    {L"Absv", BuiltinAbsv, 1, 1},
    {L"Pi", BuiltinPi, 0, 0},
    {L"E", BuiltinE, 0, 0},
    {L"Trn", BuiltinTrn, 1, 1},
    {L"Mul", BuiltinMul, 2, 2},
    {L"Inv", BuiltinInv, 1, 1},
    {L"Rand", BuiltinRand, 0, 3},
    {L"GRand", BuiltinGRand, 0, 5},
    {L"Sample", BuiltinSample, 2, 2},
    {L"Int", BuiltinInt, 1, 2},
    {L"Floor", BuiltinFloor, 1, 1},
    {L"Round", BuiltinRound, 1, 1},
    {L"Sign", BuiltinSign, 1, 1},
    {L"SinX", BuiltinSinX, 1, 1},
    {L"SinC", BuiltinSinX, 1, 1},
    {L"VVGet", BuiltinVVGet, 1, 4},
    {L"VVSet", BuiltinVVSet, 2, 5},
    {L"VV", BuiltinVV, 2, kOpenArgs},
    {L"VVCat", BuiltinVVCat, 2, kOpenArgs},
    {L"VMCol", BuiltinVMCol, 2, kOpenArgs},
    {L"VMRow", BuiltinVMRow, 2, kOpenArgs},
    {L"Interp", BuiltinInterp, 2, kOpenArgs},
    {L"CR2P", BuiltinCR2P, 1, 1},
    {L"CP2R", BuiltinCP2R, 1, 1},
    {L"CR2Len", BuiltinCR2Len, 1, 1},
    {L"CR2Phi", BuiltinCR2Phi, 1, 1},
    {L"CGet", BuiltinCGet, 2, 2},
    {L"CSet", BuiltinCSet, 2, 2},
    {L"CDot", BuiltinCDot, 1, 2},
    {L"Conj", BuiltinConj, 1, 1},
    {L"CTrn", BuiltinCTrn, 1, 1},
    {L"CMul", BuiltinCMul, 2, 2},
    {L"CMulV", BuiltinCMulV, 2, 2},
    {L"Window", BuiltinWindow, 2, 4},
    {L"WHanning", BuiltinWHanning, 1, 3},
    {L"WHamming", BuiltinWHamming, 1, 3},
    {L"WBartlett", BuiltinWBartlett, 1, 3},
    {L"WTapRect", BuiltinWTapRect, 1, 3},
    {L"WNutTall", BuiltinWNutTall, 1, 3},
    {L"WFlatTop", BuiltinWFlatTop, 1, 3},
    {L"WBlackman", BuiltinWBlackman, 1, 3},
    {L"WKaiser", BuiltinWKaiser, 1, 3},
    {L"WGauss", BuiltinWGauss, 1, 3},
    {L"FFT", BuiltinFFT, 1, 2},
    {L"IFFT", BuiltinIFFT, 1, 1},
    {L"DFT", BuiltinDFT, 1, 2},
    {L"Cepstrum", BuiltinCepstrum, 1, 3},
    {L"LPC", BuiltinLPC, 1, kOpenArgs},
    {L"DCT", BuiltinDCT, 1, 3},
    {L"Hist", BuiltinHist, 2, 4},
    {L"Select", BuiltinSelect, 4, 4},
    {L"Sort", BuiltinSort, 2, 3},
    {L"Median", BuiltinMedian, 1, 2},
    {L"IPeak", BuiltinIPeak, 1, 6},
    {L"QInterp", BuiltinQInterp, 3, 4},
    {L"ZCross", BuiltinZCross, 1, 4},
    {L"Dist", BuiltinDist, 1, 2},
    {L"Init", BuiltinInit, 1, 3},
    {L"IIR1", BuiltinIIR1, 2, kOpenArgs},
    {L"IIR2", BuiltinIIR2, 3, 4},
    {L"FIR1", BuiltinFIR1, 3, kOpenArgs},
    {L"FIR2", BuiltinFIR2, 3, 4},
    {L"HTH", BuiltinHTH, 1, 2},
    {L"ASeg1", BuiltinASeg1, 4, kOpenArgs},
    {L"RPoly", BuiltinRPoly, 2, 2},
    {L"RPolyReg", BuiltinRPolyReg, 2, 3},
    {L"Smooth", BuiltinSmooth, 1, kOpenArgs},
    {L"YDiff", BuiltinYDiff, 1, kOpenArgs},
    {L"YInt", BuiltinYInt, 1, kOpenArgs},
    {L"Ticks2F1", BuiltinTicks2F1, 3, 5},
    {L"ASp2OSp", BuiltinASp2OSp, 3, 6},
    {L"Sig2OSp", BuiltinSig2OSp, 3, 6},
    {L"OTrack1", BuiltinOTrack1, 4, 6},
    {L"ZFFunc1", BuiltinZFFunc1, 4, 6},
    {L"ModClust", BuiltinModClust, 1, kOpenArgs},
    {L"HAClust", BuiltinHAClust, 1, kOpenArgs},
    {L"EM", BuiltinEM, 10, 10},
    {L"Density", BuiltinDensity, 7, 9},
    {L"SVD", BuiltinSVD, 1, kOpenArgs},
    {L"RASTA", BuiltinRASTA, 1, 2},
    {L"SPPEAKS", BuiltinSPPEAKS, 1, kOpenArgs},
    {L"FORMANTS", BuiltinFORMANTS, 5, kOpenArgs},
    {L"F0AC", BuiltinF0AC, 2, kOpenArgs},
    {L"QRTK1", BuiltinQRTK1, 0, kOpenArgs},
    {L"QRTK2", BuiltinQRTK2, 0, kOpenArgs},
    {L"QRTK3", BuiltinQRTK3, 0, kOpenArgs},
    {L"PGTEST", BuiltinPGTEST, 0, kOpenArgs},
    {L"limit", BuiltinLimit, 3, 3},
    {L"limitlow", BuiltinLimitLow, 2, 2},
    {L"limithigh", BuiltinLimitHigh, 2, 2},
    {nullptr, nullptr, 0, 0},
};

bool BuiltinNotBuilt(CExEval&, int32_t, CNumMatrix*, CNumMatrix&) { return false; }
