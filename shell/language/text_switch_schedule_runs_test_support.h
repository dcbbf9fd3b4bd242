#pragma once

// Runs of this program that a step of the switch ends as kill -9 ends
// them, for the walk over schedules: each in a child of one small process
// that the walk makes before it grows. A fork copies the page tables of
// the process it forks, and every page that process writes afterwards is
// copied once more; under the sanitizers, whose bookkeeping touches pages
// all over, forks from the walk's own process took most of its time.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/file_io.h"
#include "platform/text/utf8.h"
#include "shell/language/source_path.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_file.h"
#include "shell/language/text_switch.h"
#include "shell/language/text_switch_schedule_server_test_support.h"
#include "shell/language/text_switch_schedule_steps_test_support.h"

namespace text_switch_schedules {

// How a run ended, and the lines its log holds after it.
struct SRunResult {
  bool m_bStopped = false;
  std::vector<std::string> m_lines;
};

// A run's log as the program's is: a thread of its own writes the lines
// into buffered output, a file, and hands them to the system only where a
// line is waited for (SwitchLog::Written) and at the run's end, so that a
// kill loses every line not waited for, as it loses what the program's log
// thread has not flushed.
class CRunLog {
 public:
  explicit CRunLog(const std::string& path) : m_pFile(std::fopen(path.c_str(), "w")) {
    if (m_pFile) std::setvbuf(m_pFile, nullptr, _IOFBF, size_t{1} << 16);
    m_thread = std::thread([this] { Serve(); });
  }
  ~CRunLog() {
    {
      std::lock_guard lock(m_mutex);
      m_bEnd = true;
    }
    m_changed.notify_all();
    m_thread.join();
    if (m_pFile) std::fclose(m_pFile);
  }
  CRunLog(const CRunLog&) = delete;
  CRunLog& operator=(const CRunLog&) = delete;

  SwitchLog Log() {
    return {[this](std::wstring_view line) { Queue(line, false); },
            [this](std::wstring_view line) { return Queue(line, true); }};
  }

 private:
  bool Queue(std::wstring_view line, bool bWait) {
    std::string text = platform::ToUtf8(line);
    std::ranges::replace(text, '\n', ' ');
    std::unique_lock lock(m_mutex);
    m_queue.push_back(std::move(text) + "\n");
    const uint64_t ticket = bWait ? ++m_nFlushWanted : 0;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_nFlushed >= ticket; });
    return m_pFile != nullptr;
  }
  void Serve() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_changed.wait(lock, [&] { return m_bEnd || !m_queue.empty() || m_nFlushed < m_nFlushWanted; });
      while (!m_queue.empty()) {
        if (m_pFile) std::fputs(m_queue.front().c_str(), m_pFile);
        m_queue.pop_front();
      }
      if (m_nFlushed < m_nFlushWanted) {
        if (m_pFile) std::fflush(m_pFile);
        m_nFlushed = m_nFlushWanted;
        m_changed.notify_all();
      }
      if (m_bEnd) return;
    }
  }

  std::FILE* m_pFile;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::string> m_queue;
  uint64_t m_nFlushWanted = 0, m_nFlushed = 0;
  bool m_bEnd = false;
  std::thread m_thread;
};

// Where the log of a run on the file at the path goes: beside its folder,
// where the check does not find it among the files beside the file.
inline std::string RunLogPath(const std::string& path) { return path.substr(0, path.rfind('/')) + ".log"; }

