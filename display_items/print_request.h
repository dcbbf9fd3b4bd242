#pragma once

#include <cstdint>
#include <span>
#include <string>

class CShell;
struct CommandWord;
struct OptionEntry;

// Why a picture file was not written: the system's error (0: none given)
// and whether the temporary file beside it was refused rather than the
// file itself.
struct SPictureFileError {
  int m_nError = 0;
  bool m_bTemporaryRefused = false;
};

// What the Print keyword of a graph or a display asks for: the clipboard,
// the printer, a picture file, or (without a word) the print dialog.
struct SPrintRequest {
  enum Target { kDialog, kClipboard, kPrinter, kFile };
  Target m_target = kDialog;
  std::string m_strPath;          // the file, as a native path
  int32_t m_nPictureMode = 1;     // 0 screen colours, 1 printer colours
  int32_t m_nFileFormat = 2;      // 0 enhanced metafile, 1 bitmap, 2 PNG
};

// Reads the Print keyword's arguments: the first word "CLIPBOARD" or
// "PRINTER" in any case, or a file name. Options P and S (printer or screen
// colours) and E, B and G (EMF, bitmap or PNG files) are stored in the print
// settings first and stay there for later requests; the request takes its
// picture mode and format from the settings.
SPrintRequest ParsePrintRequest(std::span<const CommandWord> arguments, std::span<const OptionEntry> options);

// The code of a refused Print (code): a picture file that could not be
// written gets the line that names the path as the macro gave it, the side
// that failed, its kind where that is why (a folder, a FIFO, a device, a
// missing folder, a loop of links) and the system's reason.
int32_t RefusedPrint(CShell& shell, std::span<const CommandWord> arguments, int32_t code,
                     const SPictureFileError& error);
