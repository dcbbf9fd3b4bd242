// This test program counts heap allocations, and refuses one where a
// sweep asks it to.
#include "platform/memory/counting_new.h"
