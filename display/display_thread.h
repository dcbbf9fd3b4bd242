#pragma once

#include <cstdint>
#include <string>

#include "platform/messages/window_messages.h"

class CItem;
class CShell;
class CSPDisplay;

// What a new display is made with.
struct SDisplayCreation {
  std::wstring m_strCaption;
  uint32_t m_nKind = 0;   // the style word of new_display_args.h: the display type, the joystick bit
  uint32_t m_nFlags = 0;  // the dialog pane position of new_display_args.h: its side, docked or not
  int32_t m_nClassIndex = 0;                // the icon, 0..5
  platform::WindowHandle m_hParent = 0;     // the display a modal one disables; 0 none
  bool m_bModal = false;
  CShell* m_pOwner = nullptr;               // receives the display's messages
  const CItem* m_pSender = nullptr;         // the item they name (DISPLAY, or MENU for a dialog display)
};

// The life of display windows, for the shells that own them. Each display
// is served by the GUI thread as a dispatcher of its own requests; shells
// reach a live display only through CDisplayProxy.
class CSPDisplayThread {
 public:
  // Returns once the frame exists: its handle, or 0 when it could not be
  // made.
  static platform::WindowHandle CreateDisplay(const SDisplayCreation& creation);
  // The item is deleted: the window hides at once and goes once its plot
  // workers have ended. Does not wait.
  static void CloseDisplay(platform::WindowHandle hDisplay);
  // The owning shell ends: nothing more is posted to it. Returns once no
  // message to it is under way.
  static void ForgetOwner(platform::WindowHandle hDisplay);

  // GUI thread: the display goes once its plot workers have ended (polled,
  // without blocking the GUI thread).
  static void DestroyWhenIdle(platform::WindowHandle hDisplay);
  // GUI thread, once no shell runs any more: every display left goes, each
  // after its plot workers have ended (a display whose workers do not end
  // within the time-out stays), so that nothing they hold outlives the
  // program, such as the data sets' swap files.
  static void CloseAll();
  // GUI thread: the live display of a handle; null when there is none.
  static CSPDisplay* FindDisplay(platform::WindowHandle hDisplay);
};
