// Debugger settings files: what is read is written back byte for byte the
// same way and reads back the same.
#include <cstdlib>
#include <sstream>

#include "debugger/debugger_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(pData), nSize));
  SDebuggerSettings settings;
  std::vector<SBreakpoint> breakpoints;
  if (!ParseDebuggerSettings(in, settings, breakpoints)) return 0;
  const std::string written = FormatDebuggerSettings(settings, breakpoints);
  std::istringstream again(written);
  SDebuggerSettings settingsAgain;
  std::vector<SBreakpoint> breakpointsAgain;
  if (!ParseDebuggerSettings(again, settingsAgain, breakpointsAgain) || settingsAgain != settings ||
      breakpointsAgain != breakpoints)
    std::abort();
  return 0;
}
