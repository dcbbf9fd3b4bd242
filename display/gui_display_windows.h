#pragma once

// Gives DISPLAY and GRAPH items the display windows of the GUI thread
// (SetDisplayWindows); called at start-up, and by tests that use the windows.
void InstallGuiDisplayWindows();
