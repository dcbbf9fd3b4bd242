// This test program counts heap allocations, to show that reading an item
// in an expression copies nothing.
#include "platform/memory/counting_new.h"
