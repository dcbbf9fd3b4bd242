// This test program counts heap allocations, to show that a table's rows
// cost no allocation of their own.
#include "platform/memory/counting_new.h"
