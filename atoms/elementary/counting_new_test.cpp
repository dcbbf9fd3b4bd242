// This test program counts heap allocations, for RunSteady.
#include "platform/memory/counting_new.h"
