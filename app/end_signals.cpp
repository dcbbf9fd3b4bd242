#include "app/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_nReceived = 0;

// Only what is safe in a handler: the first signal goes into the pipe, a
// second takes the default action once the handler returns.
void OnEndSignal(int signal) {
  if (g_nReceived) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  g_nReceived = signal;
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

CEndSignals::CEndSignals(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal)) {
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_nReceived = 0;
  m_pNotifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
  QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, [this] { TakeSignal(); });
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

CEndSignals::~CEndSignals() {
  if (!m_pNotifier) return;
  for (int signal : kEndSignals) {
    struct sigaction current {};
    if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == OnEndSignal) std::signal(signal, SIG_DFL);
  }
  m_pNotifier.reset();
  ::close(g_pipe[0]);
  ::close(g_pipe[1]);
  g_pipe[0] = g_pipe[1] = -1;
}

void CEndSignals::TakeSignal() {
  unsigned char byte = 0;
  if (::read(g_pipe[0], &byte, 1) != 1) return;
  m_pNotifier->setEnabled(false);
  m_onSignal(byte);
}
