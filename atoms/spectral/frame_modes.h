#pragma once

// The words the frame-wise transform atoms share: how frames overlap and in
// which form a spectrum travels between them.

enum EOverlap { kNoOverlap, kHalfOverlap };
inline constexpr const wchar_t* kOverlapWords[] = {L"NoOverlap", L"HalfOverlap"};

enum ESpectrumFormat { kComplexFormat, kAmplitudeFormat, kPowerFormat };
inline constexpr const wchar_t* kFormatWords[] = {L"Complex", L"Amplitude", L"Power"};
