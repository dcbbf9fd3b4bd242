#pragma once

#include <chrono>
#include <functional>

#include "platform/messages/window_requests.h"

namespace platform {

// The one way to ask the GUI thread for something and wait for it: runs the
// work there while the calling thread waits (at once when called there).
// False when there is no application object, or when the GUI thread has not
// taken the work within `timeout` (busy, or its loop no longer runs): the
// work is then dropped, never run later. Once taken, the work runs to its
// end (a dialog the user answers takes its time); false too when it ends
// by an exception, which goes on to the GUI thread's event loop. Windows take
// fire-and-forget messages and requests through PostMessage and PostRequest.
bool RunInGuiThread(const std::function<void()>& work, std::chrono::milliseconds timeout = kGuiRequestTimeout);

}  // namespace platform
