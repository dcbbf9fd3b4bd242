#pragma once

#include <cstdint>

class CLpcSynthesizer;
class CShellTable;

// Loads a synthesiser's frames from a table, one frame per entry: `order`
// coefficients from the coefficient field on, the F0 and gain fields when
// given (-1: none). False when a field is missing or not numeric, or the
// synthesiser refuses the frames.
bool LoadLpcFrames(CLpcSynthesizer& synthesizer, const CShellTable& table, int32_t coefficientField, int32_t order,
                   int32_t f0Field, int32_t gainField);
