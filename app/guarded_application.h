#pragma once

#include <QApplication>
#include <atomic>
#include <functional>
#include <string>

// The program's Qt application. Qt's own events (paints, input, timers)
// are handled outside any statement, where a refused allocation would end
// the program: an event whose handler finds no memory is dropped and
// counted instead, and once memory allows one line says how many were.
class CGuardedApplication : public QApplication {
 public:
  CGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

  bool notify(QObject* pReceiver, QEvent* pEvent) override;
  // Takes the line telling what was dropped; none, the count waits.
  static void SetDropSink(std::function<void(std::wstring)> sink);

 private:
  void TellDropped();

  std::atomic<size_t> m_nDropped{0};
};
