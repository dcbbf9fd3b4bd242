#pragma once

#include <functional>

// Runs the work in the GUI thread while the calling thread waits (at once
// when called there); false when there is no application object.
bool RunInGuiThread(const std::function<void()>& work);
