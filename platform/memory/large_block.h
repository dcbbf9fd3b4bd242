#pragma once

#include <cstddef>

namespace platform {

// Memory for large numeric arrays. A block of several megabytes is aligned
// to and asked to be backed by huge pages, so that writing it the first time
// takes one page fault per 2 MiB instead of one per 4 KiB; smaller blocks
// come from the heap. Null when memory is short; freed with FreeLargeBlock.
void* AllocateLargeBlock(size_t bytes);
void FreeLargeBlock(void* block);

}  // namespace platform
