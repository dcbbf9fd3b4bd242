#pragma once

#include <unistd.h>

#include <fstream>

// The bytes of this process in memory, for tests of what an operation
// writes: memory that is only reserved is not counted until written.
inline long long ResidentBytes() {
  long long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}
