#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

// SIGTERM, SIGINT and SIGHUP turned into a call on the GUI thread, so that
// the program ends as its own end does. The handler only writes the
// signal's number into a pipe, which a socket notifier reads in the event
// loop. A second signal, while the end of the first is still under way,
// ends the program at once by the signal's default action. A signal the
// program was started with ignored (nohup) stays ignored. One object at a
// time; its destruction gives the signals it took their default actions back.
class CEndSignals {
 public:
  explicit CEndSignals(std::function<void(int signal)> onSignal);
  ~CEndSignals();
  CEndSignals(const CEndSignals&) = delete;
  CEndSignals& operator=(const CEndSignals&) = delete;

 private:
  void TakeSignal();

  std::function<void(int)> m_onSignal;
  std::unique_ptr<QSocketNotifier> m_pNotifier;
};
