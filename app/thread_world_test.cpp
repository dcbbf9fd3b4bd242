// The world beyond the shell's thread: macros whose statements start the
// program's other threads (a sound device's, a circuit's, an IP item's
// reader, the DDE server and a client, a program's reaper, the GUI thread
// drawing a spectrogram and printing a page) run in the real program, each
// in a process of its own, while the k-th thread start of the process is
// refused, for every k the run asks for: by the system (pthread_create
// answers EAGAIN to one of the program's own threads, whatever starts it)
// or through the program's seam for it; once where Qt's drawing pool can
// have no thread; and while memory refuses the N-th allocation of an
// actor's own thread (the device's, the circuit's, the reader's, the
// reaper's), malloc's as well as operator new's, for N spread over all the
// allocations the thread makes. Whatever is refused, the program neither
// aborts nor hangs (each run has a bound), the macro's last statement runs,
// the status is the macro's own (or 1 for a line lost), and a log that
// differs from the undisturbed one says why: for a thread, a code whose
// EMSG names the thread, or a line; for memory, a code or a line of its
// own, or status 1 where lines were lost.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "app/zeq_program.h"
#include "platform/memory/counting_new.h"
#include "platform/net/loopback_listener_test_support.h"
#include "platform/sync/thread_start.h"

// The system's side: the one start after the next g_nSystemStartsBefore
// of a thread of the program's own (not one of Qt's) fails as where no
// thread can be had; -1 refuses none.
std::atomic<int> g_nSystemStartsBefore{-1};
std::atomic<int> g_nSystemStarts{0};
// Set, no thread of Qt's global pool can start.
std::atomic<bool> g_bPoolThreadsRefused{false};
std::atomic<bool> g_bPoolThreadRefused{false};

// The memory side: the thread whose allocations are refused. A countdown
// this long counts without refusing.
constexpr int64_t kCountOnly = int64_t{1} << 40;
struct SArming {
  // A part of the type of what a thread of the program's own runs.
  const char* thread = nullptr;
  int64_t nBefore = kCountOnly;  // allocations let through first
};
SArming g_arming;
std::atomic<bool> g_bArmed{false};

// What the armed thread did, read when it ends or, where it runs on, when
// the program has ended.
struct SWatched {
  std::mutex mutex;
  int64_t* countdown = nullptr;
  int64_t* refusals = nullptr;
  int64_t nAllocations = -1;
  bool refused = false;
} g_watched;

void Arm() {
  g_nAllocationsBeforeRefusal = g_arming.nBefore;
  std::lock_guard lock(g_watched.mutex);
  g_watched.countdown = &g_nAllocationsBeforeRefusal;
  g_watched.refusals = &g_nCountdownRefusals;
}

// Called by the armed thread, or once the program has ended for one that
// runs on.
void Record() {
  std::lock_guard lock(g_watched.mutex);
  if (!g_watched.countdown) return;
  if (g_arming.nBefore == kCountOnly) g_watched.nAllocations = kCountOnly - *g_watched.countdown;
  g_watched.refused = *g_watched.refusals > 0;
  if (g_watched.countdown == &g_nAllocationsBeforeRefusal) g_nAllocationsBeforeRefusal = -1;
  g_watched.countdown = g_watched.refusals = nullptr;
}

// The run of a std::thread: the name of its type tells where it was made.
bool Runs(void* state, const char* part) {
  return std::strstr(typeid(*static_cast<std::thread::_State*>(state)).name(), part) != nullptr;
}

struct SArmedStart {
  void* (*run)(void*);
  void* argument;
} g_armedStart;

void* RunArmed(void*) {
  Arm();
  void* result = g_armedStart.run(g_armedStart.argument);
  Record();
  return result;
}

