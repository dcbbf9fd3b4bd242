#pragma once

#include <chrono>

namespace platform {

// Gives the system back what the heap holds free once the program rests.
// Blocks freed inside a heap (the rows of a large message, a table emptied)
// stay resident until memory above them is freed too; a thread that waits
// for work hands their pages back, at most once in kHeapRestInterval, and
// only after some thread worked since the last time. Trimming after every
// statement would cost the work it saves: the pages are faulted in again.
inline constexpr std::chrono::seconds kHeapRestInterval{10};

// Called by a thread about to wait: trims the heap when due, and says when
// to call again while it still waits (time_point::max() when nothing is owed).
std::chrono::steady_clock::time_point RestHeap() noexcept;

// Called by a thread that stops waiting: what it does next may free memory.
void NoteHeapWork() noexcept;

}  // namespace platform
