// This test program counts heap allocations, for RunSteady.
#include "spu/counting_new.h"