const char* LibraryOf(void* (*run)(void*)) {
  Dl_info where{};
  return dladdr(reinterpret_cast<void*>(run), &where) != 0 && where.dli_fname ? where.dli_fname : "";
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*run)(void*), void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  const char* library = LibraryOf(run);
  if (std::strstr(library, "libQt6Core")) {
    // QThread's start: its argument is the QThread.
    if (g_bPoolThreadsRefused && std::strstr(typeid(*static_cast<QThread*>(argument)).name(), "QThreadPoolThread")) {
      g_bPoolThreadRefused = true;
      return EAGAIN;
    }
    return create(thread, attributes, run, argument);
  }
  if (std::strstr(library, "libQt6")) return create(thread, attributes, run, argument);
  g_nSystemStarts.fetch_add(1);
  if (g_nSystemStartsBefore.load() >= 0 && g_nSystemStartsBefore.fetch_sub(1) == 0) return EAGAIN;
  const bool threadOfProgram = std::strstr(library, "libstdc++") != nullptr;
  if (g_arming.thread && threadOfProgram && !g_bArmed && Runs(argument, g_arming.thread) &&
      !g_bArmed.exchange(true)) {
    g_armedStart = {run, argument};
    return create(thread, attributes, RunArmed, nullptr);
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
  // The threads whose allocations are refused.
  std::vector<SArming> threads;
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
)",
     {{"12CAudioDevice"}}},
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
)",
     {{"9CShellSPU"}}},
    {"an IP item's reader", R"([MACRO main #dir #port]
x := NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000
WRITELOG 'ip: $x'
x := i SEND hello '*' '*'
WRITELOG 'send: $x'
DELETE i
WRITELOG '@end'
EXIT 0
)",
     {{"TcpSocket"}}},
    {"the DDE server and a client", R"([MACRO main #dir #port]
x := NEW DDECONV d zeq_thread_world ZEQ
WRITELOG 'conversation: $x'
DELETE d
WRITELOG '@end'
EXIT 0
)",
     // Its threads are Qt's and the shell's: refused allocations inside
     // Qt's D-Bus end in Qt.
     {}},
    {"a program started and reaped", R"([MACRO main #dir #port]
x := SYSTEMX true
WRITELOG 'started: $x'
x := SYSTEM true
WRITELOG 'waited for: $x'
WRITELOG '@end'
EXIT 0
)",
     {{"StartProcess"}}},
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
SET d AddToolBar 1 Tools 4001 * Stop
SET d SetToolBar 1 /V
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
     {},
     true},
};

enum class ERefusal { kNone, kSystem, kSeam, kPoolThreads, kMemory };

struct SPlan {
  ERefusal refusal = ERefusal::kNone;
  int startsBefore = -1;
  SArming arming;
};

struct SRun {
  bool hung = false;
  int signal = 0;  // that ended it
  int status = -1;
  std::string log, errors;
  int starts = 0;  // thread starts it asked for
  bool refused = false;
  int64_t allocations = -1;  // of the armed thread, where it only counted
};

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Set, the programs run without the session bus: several at once would
// take each other's DDE server name.
bool g_bBusless = false;

