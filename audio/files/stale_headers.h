#pragma once

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

class CSoundFile;

// The sound files whose headers state fewer frames than were written: a
// thread of its own makes their sizes true a second after they were last
// made true, so that a file cut by a crash, when no more writes come,
// states what it held shortly before. A file adds itself while it holds
// its own lock and removes itself before it closes; the thread only tries
// the files' locks, so it never waits for a file that waits for it.
class CStaleHeaders {
 public:
  CStaleHeaders();
  ~CStaleHeaders();
  CStaleHeaders(const CStaleHeaders&) = delete;
  CStaleHeaders& operator=(const CStaleHeaders&) = delete;

  void Add(CSoundFile* file);
  void Remove(CSoundFile* file);

 private:
  void Run();
  // An end cut short makes every listed header true.
  void MakeTrueAtEnd();

  int m_nEndCutStep = -1;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::set<CSoundFile*> m_files;
  bool m_bEnding = false;
  std::thread m_thread;
};

// The one list of the process.
CStaleHeaders& StaleHeaders();
