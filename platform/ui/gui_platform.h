#pragma once

namespace platform {

// True when neither DISPLAY nor WAYLAND_DISPLAY is set.
bool HasNoDisplay();

// Selects Qt's offscreen platform when there is no display, and makes it the
// fallback for a display that cannot be opened. Call before the Qt
// application object is built.
void SelectQtPlatform();

// Call once the application object is built: after a fallback to the
// offscreen platform, one line on standard error says so (in place of Qt's
// own messages about the display).
void ReportDisplayFallback();

// True when windows cannot be seen: no application yet, or the offscreen platform.
bool IsHeadless();

// Installs the message-box presenter: modal boxes in the GUI thread when a
// display shows them; headless runs keep the logging default.
void InstallMessageBoxPresenter();

}  // namespace platform
