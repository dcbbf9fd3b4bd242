#pragma once

#include <cstdint>
#include <span>
#include <string>

class CNumMatrix;
class CShellWave;

// Assignments to a WAVE item, the value already a matrix (null when the
// source gives none).

// The whole item: the matrix's columns become its channels from frame 0.
// 177 without a matrix; the matrix's refusal, or 30 for a failed write.
int32_t AssignWaveSamples(CShellWave& wave, const CNumMatrix* matrix);
// An attribute: "!SIGNAL" [frame [channel]] writes the matrix there (174
// without one); "!PLAYSRATE" takes the first number of the text as the
// playback rate (200 when there is none). Other attributes are not written.
int32_t AssignWaveAttribute(CShellWave& wave, std::span<const std::wstring> args, const CNumMatrix* matrix,
                            const std::wstring& text);
