// The world beyond the shell's thread: macros whose statements start the
// program's other threads (a sound device's, a circuit's, an IP item's
// reader, the DDE server and a client, a program's reaper, the GUI thread
// drawing a spectrogram and printing a page) run in the real program, each
// in a process of its own, while the k-th thread start of the process is
// refused, for every k the run asks for: by the system (pthread_create
// answers EAGAIN to one of the program's own threads, whatever starts it)
// or through the program's seam for it; and once where Qt's image pool has
// no thread. Whatever is refused, the program neither aborts nor hangs
// (each run has a bound), the macro's last statement runs, the status is
// the macro's own (or 1 for a line lost), and a log that differs from the
// undisturbed one says why: a code whose EMSG names the thread, or a line.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/zeq_program.h"
#include "platform/gdi/image_pool_refusal_test_support.h"
#include "platform/net/loopback_listener_test_support.h"
#include "platform/sync/thread_start.h"

// The system's side: the one start after the next g_nSystemStartsBefore
// of a thread of the program's own (not one of Qt's) fails as where no
// thread can be had; -1 refuses none.
std::atomic<int> g_nSystemStartsBefore{-1};
std::atomic<int> g_nSystemStarts{0};

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*run)(void*), void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  Dl_info where{};
  const bool qts = dladdr(reinterpret_cast<void*>(run), &where) != 0 && where.dli_fname &&
                   std::strstr(where.dli_fname, "libQt6") != nullptr;
  if (!qts) {
    g_nSystemStarts.fetch_add(1);
    if (g_nSystemStartsBefore.load() >= 0 && g_nSystemStartsBefore.fetch_sub(1) == 0) return EAGAIN;
  }
  return create(thread, attributes, run, argument);
}

