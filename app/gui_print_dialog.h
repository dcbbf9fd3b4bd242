#pragma once

// The print dialog of the print commands: the print dialog of graphs with
// its page layout, for a picture of 640 by 480 pixels; it stores the user's
// choices in the print settings when confirmed. Installed only with a
// display; headless the dialog answers as if cancelled.
void InstallGuiPrintDialog();
