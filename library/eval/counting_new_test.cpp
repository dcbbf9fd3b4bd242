// This test program counts heap allocations, to show that reading an item
// in an expression copies nothing.
#include "spu/counting_new.h"
