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

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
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

// How a run ended, and the lines its log heard.
struct SRunResult {
  bool m_bStopped = false;
  std::vector<std::string> m_lines;
};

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
    SRequest request{
        bWriter,   bAppend, stop.has_value(), stop ? stop->m_eStep : ESwitchStep{}, stop ? stop->m_nNth : 0,
        blockSize, {}};
    SRunResult result;
    if (!m_server.Running() || path.size() >= sizeof request.m_path) return result;
    std::memcpy(request.m_path, path.c_str(), path.size() + 1);
    if (!WriteWhole(m_server.Requests(), request)) return result;
    std::string text;
    char buffer[4096];
    for (;;) {
      const size_t end = text.find('\n');
      if (end != std::string::npos) {
        const std::string line = text.substr(1, end - 1);
        const char kind = text[0];
        text.erase(0, end + 1);
        if (kind == 'E') {
          result.m_bStopped = line == "stopped";
          return result;
        }
        result.m_lines.push_back(line);
        continue;
      }
      const ssize_t n = ::read(m_server.Answers(), buffer, sizeof buffer);
      if (n > 0)
        text.append(buffer, static_cast<size_t>(n));
      else if (n == 0 || errno != EINTR)
        return result;
    }
  }

 private:
  static constexpr int kStoppedCode = 77;
  struct SRequest {
    bool m_bWriter;
    bool m_bAppend;
    bool m_bStop;
    ESwitchStep m_eStep;
    int m_nNth;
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
        platform::WriteAll(answers, "Efailed\n");
    }
    ::_exit(0);
  }
  [[noreturn]] void RunHere(const SRequest& request, int answers) {
    static int s_nAnswers = -1;
    s_nAnswers = answers;
    const std::string path = request.m_path;
    SetSwitchBlockSize(request.m_nBlockSize);
    Arm(path, *m_pShared, request.m_bStop ? std::optional<SStop>(SStop{request.m_eStep, request.m_nNth}) : std::nullopt,
        request.m_bAppend, [] {
          const COwnCalls own;
          platform::WriteAll(s_nAnswers, "Estopped\n");
          ::_exit(kStoppedCode);
        });
    const SwitchLog log = [](std::wstring_view line) {
      const COwnCalls own;
      std::string text = platform::ToUtf8(line);
      std::ranges::replace(text, '\n', ' ');
      platform::WriteAll(s_nAnswers, "L" + text + "\n");
    };
    if (request.m_bWriter) {
      CTextFile file;
      // The other program ends no row while the run waits: a wait spent
      // in vain would make the run's calls as many as its time allows.
      file.SetCutCharacterWait({});
      if (file.Open(platform::FromUtf8(path), false, log)) WriteEncodedText(file, L"w0;writer \u03A9\n");
    } else {
      std::string bytes;
      ReadWholeFile(platform::FromUtf8(path), bytes, log);
    }
    platform::WriteAll(s_nAnswers, "Eended\n");
    ::_exit(0);
  }

  SShared* m_pShared;  // shared with the process and its runs: never unmapped
  CServerProcess m_server;
};

}  // namespace text_switch_schedules
