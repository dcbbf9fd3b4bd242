#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/draw/drawing_context.h"
#include "shell/core/print_settings.h"

// Where printed pictures land on a page, and the texts of a printout.

// The rectangle of a page (millimetres, rounded) that the picture takes, by
// the page layout of the settings: below the header and inside the margins,
// the whole page, its upper half, its upper left quarter, or the free size
// from the top left corner. An unknown layout takes the page below the header.
platform::Rect GetPrintArea(const SPrintSettings& settings, double pageWidthMm, double pageHeightMm);

// A device's resolution and size: lengths in millimetres to device units.
struct SPrintDevice {
  int m_nResolutionX = 0;  // pixels across the page
  int m_nResolutionY = 0;
  double m_dWidthMm = 0;
  double m_dHeightMm = 0;
};
int MillimetresToDeviceX(const SPrintDevice& device, double mm);
int MillimetresToDeviceY(const SPrintDevice& device, double mm);

// The local time of a time value (seconds since 1970) in a strftime format;
// empty for no format, a time that cannot be converted or a text longer
// than 127 characters.
std::wstring FormatTime(int64_t time, const wchar_t* format);
// "<caption> printed YYYY-MM-DD hh:mm:ss", the header of a printed display.
std::wstring PrintTitle(std::wstring_view caption, int64_t time);
