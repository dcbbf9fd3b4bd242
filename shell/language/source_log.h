#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "shell/core/shell_log.h"
#include "shell/language/text_switch.h"

// Posts one whole line to the log channel and leaves its pending text empty.
inline void PostLogLine(CShellLog& log, std::wstring_view line) {
  log.m_strText.assign(line);
  (void)log.Post();  // without the master window there is no log to tell
  log.m_strText.clear();
}

// Posts each line given to the log channel; one that names a kept file is
// waited for (CShellLog::Write).
inline SwitchLog LinesTo(CShellLog& log) {
  return {[&log](std::wstring_view line) { PostLogLine(log, line); },
          [&log](std::wstring_view line) { return log.Write(std::wstring(line)); }};
}

// The quoted form "text" of log messages.
inline std::wstring Quoted(std::wstring_view text) { return L"\"" + std::wstring(text) + L"\""; }
