#include "platform/ui/modal_loops.h"

#include <QApplication>
#include <QDialog>
#include <atomic>
#include <vector>

namespace platform {
namespace {

std::atomic<bool> g_bModalLoopsEnded{false};
// The answers of the dialogs open now, innermost last (GUI thread only).
std::vector<const std::function<void()>*> g_openAnswers;

}  // namespace

int ExecModal(QDialog& dialog, const std::function<void()>& answer) {
  const std::function<void()> close = answer ? answer : [&dialog] { dialog.reject(); };
  if (g_bModalLoopsEnded) {
    close();
    return dialog.result();
  }
  g_openAnswers.push_back(&close);
  const int result = dialog.exec();
  std::erase(g_openAnswers, &close);
  return result;
}

void EndModalLoops() {
  g_bModalLoopsEnded = true;
  // Each loop ends once the code it called returns to it, so the order
  // matters only for the answers: innermost first, as a person would.
  for (auto it = g_openAnswers.rbegin(); it != g_openAnswers.rend(); ++it) (**it)();
  // Answered dialogs are hidden; what is still shown modally is the
  // toolkit's own, opened inside ours (a printer's properties).
  for (QWidget* pWidget : QApplication::topLevelWidgets()) {
    auto* pDialog = qobject_cast<QDialog*>(pWidget);
    if (pDialog && pDialog->isVisible() && pDialog->isModal()) pDialog->reject();
  }
}

bool ModalLoopsEnded() { return g_bModalLoopsEnded; }

}  // namespace platform
