#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

// SIGTERM, SIGINT and SIGHUP. TakeAtStart takes them when the program
// starts (a signal the program was started with ignored, as by nohup,
// stays ignored) and starts the thread that watches the end; until the
// master loop runs, the first signal ends the program at once, with status
// 128 + the signal. Once it runs, the first signal becomes a call on the
// GUI thread, so that the program ends as its own end does, and the end
// has a bound, whichever thread is busy: 5 s after the signal (the sends'
// drain takes 3 s of it) the watching thread cuts it short. The cut reads
// what runs at the bound, waits for the writes that a cut would leave
// broken (at most 10 s), lets no new one begin, runs the end-cut steps
// (temporary files removed, headers made true, the log's lines written and
// one line naming the statement that did not stop, or else what the end
// waited for, and each file whose write it stops) and exits with 128 + the
// signal. A second signal ends the
// program at once by the signal's default action. Without a thread to
// watch, the handler itself ends the program at once during start-up, and
// the orderly end has no bound.
class CEndSignals {
 public:
  static void TakeAtStart();
  // The signal's number, 0 before one came.
  static int Received();

  // From now on the first signal is handed to onSignal in the GUI thread,
  // once the master loop runs (MasterLoopRuns). One object at a time; its
  // destruction makes signals end the program at once again.
  explicit CEndSignals(std::function<void(int signal)> onSignal);
  ~CEndSignals();
  CEndSignals(const CEndSignals&) = delete;
  CEndSignals& operator=(const CEndSignals&) = delete;

  // The master loop is about to run: a signal from now on ends the program
  // in order, within the bound.
  static void MasterLoopRuns();

 private:
  void TakeSignal();

  std::function<void(int)> m_onSignal;
  std::unique_ptr<QSocketNotifier> m_pNotifier;
};
