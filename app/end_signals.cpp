#include "app/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/process/end_cut.h"
#include "platform/sync/thread_start.h"

namespace {

using namespace std::chrono_literals;

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The orderly end's bound after the signal: the sends' drain (3 s after
// the signal) and 2 s more for the rest.
constexpr auto kOrderlyEndBound = 5s;
// How long a cut waits for writes under way: one stuck on a device or
// behind a lock that a stopped thread holds must not keep the program.
constexpr auto kUncutWriteLimit = 10s;
// The cut's own end, should a step hang on a device all the same.
constexpr unsigned kCutLimitSeconds = 15;

int g_watchPipe[2] = {-1, -1};  // the handler to the watching thread
int g_loopPipe[2] = {-1, -1};   // the handler to the GUI thread; kept for the process
volatile sig_atomic_t g_nReceived = 0;
volatile sig_atomic_t g_bWatched = 0;  // the watching thread runs
std::atomic<bool> g_bOrderly{false};   // the master loop runs: the end is orderly
volatile sig_atomic_t g_nCutStatus = 0;
CEndSignals* g_pCurrent = nullptr;  // the object that hands signals to the GUI thread

void WriteByte(int fd, int value) {
  const auto byte = static_cast<unsigned char>(value);
  [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
}

// The byte the watching thread reads: the signal, and whether the end is
// orderly (else it is cut at once).
constexpr unsigned char kOrderlyBit = 0x80;

// Only what is safe in a handler. Once the loop runs, the first signal goes
// to the GUI thread, and to the watching thread, which bounds the end;
// before, the watching thread ends the program at once, or the handler
// itself where there is no such thread. A second signal takes the default
// action once the handler returns.
void OnEndSignal(int signal) {
  if (g_nReceived) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  g_nReceived = signal;
  const bool bOrderly = g_bOrderly.load();
  if (!bOrderly && !g_bWatched) ::_exit(128 + signal);
  const int saved = errno;
  if (bOrderly) WriteByte(g_loopPipe[1], signal);
  if (g_bWatched) WriteByte(g_watchPipe[1], signal | (bOrderly ? kOrderlyBit : 0));
  errno = saved;
}

void OnCutLimit(int) { ::_exit(g_nCutStatus); }

// Ends the program now, with 128 + the signal: what runs at the bound is
// read, the writes under way finish, none begins, the steps finish what is
// left.
[[noreturn]] void CutTheEnd(int signal) {
  g_nCutStatus = 128 + signal;
  struct sigaction action {};
  action.sa_handler = OnCutLimit;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGALRM, &action, nullptr);
  ::alarm(kCutLimitSeconds);
  platform::RunEndCutSteps(platform::EEndCutPhase::kAtBound);
  platform::BeginEndCut(kUncutWriteLimit);
  platform::RunEndCutSteps(platform::EEndCutPhase::kAfterWrites);
  ::_exit(128 + signal);
}

// The watching thread: sleeps in a read until the first signal, then ends
// the program at once during start-up, or when the orderly end has not
// ended it within its bound.
void Watch() {
  unsigned char byte = 0;
  ssize_t got = 0;
  while ((got = ::read(g_watchPipe[0], &byte, 1)) != 1)
    if (got == 0 || errno != EINTR) return;
  if (byte & kOrderlyBit) std::this_thread::sleep_for(kOrderlyEndBound);
  CutTheEnd(byte & ~kOrderlyBit);
}

bool StartWatching() {
  if (::pipe2(g_watchPipe, O_CLOEXEC) != 0) return false;
  try {
    std::thread watcher;
    platform::StartThreadOrThrow(watcher, Watch);
    watcher.detach();
    return true;
  } catch (const std::system_error&) {
    // No thread to be had: the first signal ends the program at once.
    ::close(g_watchPipe[0]);
    ::close(g_watchPipe[1]);
    return false;
  }
}

}  // namespace

void CEndSignals::TakeAtStart() {
  g_bWatched = StartWatching();
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // A signal ignored when the program starts stays ignored, as nohup and
  // a shell's background jobs expect.
  for (int signal : kEndSignals) {
    struct sigaction inherited {};
    if (::sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

int CEndSignals::Received() { return g_nReceived; }

CEndSignals::CEndSignals(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal)) {
  // Never closed: a handler may be about to write into it.
  if (g_loopPipe[0] < 0 && ::pipe2(g_loopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  m_pNotifier = std::make_unique<QSocketNotifier>(g_loopPipe[0], QSocketNotifier::Read);
  QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, [this] { TakeSignal(); });
  g_pCurrent = this;
}

CEndSignals::~CEndSignals() {
  if (g_pCurrent != this) return;
  g_bOrderly.store(false);
  g_pCurrent = nullptr;
}

void CEndSignals::MasterLoopRuns() {
  if (g_pCurrent) g_bOrderly.store(true);
}

void CEndSignals::TakeSignal() {
  unsigned char byte = 0;
  if (::read(g_loopPipe[0], &byte, 1) != 1) return;
  m_pNotifier->setEnabled(false);
  m_onSignal(byte);
}
