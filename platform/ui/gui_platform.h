#pragma once

namespace platform {

// True when neither DISPLAY nor WAYLAND_DISPLAY is set.
bool HasNoDisplay();

// Selects Qt's offscreen platform when there is no display. Call before the
// Qt application object is built.
void SelectQtPlatform();

// True when windows cannot be seen: no application yet, or the offscreen platform.
bool IsHeadless();

// Installs the message-box presenter: modal boxes in the GUI thread when a
// display shows them; headless runs keep the logging default.
void InstallMessageBoxPresenter();

}  // namespace platform
