#pragma once

// The print dialog of the print commands, over the desktop's own: it shows
// the printer and orientation of the print settings and stores the user's
// choice when confirmed. Installed only with a display; headless the
// dialog answers as if cancelled.
void InstallGuiPrintDialog();
