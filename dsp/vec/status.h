#pragma once

// Results of the vector layer: 0 on success, a negative code when the call was
// refused (nothing written), a positive warning when results were written but
// some inputs lay outside the operation's domain.
namespace vec {

inline constexpr int kOk = 0;
inline constexpr int kSizeError = -6;    // an empty span, or spans of different lengths
inline constexpr int kArgError = -7;     // an argument outside its range
inline constexpr int kOrderError = -15;  // a transform length the set-up cannot take
inline constexpr int kSetupError = -17;  // a transform used before its set-up succeeded

inline constexpr int kSqrtNegative = 3;  // square root of a negative value: NaN written
inline constexpr int kLogZero = 7;       // logarithm of zero: -infinity written
inline constexpr int kLogNegative = 8;   // logarithm of a negative value: NaN written

}  // namespace vec