// The lines of a log file, as a run left it.
inline std::vector<std::string> LinesOf(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class CRunServer {
 public:
  // The one of this process, made at its first use.
  static CRunServer& Get() {
    static CRunServer server;
    return server;
  }
  CRunServer(const CRunServer&) = delete;
  CRunServer& operator=(const CRunServer&) = delete;

  // Shared with every run.
  SShared& Shared() { return *m_pShared; }

  // A writer that appends a row of a character windows-1252 lacks, so that
  // the switch runs (bWriter), or a load of the file; the other program
  // appending at each step (with bAppend), ended at the stop.
  SRunResult Run(bool bWriter, const std::string& path, size_t blockSize, const std::optional<SStop>& stop,
                 bool bAppend) {
    const std::string logPath = RunLogPath(path);
    SRequest request{bWriter, bAppend, stop, blockSize, {}};
    SRunResult result;
    if (!m_server.Running() || logPath.size() >= sizeof request.m_path) return result;
    std::memcpy(request.m_path, path.c_str(), path.size() + 1);
    if (!WriteWhole(m_server.Requests(), request)) return result;
    std::string text;
    char buffer[4096];
    // The run tells how it ended; its log is read from where it was written.
    while (text.find('\n') == std::string::npos) {
      const ssize_t n = ::read(m_server.Answers(), buffer, sizeof buffer);
      if (n > 0)
        text.append(buffer, static_cast<size_t>(n));
      else if (n == 0 || errno != EINTR)
        return result;
    }
    result.m_bStopped = text.starts_with("Estopped\n");
    result.m_lines = LinesOf(logPath);
    return result;
  }

 private:
  static constexpr int kStoppedCode = 77;
  struct SRequest {
    bool m_bWriter;
    bool m_bAppend;
    std::optional<SStop> m_stop;
    size_t m_nBlockSize;
    char m_path[4096];
  };

  CRunServer()
      : m_pShared(new (::mmap(nullptr, sizeof(SShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0))
                      SShared()),
        m_server([this](int requests, int answers) { Serve(requests, answers); }) {}
  ~CRunServer() = default;

  // Forks a run for each request. The run sends its lines and how it
  // ended itself, so that the walk goes on without waiting for this
  // process to be scheduled (on busy cores each wait for another process
  // is long); for a run that ends otherwise (a sanitizer's report) this
  // process tells it.
  [[noreturn]] void Serve(int requests, int answers) {
    for (SRequest request{}; ReadWhole(requests, request);) {
      const pid_t run = ::fork();
      if (run == 0) RunHere(request, answers);
      int status = 0;
      if (run > 0) ::waitpid(run, &status, 0);
      if (run < 0 || !WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != kStoppedCode))
        // The parent reads a missing answer as a failure.
        (void)platform::WriteAll(answers, "Efailed\n");
    }
    ::_exit(0);
  }
  [[noreturn]] void RunHere(const SRequest& request, int answers) {
    static int s_nAnswers = -1;
    s_nAnswers = answers;
    const std::string path = request.m_path;
    SetSwitchBlockSize(request.m_nBlockSize);
    Arm(path, *m_pShared, request.m_stop, request.m_bAppend, [] {
          const COwnCalls own;
          // A kill releases the file's lock as the process dies, which may
          // come after the walk goes on: the next run would find it held and
          // try again, its calls (and the appends between them) as many as
          // the wait takes. Every descriptor but the answers' goes first.
          ::close_range(3, static_cast<unsigned>(s_nAnswers) - 1, 0);
          ::close_range(static_cast<unsigned>(s_nAnswers) + 1, ~0U, 0);
          // The parent reads a missing answer as a failure.
          (void)platform::WriteAll(s_nAnswers, "Estopped\n");
          ::_exit(kStoppedCode);
        });
    {
      CRunLog log(RunLogPath(path));
      if (request.m_bWriter) {
        CTextFile file;
        // The other program ends no row while the run waits: a wait spent
        // in vain would make the run's calls as many as its time allows.
        file.SetCutCharacterWait({});
        if (file.Open(platform::FromUtf8(path), false, log.Log()))
          // The other program's row; the run's checks read what it left.
          (void)WriteEncodedText(file, platform::FromUtf8(kWriterRows[0]) + L"\n");
      } else {
        std::string bytes;
        ReadWholeFile(platform::FromUtf8(path), bytes, log.Log());
      }
    }
    // The parent reads a missing answer as a failure.
    (void)platform::WriteAll(s_nAnswers, "Eended\n");
    ::_exit(0);
  }

  SShared* m_pShared;  // shared with the process and its runs: never unmapped
  CServerProcess m_server;
};

}  // namespace text_switch_schedules
