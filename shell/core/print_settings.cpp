/*
 * Keeps the process-wide print settings behind one mutex and the print dialog's handler in an
 * atomic pointer. Readers get a copy, and changes run under the lock.
 */
#include "shell/core/print_settings.h"

#include <atomic>
#include <mutex>

namespace {

struct SShared {
  std::mutex m_mutex;
  SPrintSettings m_settings;
};

// Never destroyed: windows may still print while the process ends.
SShared& Shared() {
  static SShared* pShared = new SShared;
  return *pShared;
}

std::atomic<PrintDialogHandler> g_printDialog{nullptr};

}  // namespace

SPrintSettings GetPrintSettings() {
  std::lock_guard lock(Shared().m_mutex);
  return Shared().m_settings;
}

SPrintSettings ModifyPrintSettings(const std::function<void(SPrintSettings&)>& change) {
  std::lock_guard lock(Shared().m_mutex);
  // Runs with the mutex held, so the callback must not call either settings function itself.
  change(Shared().m_settings);
  return Shared().m_settings;
}

void SetPrintDialogHandler(PrintDialogHandler handler) { g_printDialog = handler; }

void ShowPrintDialog() {
  // Loads the pointer once, so the one tested is the one called.
  if (PrintDialogHandler handler = g_printDialog) handler();
}
