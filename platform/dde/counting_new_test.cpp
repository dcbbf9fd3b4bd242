// This test program counts heap allocations, and refuses one where a test
// asks it to.
#include "platform/memory/counting_new.h"
