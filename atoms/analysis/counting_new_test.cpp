// Counts allocations for the whole test program (RunSteady needs it).
#include "spu/counting_new.h"
