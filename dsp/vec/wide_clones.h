#pragma once

// Marks a hot loop to be built twice, for the baseline x86-64 and for
// processors with AVX2 and FMA; the loader picks one. Not under Clang, whose
// clones differ, nor under ThreadSanitizer, whose instrumentation cannot run
// in the loader's choice before it has started.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define ZEQ_WIDE_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define ZEQ_WIDE_CLONES
#endif
