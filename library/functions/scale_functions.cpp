/*
 * Applies scalar conversion formulas to the elements of the first argument through shared mapping
 * helpers. Conversions with a reference and a second parameter take defaults for them, and the
 * hearing curves are chosen by a mode.
 */
#include "library/functions/scale_functions.h"

#include <cmath>

#include "dsp/scales/frequency_scales.h"
#include "dsp/weighting/frequency_weighting.h"
#include "dsp/numeric/bark_scale.h"

ZEQ_BUILTIN(BuiltinHz2Bark) { return MapElements(args[0], result, HzToBark); }

ZEQ_BUILTIN(BuiltinBark2Hz) { return MapElements(args[0], result, BarkToHz); }

ZEQ_BUILTIN(BuiltinHz2Mel) { return MapArray(args[0], result, Hz2MelArray); }

ZEQ_BUILTIN(BuiltinMel2Hz) { return MapElements(args[0], result, Mel2Hz); }

ZEQ_BUILTIN(BuiltinHz2ERB) { return MapElements(args[0], result, Hz2ERB); }

ZEQ_BUILTIN(BuiltinERB2Hz) { return MapElements(args[0], result, ERB2Hz); }

// The defaults are a reference of 440 Hz and an offset of 0 cents, so 880 Hz gives 1200.
ZEQ_BUILTIN(BuiltinHz2Cent) { return MapWithParams(argCount, args, result, Hz2Cent, 440.0, 0.0); }

ZEQ_BUILTIN(BuiltinCent2Hz) { return MapWithParams(argCount, args, result, Cent2Hz, 440.0, 0.0); }

ZEQ_BUILTIN(BuiltinLin2Log) { return MapWithParams(argCount, args, result, Lin2Log, 1.0, 20.0); }

ZEQ_BUILTIN(BuiltinLog2Lin) { return MapWithParams(argCount, args, result, Log2Lin, 1.0, 20.0); }

// The mode's half selects the curve (threshold in quiet, A or C weighting),
// its lowest bit the form (dB, or linear).
ZEQ_BUILTIN(BuiltinHTH) {
  const int32_t mode = TruncatedOption(ScalarOr(argCount, args, 1, 0.0));
  if (mode < 0 || mode > 5) return false;
  const bool linear = (mode & 1) != 0;
  if (mode < 2) return MapElements(args[0], result, [linear](double hz) { return HearingThreshold(hz, linear); });
  // Modes 2 and 3 give weighting 0, modes 4 and 5 give weighting 1.
  const int weighting = (mode >> 1) - 1;
  return MapElements(args[0], result, [linear, weighting](double hz) {
    const double gain = FrequencyWeighting(hz, weighting);
    if (linear) return gain;
    // The dB form is an attenuation: a gain of 0.1 gives 20. A gain of 0 has no finite logarithm
    // and gives 80.
    return gain > 0.0 ? -20.0 * std::log10(gain) : 80.0;
  });
}
