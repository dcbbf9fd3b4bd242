#include "display/display_thread.h"

platform::WindowHandle CSPDisplayThread::CreateDisplay(const SDisplayCreation&) { return 0; }

void CSPDisplayThread::CloseDisplay(platform::WindowHandle) {}

void CSPDisplayThread::ForgetOwner(platform::WindowHandle) {}
