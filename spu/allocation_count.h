#pragma once

// Heap allocations made by the calling thread, counted by the replacement
// operator new of counting_new.h when a test program includes that once.

#include <cstdint>

inline thread_local int64_t g_nThreadAllocations = 0;
// Set by counting_new.h: without it nothing is counted.
inline bool g_bAllocationsCounted = false;
