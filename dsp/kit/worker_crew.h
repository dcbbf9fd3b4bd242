#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// Threads kept from one parallel job to the next, so that a job run again
// and again (an analysis repeated every step) neither starts threads nor
// allocates. A job is split into parts 0 .. n - 1: the calling thread runs
// part 0, the crew the others.
class CWorkerCrew {
 public:
  CWorkerCrew() = default;
  CWorkerCrew(const CWorkerCrew&) = delete;
  CWorkerCrew& operator=(const CWorkerCrew&) = delete;
  ~CWorkerCrew();

  // Starts threads until n parts can run side by side (none when they
  // already can); fewer when the system gives no more. Returns the parts
  // that can run: at least 1.
  int Reserve(int nParts);

  // Calls part(k) for k = 0 .. nParts - 1 and returns when all have
  // returned; nParts is at most what Reserve returned. Parts must not throw.
  template <class Part>
  void Run(int nParts, Part& part) {
    RunParts(nParts, [](void* pPart, int k) { (*static_cast<Part*>(pPart))(k); }, &part);
  }

 private:
  using PartFunction = void (*)(void*, int);
  void RunParts(int nParts, PartFunction function, void* pPart);
  void Work(int k, uint64_t nSeen);

  std::vector<std::thread> m_threads;  // thread k - 1 runs part k
  std::mutex m_mutex;
  std::condition_variable m_start, m_done;
  PartFunction m_function = nullptr;
  void* m_pPart = nullptr;
  int m_nParts = 0;
  int m_nPending = 0;
  uint64_t m_nJob = 0;
  bool m_bStop = false;
};
