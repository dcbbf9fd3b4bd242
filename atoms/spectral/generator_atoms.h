#pragma once

#include <cstdint>

// The seed of the next NOISE preparation: a count shared by the whole
// process, its low 16 bits, 0 replaced by 1. Instances of one run draw
// different sequences, and a run repeats from one start of the program to
// the next.
uint16_t TakeNoiseSeed();
