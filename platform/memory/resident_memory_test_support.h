#pragma once

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

// The bytes of this process in memory, for tests of what an operation
// writes: memory that is only reserved is not counted until written.
inline long long ResidentBytes() {
  long long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

// The bytes this process has taken by first touching pages so far, for
// tests that read memory use many times over a long operation: the kernel
// reclaiming, splitting or merging huge pages behind the process's back on
// a busy machine moves the resident size by tens of megabytes at once. One
// fault is one page only where huge pages are off (CSmallPagesOnly). Under
// AddressSanitizer its shadow's pages count too.
inline long long TouchedBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt * sysconf(_SC_PAGESIZE);
}

// While it lives, this process takes no transparent huge pages, so that a
// fault is one page of TouchedBytes.
class CSmallPagesOnly {
 public:
  CSmallPagesOnly() : m_bWasOff(prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) == 1) {
    m_bOff = m_bWasOff || prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) == 0;
  }
  ~CSmallPagesOnly() {
    if (!m_bWasOff && m_bOff) prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
  }
  CSmallPagesOnly(const CSmallPagesOnly&) = delete;
  CSmallPagesOnly& operator=(const CSmallPagesOnly&) = delete;

  bool IsOn() const { return m_bOff; }

 private:
  bool m_bWasOff;
  bool m_bOff = false;
};
