/*
 * Turns an error number into a fixed wide-character text by using it as an index into a constant
 * table. The order of the table therefore has to match the enum value for value: entry 19 is the
 * text of kAnalyserNotEnoughData, and a text inserted in the middle would shift all those behind
 * it. The returned pointer refers to static storage, so a caller must not free it.
 */
#include "dsp/kit/analyser_errors.h"

#include <iterator>

namespace {

// The texts as the system has always shown them, misspellings included.
constexpr const wchar_t* kTexts[] = {
    L"",
    L"invalid state -> function not possible",
    L"sampling rate must be greater/equal 1",
    L"number of frequency bins must be greater/equal 1",
    L"frequency of lowest bin must be greater than 0",
    L"frequency of highest bin must be lower than srate/2",
    L"difference f[i+1]-f[i] must be greater than 0",
    L"ratio f[i+1]/f[i] must be greater than 1",
    L"frequency vector contains values outside range (0,srate/2)",
    L"frequency vector is not sorted in ascending order",
    L"undefined frequency bin definition type",
    L"invalid value for wavelet parameter F0! range: 2<=F0",
    L"invalid value for wavelet parameter ACut! range: 1<=ACut",
    L"invalid value for wavelet parameter Order! range: 1<=Order",
    L"frequency bin index out of range (0 <= i < NFBins)",
    L"frequency bin value out of range (0 < f[i] < srate/2)",
    L"invalid downsampling damping! (10<=Damp)",
    L"invalid downsampling frequencies! (0.1 <= fc <= f1 < f2 <= 0.5)",
    L"cannot enlarge buffer",
    L"not enough data available, retry later",
    L"bad frame length",
    L"bad step (distance) value",
    L"null buffer only valid with centered frames",
    L"AddBuffer requires the number of samples to be positive",
    L"a null pointer has been supplied for an argument that must not be null",
    L"an internal error has occured",
    L"start of frame erroneously has been shifted out, try advancing frame",
    L"downsampling filter initialization failed, check parameters",
    L"bad number of downsampling version(s)",
    L"this functionality has not yet been implemented",
    L"with downsampling, the length of the added frame must be a multiple of 2^nStep",
    L"downsampling is not possible when calculating the analytic signal",
    L"undefined error code",
};

}  // namespace

const wchar_t* AnalyserErrorText(int code) {
  // Both -1 and 33 become 32 here, the last of the 33 entries, so a code added to the enum without
  // a text gets the general one. The cast keeps the comparison signed.
  if (code < 0 || code >= static_cast<int>(std::size(kTexts))) code = kAnalyserUndefined;
  return kTexts[code];
}