// The program, from its command line, in a process of its own, with the
// refusal armed before it starts.
pid_t StartProgram(const fs::path& dir, const SPlan& plan) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string macro = (dir.parent_path() / "world.mac").string(), log = (dir / "log").string(),
                    errors = (dir / "errors").string(), counts = (dir / "counts").string();
  const pid_t pid = fork();
  if (pid != 0) return pid;
  ::setpgid(0, 0);
  if (g_bBusless) unsetenv("DBUS_SESSION_BUS_ADDRESS");
  dup2(open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
  dup2(open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
  platform::LoopbackListener peer;
  if (plan.refusal == ERefusal::kSeam) platform::RefuseThreadStart(plan.startsBefore);
  if (plan.refusal == ERefusal::kSystem) g_nSystemStartsBefore = plan.startsBefore;
  g_bPoolThreadsRefused = plan.refusal == ERefusal::kPoolThreads;
  g_arming = plan.arming;
  std::string words[] = {"zeq", macro, "main", dir.string(), std::to_string(peer.Port())};
  char* argv[] = {words[0].data(), words[1].data(), words[2].data(), words[3].data(), words[4].data(), nullptr};
  const int status = RunZeqProgram(5, argv);
  Record();
  std::fflush(nullptr);
  const bool refused = plan.refusal == ERefusal::kSeam          ? platform::detail::g_nStartsBeforeRefusal.load() < 0
                       : plan.refusal == ERefusal::kSystem      ? g_nSystemStartsBefore.load() < 0
                       : plan.refusal == ERefusal::kPoolThreads ? g_bPoolThreadRefused.load()
                                                                : g_watched.refused;
  std::ofstream(counts) << g_nSystemStarts.load() << ' ' << refused << ' ' << g_watched.nAllocations;
  _exit(status);
}

SRun Finish(const fs::path& dir, pid_t pid, std::chrono::steady_clock::time_point end) {
  SRun run;
  int status = 0;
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
  run.log = Read(dir / "log");
  run.errors = Read(dir / "errors");
  std::istringstream(Read(dir / "counts")) >> run.starts >> run.refused >> run.allocations;
  return run;
}

// The runs of `plans`, `together` at a time (each mostly waits for sound,
// a thread or the bus, not for a core), each in a folder of its own.
std::vector<SRun> RunPrograms(const fs::path& root, const std::vector<SPlan>& plans, size_t together) {
  std::vector<SRun> runs;
  for (size_t first = 0; first < plans.size(); first += together) {
    const size_t n = std::min(together, plans.size() - first);
    std::vector<pid_t> pids;
    for (size_t i = 0; i < n; ++i) pids.push_back(StartProgram(root / ("run" + std::to_string(i)), plans[first + i]));
    const auto end = std::chrono::steady_clock::now() + kBound;
    for (size_t i = 0; i < n; ++i) runs.push_back(Finish(root / ("run" + std::to_string(i)), pids[i], end));
  }
  return runs;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The log without the lines where a sound device says it ran dry: a feeder
// kept from running on a busy machine leaves a gap, refused or not.
std::string WithoutDeviceGaps(const std::string& log) {
  std::string kept;
  for (const std::string& line : Lines(log))
    if (line.find(": the sound device lost or padded ") == std::string::npos) kept += line + "\n";
  return kept;
}

// What a disturbed run broke of the promise; empty when it kept it.
std::string Check(const SRun& base, const SRun& run, ERefusal refusal) {
  if (run.hung) return "it hangs";
  if (run.signal != 0) return "it ends by signal " + std::to_string(run.signal) + ": " + run.errors;
  // The program that cannot start its master shell, or Qt's drawing pool,
  // says so and ends 1.
  if (run.status == 1 && run.log.empty() &&
      (run.errors.find("zeq: the master shell cannot start: cannot start a thread: ") != std::string::npos ||
       run.errors.find("zeq: the program cannot start: cannot start a thread: ") != std::string::npos))
    return {};
  if (run.log.find("@end") == std::string::npos) return "the last statement did not run: " + run.log + run.errors;
  if (run.status != 0 && run.status != 1) return "it ends " + std::to_string(run.status);
  const std::string log = WithoutDeviceGaps(run.log);
  if (log == WithoutDeviceGaps(base.log)) return {};
  if (refusal != ERefusal::kMemory) {
    if ((log + run.errors).find("thread") == std::string::npos)
      return "its log differs and nothing names the thread:\n" + run.log + "undisturbed:\n" + base.log;
    return {};
  }
  // Memory refused: a code or a line the undisturbed run does not give, or
  // lines lost and status 1.
  const std::vector<std::string> said = Lines(base.log);
  for (const std::string& line : Lines(log))
    if (std::find(said.begin(), said.end(), line) == said.end()) return {};
  if (run.status == 1) return {};
  return "it lost lines and ends 0:\n" + run.log;
}

// The allocations of a thread that refusals start at: every one for a
// thread that makes few, else kSamples spread over them all.
constexpr int64_t kSamples = 12;

std::vector<int64_t> RefusalPoints(int64_t allocations) {
  std::vector<int64_t> points;
  const int64_t n = std::min(allocations, kSamples);
  for (int64_t i = 0; i < n; ++i) points.push_back(i * allocations / n);
  return points;
}

// To look at one actor's runs: ZEQ_WORLD_CASE names it (a part of its name);
// its last run's folder is then kept.
const char* const kOnlyCase = std::getenv("ZEQ_WORLD_CASE");

// Speaks to the DDE server: its runs need the bus, one at a time.
bool NeedsBus(const SActor& actor) { return std::strstr(actor.macro, "DDECONV") != nullptr; }

TEST(ThreadWorld, EveryThreadAMacroStartsMayBeRefused) {
  const fs::path root = fs::temp_directory_path() / ("zeq_thread_world_" + std::to_string(::getpid()));
  for (const SActor& actor : kActors) {
    if (kOnlyCase && !std::strstr(actor.name, kOnlyCase)) continue;
    SCOPED_TRACE(actor.name);
    g_bBusless = !NeedsBus(actor);
    const size_t together = g_bBusless ? 3 : 1;
    fs::remove_all(root);
    fs::create_directories(root);
    std::ofstream(root / "world.mac") << actor.macro;
    const SRun base = RunPrograms(root, {SPlan{}}, 1)[0];
    ASSERT_EQ(Check(base, base, ERefusal::kNone), "");
    ASSERT_EQ(base.status, 0) << base.log << base.errors;
    for (const ERefusal refusal : {ERefusal::kSystem, ERefusal::kSeam}) {
      // Every k until a run asks for no more starts than k.
      bool bLast = false;
      for (int k = 0; !bLast; k += static_cast<int>(together)) {
        std::vector<SPlan> plans;
        for (size_t i = 0; i < together; ++i) plans.push_back({refusal, k + static_cast<int>(i), {}});
        const std::vector<SRun> runs = RunPrograms(root, plans, together);
        for (size_t i = 0; i < runs.size(); ++i) {
          const SRun& run = runs[i];
          if (!run.refused && !run.hung && run.signal == 0) {
            bLast = true;
            continue;
          }
          EXPECT_EQ(Check(base, run, refusal), "")
              << "thread start " << k + i << " of " << base.starts << " refused by the "
              << (refusal == ERefusal::kSystem ? "system" : "seam");
        }
      }
    }
    // Only where the countdown reaches malloc: with the sanitizers it would
    // refuse a part of the thread's allocations.
    for (const SArming& thread : counting_new::kReplacesMalloc ? actor.threads : std::vector<SArming>{}) {
      SCOPED_TRACE(std::string("allocations refused in the thread ") + thread.thread);
      const SRun counted = RunPrograms(root, {SPlan{ERefusal::kMemory, -1, thread}}, 1)[0];
      ASSERT_GE(counted.allocations, 0) << "the thread never started";
      std::vector<SPlan> plans;
      for (const int64_t n : RefusalPoints(counted.allocations))
        plans.push_back({ERefusal::kMemory, -1, {thread.thread, n}});
      const std::vector<SRun> runs = RunPrograms(root, plans, together);
      for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(Check(base, runs[i], ERefusal::kMemory), "")
            << "allocation " << plans[i].arming.nBefore << " of " << counted.allocations << " refused";
    }
    if (actor.draws) {
      const SRun run = RunPrograms(root, {SPlan{ERefusal::kPoolThreads, -1, {}}}, 1)[0];
      // A start that ended at once has no count to give.
      EXPECT_TRUE(run.refused || run.errors.find("zeq: the program cannot start: cannot start a thread") !=
                                     std::string::npos)
          << "no drawing pool thread was asked for";
      EXPECT_EQ(Check(base, run, ERefusal::kPoolThreads), "") << "Qt's drawing pool refused";
    }
  }
  if (!kOnlyCase) fs::remove_all(root);
}

}  // namespace
}  // namespace thread_world_test
