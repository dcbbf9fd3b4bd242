#pragma once

#include <functional>

namespace platform {

// The one way to ask the GUI thread for something and wait for it: runs the
// work there while the calling thread waits (at once when called there);
// false when there is no application object. Windows take fire-and-forget
// messages through PostMessage.
bool RunInGuiThread(const std::function<void()>& work);

}  // namespace platform
