#pragma once

#include <span>

// The forms a power spectrum is handed on in by SPECTRUM and LPSPECTRUM, so
// that both can be drawn over each other.
enum class ESpectrumForm { kPower, kLinear, kLogarithmic };

// Turns power values in place into the form: the power itself, the
// amplitude (negative powers count as 0), or the level in dB, floored at the
// smallest normal double (about -3076.53 dB) and raised by levelOffset.
void ConvertPower(std::span<double> values, ESpectrumForm form, double levelOffset);
