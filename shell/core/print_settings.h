#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The process's one record of print, copy and save choices, shared by the
// print commands, the print dialog and the graphs' printing.
struct SPrintSettings {
  int32_t m_nCommand = 1;        // 0 copy, 1 print, 2 save
  int32_t m_nArea = 1;           // 0 the graph, 1 the whole display
  int32_t m_nPictureMode = 1;    // 0 screen colours, 1 printer colours
  int32_t m_nFileFormat = 2;     // 0 enhanced metafile, 1 bitmap, 2 PNG
  std::wstring m_strPrinter;     // empty: the default printer
  int32_t m_bLandscape = 1;      // not 0: landscape
  int32_t m_nPageLayout = 0;     // 0 full page .. 5 full custom
  float m_fHeaderHeight = 1.0f;  // centimetres, like the rest
  float m_fMarginLeft = 1.0f;
  float m_fMarginRight = 1.0f;
  float m_fMarginTop = 1.0f;
  float m_fMarginBottom = 1.0f;
  float m_fWidth = 20.0f;
  float m_fHeight = 15.0f;
};

// A copy of the record (the defaults before any change).
SPrintSettings GetPrintSettings();
// Changes the record under its lock and returns the result, so that shells
// and windows changing it at once never see half an update.
SPrintSettings ModifyPrintSettings(const std::function<void(SPrintSettings&)>& change);

// The print dialog: shows the settings modally and stores the user's
// choices on confirmation. The GUI layer installs it; without one (no
// display) the dialog answers as if cancelled.
using PrintDialogHandler = void (*)();
void SetPrintDialogHandler(PrintDialogHandler handler);
void ShowPrintDialog();
