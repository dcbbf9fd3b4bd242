#pragma once

#include <pthread.h>

#include <cstddef>
#include <system_error>
#include <thread>

// While it lives, no new thread of the process can start, as where memory
// for a stack cannot be had: the default stack new threads ask for is larger
// than any address space. Threads that run already go on.
class CNoNewThreads {
 public:
  CNoNewThreads() {
    m_bSaved = pthread_getattr_default_np(&m_saved) == 0;
    pthread_attr_t huge;
    pthread_attr_init(&huge);
    pthread_attr_setstacksize(&huge, std::size_t{1} << 50);
    pthread_setattr_default_np(&huge);
    pthread_attr_destroy(&huge);
    try {
      std::thread([] {}).join();
    } catch (const std::system_error& failure) {
      m_nRefusal = failure.code().value();
    }
  }
  ~CNoNewThreads() {
    if (!m_bSaved) return;
    pthread_setattr_default_np(&m_saved);
    pthread_attr_destroy(&m_saved);
  }
  CNoNewThreads(const CNoNewThreads&) = delete;
  CNoNewThreads& operator=(const CNoNewThreads&) = delete;

  // The error number a thread start fails with; 0 where threads start
  // whatever stack they ask for (the test has nothing to show there).
  int Refusal() const { return m_nRefusal; }

 private:
  pthread_attr_t m_saved;
  bool m_bSaved = false;
  int m_nRefusal = 0;
};
