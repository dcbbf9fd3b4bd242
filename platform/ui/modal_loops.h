#pragma once

#include <functional>

class QDialog;

namespace platform {

// Every modal box and dialog of the program runs its loop through here, so
// that an end from outside (a signal) can close them all: the thread waiting
// for a box's answer gets one, and the GUI thread's own loop can end.

// Runs the dialog modally and returns its result. `answer` closes it as
// Escape would (reject() when not given); once the loops have been ended,
// it answers at once without showing the dialog.
int ExecModal(QDialog& dialog, const std::function<void()>& answer = {});

// Closes every modal dialog that is open, each as its `answer` does, and
// with reject() those the toolkit opened inside them; dialogs asked for
// later are answered at once. GUI thread only.
void EndModalLoops();

// True once EndModalLoops has run (any thread).
bool ModalLoopsEnded();

}  // namespace platform
