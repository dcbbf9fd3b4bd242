#pragma once

#include <QThreadPool>

#include "platform/sync/thread_refusal_test_support.h"

// While it lives, Qt's image pool (the global QThreadPool, to which the
// raster engine and image conversions hand large jobs) has no thread and
// can start none, as where the system has none to give; nor can any other
// thread start. A job handed to the pool meanwhile never runs.
class CNoImagePoolThreads {
 public:
  // The pool's idle threads end first: they would take a job meanwhile.
  CNoImagePoolThreads() : m_bEmptied(QThreadPool::globalInstance()->waitForDone(1000)) {}

  // The error number a pool thread's start fails with; 0 where the test has
  // nothing to show (threads start whatever stack they ask for, or the pool
  // had work that did not end).
  int Refusal() const { return m_bEmptied ? m_none.Refusal() : 0; }

 private:
  bool m_bEmptied;
  CNoNewThreads m_none;
};

// For the rest of the process Qt's image pool runs no job, as where its
// threads could never start, while other threads start as before: the pool
// keeps one thread that failed to start, and may have no other. Returns the
// error number of that start (0: nothing to show). The pool then never
// ends, so the process must end by _exit.
inline int RefuseImagePoolThreadsForGood() {
  CNoImagePoolThreads none;
  if (none.Refusal() == 0) return 0;
  QThreadPool::globalInstance()->setMaxThreadCount(1);
  QThreadPool::globalInstance()->start([] {});
  return none.Refusal();
}
