#pragma once

#include <cstdint>
#include <memory>

#include "platform/messages/window_messages.h"

class CWindowStateAccess;
class QPrinter;

// What DISPLAY and GRAPH items need of the display windows beyond their
// requests. The window side installs its implementation at start-up
// (SetDisplayWindows); until then there are no windows: closing does
// nothing, a display reads as no window and the print dialog is cancelled.
class IDisplayWindows {
 public:
  virtual ~IDisplayWindows() = default;
  // The display's item is deleted: nothing more goes to its owner, and the
  // window closes. Does not wait.
  virtual void CloseDisplay(platform::WindowHandle hDisplay) = 0;
  // The display's state and placement, taken now; null stands for no window.
  virtual std::unique_ptr<CWindowStateAccess> ReadWindowState(platform::WindowHandle hDisplay) = 0;
  // The print dialog for a picture of that size in pixels: the printer
  // chosen, null when cancelled.
  virtual std::shared_ptr<QPrinter> RunPrintDialog(int32_t nWidth, int32_t nHeight) = 0;
};

// Set once at start-up, before any shell runs; null goes back to no windows.
void SetDisplayWindows(IDisplayWindows* pWindows);
IDisplayWindows& DisplayWindows();
