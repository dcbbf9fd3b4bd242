#pragma once

// The steps a schedule of the switch to UTF-8 stops at, and the other
// program that appends rows without a lock at each of them: what the
// walk's process and the runs of the switch it starts share.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/file_io.h"
#include "shell/language/text_switch.h"

namespace text_switch_schedules {

inline constexpr int kStepCount = static_cast<int>(ESwitchStep::kRemoved) + 1;
inline constexpr std::array<const char*, kStepCount> kStepNames = {
    "size-read", "copying", "copied", "marked", "growing", "rewriting", "rewritten", "clearing",
    "kept",      "moving",  "moved",  "cut",    "cutting", "saved",     "removed"};

inline std::optional<ESwitchStep> StepNamed(std::string_view name) {
  for (int k = 0; k < kStepCount; ++k)
    if (name == kStepNames[static_cast<size_t>(k)]) return static_cast<ESwitchStep>(k);
  return std::nullopt;
}

// A point where a run ends as a kill ends it: the nth call of a step.
struct SStop {
  ESwitchStep m_eStep{};
  int m_nNth = 0;
  std::string Text() const {
    return std::string(kStepNames[static_cast<size_t>(m_eStep)]) + "#" + std::to_string(m_nNth);
  }
};

// What the walk and its runs share: the rows the other program has
// appended, and the hook calls of the run going on.
struct SShared {
  int m_nNextRow = 0;
  int m_nCutRow = -1;  // a row cut in a character, its rest still to be written
  int m_nAppendsLeft = 0;
  std::array<int, kStepCount> m_calls{};
};

// The rows the other program appends, "aN;" and a text: in turn of plain
// letters, of characters of two to four bytes, and the same again, written
// in two parts cut inside the four-byte character, the rest at its next
// append.
inline std::string AppendedRow(int n) {
  const std::string key = "a" + std::to_string(n) + ";";
  if (n % 3 == 0) return key + "plain row\n";
  return key + "\xCE\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E wide\n";  // Ω € 𝄞
}
inline size_t CutOf(int n) { return AppendedRow(n).find('\xF0') + 2; }

inline void AppendBytes(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  platform::WriteAll(fd, bytes);
  ::close(fd);
}

// The other program finishes a row it left cut, as it does once it runs again.
inline void FinishCutRow(const std::string& path, SShared& shared) {
  if (shared.m_nCutRow < 0) return;
  const int n = shared.m_nCutRow;
  shared.m_nCutRow = -1;
  AppendBytes(path, AppendedRow(n).substr(CutOf(n)));
}

// It appends its next row, after the rest of one it cut.
inline void AppendAsOther(const std::string& path, SShared& shared) {
  FinishCutRow(path, shared);
  const int n = shared.m_nNextRow++;
  const std::string row = AppendedRow(n);
  if (n % 3 == 2) {
    AppendBytes(path, row.substr(0, CutOf(n)));
    shared.m_nCutRow = n;
  } else {
    AppendBytes(path, row);
  }
}

// The run going on in this process: its file, where it stops, whether the
// other program appends at each step.
struct SArmed {
  std::string m_strPath;
  SShared* m_pShared = nullptr;
  std::optional<SStop> m_stop;
  bool m_bAppend = false;
  void (*m_pStop)() = nullptr;
};
inline SArmed g_armed;

inline bool StepHook(ESwitchStep step) {
  SShared& shared = *g_armed.m_pShared;
  const int nth = ++shared.m_calls[static_cast<size_t>(step)];
  if (g_armed.m_bAppend && shared.m_nAppendsLeft-- > 0) AppendAsOther(g_armed.m_strPath, shared);
  if (g_armed.m_stop && g_armed.m_stop->m_eStep == step && g_armed.m_stop->m_nNth == nth) g_armed.m_pStop();
  return true;
}

// Sets the hook of this process for a run: its calls counted afresh.
// stopAt ends the process, as a kill does.
inline void Arm(const std::string& path, SShared& shared, const std::optional<SStop>& stop, bool bAppend,
                void (*stopAt)() = nullptr) {
  g_armed = {path, &shared, stop, bAppend, stopAt};
  shared.m_calls = {};
  // A run that appends at every step ends: each row it saves before the
  // reservation asks for one growth more.
  shared.m_nAppendsLeft = 48;
  SetSwitchStepHook(StepHook);
}

}  // namespace text_switch_schedules
