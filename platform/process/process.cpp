#include "platform/process/process.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "platform/files/system_path.h"
#include "platform/sync/thread_start.h"
#include "platform/text/utf8.h"

extern char** environ;

namespace platform {

namespace {

int WaitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The programs waited for, and the signal they are to get once the
// program ends by one. A program leaves the set before it is reaped, so
// that its process id is never signalled after the system gave it to
// another process.
struct SWaitedPrograms {
  std::mutex lock;
  std::set<pid_t> pids;
  int nSignal = 0;
};

SWaitedPrograms& WaitedPrograms() {
  static SWaitedPrograms programs;
  return programs;
}

int WaitForWaitedProgram(pid_t pid) {
  SWaitedPrograms& programs = WaitedPrograms();
  {
    std::lock_guard lock(programs.lock);
    if (programs.nSignal)
      ::kill(pid, programs.nSignal);
    else
      programs.pids.insert(pid);
  }
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0)
    if (errno != EINTR) break;
  {
    std::lock_guard lock(programs.lock);
    programs.pids.erase(pid);
  }
  return WaitForExit(pid);
}

}  // namespace

bool StartProcess(const std::vector<std::wstring>& args, bool bWait, int& nValue) {
  if (args.empty() || args[0].empty()) {
    nValue = ENOENT;
    return false;
  }
  std::vector<std::string> texts;
  texts.reserve(args.size());
  // A file name's bytes that are not UTF-8 reach the program as they are.
  for (const std::wstring& arg : args) {
    if (!CrossesToSystem(arg)) {
      nValue = EILSEQ;
      return false;
    }
    texts.push_back(SystemBytesOf(arg));
  }
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  // The program itself may ignore SIGPIPE and SIGXFSZ; the programs it
  // starts get the defaults, as pipelines and size limits expect.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  int error = posix_spawnp(&pid, argv[0], nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    nValue = error;
    return false;
  }
  if (bWait) {
    nValue = WaitForWaitedProgram(pid);
  } else {
    nValue = static_cast<int>(pid);
    try {
      std::thread reaper;
      StartThreadOrThrow(reaper, [pid] { WaitForExit(pid); });
      reaper.detach();
    } catch (const std::system_error&) {
      // No thread to reap it: the program runs all the same, and once it
      // ends waits to be reaped until this one ends.
    }
  }
  return true;
}

void SignalWaitedPrograms(int signal) {
  SWaitedPrograms& programs = WaitedPrograms();
  std::lock_guard lock(programs.lock);
  programs.nSignal = signal;
  for (pid_t pid : programs.pids) ::kill(pid, signal);
}

bool OpenWithDesktop(const std::wstring& target) {
  int nValue = 0;
  return StartProcess({L"xdg-open", target}, false, nValue);
}

}  // namespace platform