namespace thread_world_test {
namespace {

namespace fs = std::filesystem;

// A run lasting longer than this hangs: the macros take well under a second.
constexpr auto kBound = std::chrono::seconds(40);

struct SActor {
  const char* name;
  const char* macro;  // [MACRO main #dir #port]; its last line logs @end
  bool draws = false;  // hands images to Qt
};

const SActor kActors[] = {
    {"the sound device's thread: open, play, record into a file", R"([MACRO main #dir #port]
NEW WAVE q 1 8000 /Q
SET q SIGNAL * 0 0 Value 2000 0.5
SET q END
SET q DEVICE 1 1 /I
SET q PLAY 512 4
#r := '$RC $EMSG'
WRITELOG 'play: $#r'
untilend '$(WORD 0 $#r)'
LOAD SOUNDFILE '$#dir/r.wav' 8000 1 PCM16 wave /C
NEW WAVE r 0_1000
SET r RECORD 256 4
#r := '$RC $EMSG'
WRITELOG 'record: $#r'
untilend '$(WORD 0 $#r)'
UNLOAD SOUNDFILE '$CSF'
WRITELOG '@end'
EXIT 0
[MACRO untilend #rc]
IF '$#rc' == '0' THEN
  DO FOREVER
    MSG LOOP
    IF '$(WORD 2 $#MSG)' != 'RUN' BREAK
  END
END
)"},
    {"a circuit's thread", R"([SPU SCOPE WAVE OUT Y]
frames=ASIGIN
frames SIG=$WAVE L=400
Y=frames.X1
[MACRO main #dir #port]
NEW WAVE q 1 8000 /Q
SET q SIGNAL * 0 0 Tone 0.5s 0.5 100
SET q END /E
x := NEW SPU s SCOPE q
WRITELOG 'circuit: $x'
x := SET s RUN
WRITELOG 'run: $x'
DELETE s
WRITELOG '@end'
EXIT 0
)"},
    {"an IP item's reader", R"([MACRO main #dir #port]
x := NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000
WRITELOG 'ip: $x'
x := i SEND hello '*' '*'
WRITELOG 'send: $x'
DELETE i
WRITELOG '@end'
EXIT 0
)"},
    {"the DDE server and a client", R"([MACRO main #dir #port]
x := NEW DDECONV d zeq ZEQ
WRITELOG 'conversation: $x'
DELETE d
WRITELOG '@end'
EXIT 0
)"},
    {"a program started and reaped", R"([MACRO main #dir #port]
x := SYSTEMX true
WRITELOG 'started: $x'
x := SYSTEM true
WRITELOG 'waited for: $x'
WRITELOG '@end'
EXIT 0
)"},
    {"the GUI thread drawing a spectrogram and printing a page", R"([SPU SONAGRAM WAVE OUT Y]
frames=CSIGIN
frames SIG=$WAVE L=512 S=128
win=WINDOW
win X=frames.X1 TYP=Hanning
levels=SPECTRUM
levels X=win.Y TYP=LOgarithmic
Y=levels.Y
[MACRO main #dir #port]
NEW WAVE q 1 16000 /Q
SET q SIGNAL * 0 0 Tone 1.5s 0.5 100
SET q END /E
LOAD SOUNDFILE '$#dir/s.wav' 16000 1 PCM16 wave /C
NEW WAVE w 0_1.5s
SET q COPY w
NEW DISPLAY d 'Analysis' 1
NEW GRAPH g 1 d 0
SET d ENABLED RESTORED 10 10 900 800
NEW VALUE bx
bx := EVAL Fill(257, 0, 31.25)
NEW SPU sp SONAGRAM w /N
SET g X bx
SET g Y 0 sp.Y Spectrogram 1 184 -110 -20 /A
SET sp RUN
x := SET d Print '$#dir/d.png' /G /S
WRITELOG 'picture: $x'
x := PRINTSETTINGS * * * * * * * * * * * * '$#dir/p.pdf'
x := SET d Print PRINTER
WRITELOG 'print: $x'
IF $x == 0 THEN
  MSG LOOP
END
x := PRINTSETTINGS * * * * * * * * * * * * ''
DELETE d
UNLOAD SOUNDFILE '$CSF'
WRITELOG '@end'
EXIT 0
)",
     true},
};

enum class ERefusal { kNone, kSystem, kSeam, kImagePool };

struct SRun {
  bool hung = false;
  int signal = 0;  // that ended it
  int status = -1;
  std::string log, errors;
  int starts = 0;  // thread starts it asked for
  bool refused = false;
};

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program, from its command line, in a process of its own, with the
// refusal armed before it starts.
SRun RunProgram(const fs::path& dir, ERefusal refusal, int startsBefore) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string macro = (dir.parent_path() / "world.mac").string(), log = (dir / "log").string(),
                    errors = (dir / "errors").string(), counts = (dir / "counts").string();
  const pid_t pid = fork();
  if (pid == 0) {
    ::setpgid(0, 0);
    dup2(open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    dup2(open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    platform::LoopbackListener peer;
    if (refusal == ERefusal::kSeam) platform::RefuseThreadStart(startsBefore);
    if (refusal == ERefusal::kSystem) g_nSystemStartsBefore = startsBefore;
    const bool poolRefused = refusal == ERefusal::kImagePool && RefuseImagePoolThreadsForGood() != 0;
    std::string words[] = {"zeq", macro, "main", dir.string(), std::to_string(peer.Port())};
    char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), words[4].data(), nullptr};
    const int status = RunZeqProgram(5, argv);
    std::fflush(nullptr);
    const bool refused = refusal == ERefusal::kSeam     ? platform::detail::g_nStartsBeforeRefusal.load() < 0
                         : refusal == ERefusal::kSystem ? g_nSystemStartsBefore.load() < 0
                                                        : poolRefused;
    std::ofstream(counts) << g_nSystemStarts.load() << ' ' << refused;
    _exit(status);
  }
  SRun run;
  int status = 0;
  const auto end = std::chrono::steady_clock::now() + kBound;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      run.hung = true;
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (WIFSIGNALED(status) && !run.hung) run.signal = WTERMSIG(status);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.log = Read(log);
  run.errors = Read(errors);
  std::istringstream(Read(counts)) >> run.starts >> run.refused;
  return run;
}

// What a disturbed run broke of the promise; empty when it kept it.
std::string Check(const SRun& base, const SRun& run) {
  if (run.hung) return "it hangs";
  if (run.signal != 0) return "it ends by signal " + std::to_string(run.signal) + ": " + run.errors;
  // The program that cannot start its master shell says so and ends 1.
  if (run.status == 1 && run.log.empty() &&
      run.errors.starts_with("zeq: the master shell cannot start: cannot start a thread: "))
    return {};
  if (run.log.find("@end") == std::string::npos) return "the last statement did not run: " + run.log + run.errors;
  if (run.status != 0 && run.status != 1) return "it ends " + std::to_string(run.status);
  if (run.log == base.log) return {};
  if ((run.log + run.errors).find("thread") == std::string::npos)
    return "its log differs and nothing names the thread:\n" + run.log;
  return {};
}

// To look at one actor's runs: ZEQ_WORLD_CASE names it (a part of its name);
// its last run's folder is then kept.
const char* const kOnlyCase = std::getenv("ZEQ_WORLD_CASE");

TEST(ThreadWorld, EveryThreadAMacroStartsMayBeRefused) {
  const fs::path root = fs::temp_directory_path() / ("zeq_thread_world_" + std::to_string(::getpid()));
  for (const SActor& actor : kActors) {
    if (kOnlyCase && !std::strstr(actor.name, kOnlyCase)) continue;
    SCOPED_TRACE(actor.name);
    fs::remove_all(root);
    fs::create_directories(root);
    std::ofstream(root / "world.mac") << actor.macro;
    const SRun base = RunProgram(root / "run", ERefusal::kNone, -1);
    ASSERT_EQ(Check(base, base), "");
    ASSERT_EQ(base.status, 0) << base.log << base.errors;
    for (const ERefusal refusal : {ERefusal::kSystem, ERefusal::kSeam}) {
      for (int k = 0;; ++k) {
        const SRun run = RunProgram(root / "run", refusal, k);
        if (!run.refused && !run.hung && run.signal == 0) break;
        EXPECT_EQ(Check(base, run), "") << "thread start " << k << " of " << base.starts << " refused by the "
                                        << (refusal == ERefusal::kSystem ? "system" : "seam");
      }
    }
    if (actor.draws) {
      const SRun run = RunProgram(root / "run", ERefusal::kImagePool, -1);
      if (run.refused) {
        EXPECT_EQ(Check(base, run), "") << "Qt's image pool refused";
      }
    }
  }
  if (!kOnlyCase) fs::remove_all(root);
}

}  // namespace
}  // namespace thread_world_test
