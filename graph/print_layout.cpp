/*
 * Works out where a print goes on the page and formats the time for its title. Settings in
 * centimetres become millimetres for the print area, and a second step scales millimetres to
 * device units by the device's resolution and physical size.
 */
#include "graph/print_layout.h"

#include <cmath>
#include <ctime>
#include <cwchar>

namespace {

// Halves go upwards for negative values too: -2.5 gives -2, where std::round would give -3.
int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

int ToDevice(int resolution, double sizeMm, double mm) {
  // A device without a physical size gives 0 rather than a division by zero.
  if (sizeMm <= 0) return 0;
  // 2400 units over 200 mm put 10 mm at 120.
  return Round(resolution * mm / sizeMm);
}

}  // namespace

platform::Rect GetPrintArea(const SPrintSettings& settings, double pageWidthMm, double pageHeightMm) {
  const double header = settings.m_fHeaderHeight * 10.0;
  const double left = settings.m_fMarginLeft * 10.0;
  const double top = header + settings.m_fMarginTop * 10.0;
  const double right = settings.m_fMarginRight * 10.0;
  const double bottom = settings.m_fMarginBottom * 10.0;
  const double halfBelowHeader = (pageHeightMm - header) * 0.5;
  switch (settings.m_nPageLayout) {
    case 0:
      return {Round(left), Round(top), Round(pageWidthMm - right), Round(pageHeightMm - bottom)};
    case 1:
      return {Round(left), Round(top), Round(pageWidthMm - right), Round(halfBelowHeader - bottom)};
    case 2:
      return {Round(left), Round(top), Round(pageWidthMm * 0.5 - right), Round(halfBelowHeader - bottom)};
    // These layouts take their size from the settings, so the right and bottom margins have no
    // effect.
    case 3:
    case 4:
    case 5:
      return {Round(left), Round(top), Round(left + settings.m_fWidth * 10.0),
              Round(top + settings.m_fHeight * 10.0)};
    // Any other layout fills the page below the header, without margins.
    default:
      return {0, Round(header), Round(pageWidthMm), Round(pageHeightMm)};
  }
}

int MillimetresToDeviceX(const SPrintDevice& device, double mm) {
  return ToDevice(device.m_nResolutionX, device.m_dWidthMm, mm);
}

int MillimetresToDeviceY(const SPrintDevice& device, double mm) {
  return ToDevice(device.m_nResolutionY, device.m_dHeightMm, mm);
}

std::wstring FormatTime(int64_t time, const wchar_t* format) {
  if (format == nullptr) return {};
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return {};
  wchar_t buffer[128];
  const size_t length = std::wcsftime(buffer, std::size(buffer), format, &local);
  // wcsftime returns 0 when the result doesn't fit the 128 characters, and the buffer's contents
  // are then unspecified, so they must not be read.
  if (length == 0) return {};
  return std::wstring(buffer, length);
}

std::wstring PrintTitle(std::wstring_view caption, int64_t time) {
  return std::wstring(caption) + L" printed " + FormatTime(time, L"%Y-%m-%d %H:%M:%S");
}
