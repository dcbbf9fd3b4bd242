#pragma once

// The world a schedule of the switch to UTF-8 runs in, for the walk over
// schedules (text_switch_schedules_test.cpp): a folder and its text file,
// another program that appends rows without a lock, runs of this program
// that a step ends as kill -9 ends them, loads in this process, and the
// folder's state kept and put back between schedules.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/file_io.h"
#include "platform/text/utf8.h"
#include "shell/language/source_path.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_file.h"
#include "shell/language/text_switch.h"
#include "shell/language/text_switch_schedule_rows_test_support.h"
#include "shell/language/text_switch_schedule_runs_test_support.h"
#include "shell/language/text_switch_schedule_steps_test_support.h"

namespace text_switch_schedules {

namespace fs = std::filesystem;

// The state a kill left the file and what stands beside it in, by the
// names of docs/text_switch_states.md.
inline std::string StateOf(const fs::path& path) {
  const fs::path beside = path.parent_path() / ("." + path.filename().string() + ".utf8-");
  const auto has = [&beside](const char* suffix) { return fs::exists(beside.string() + suffix); };
  if (has("kept") || has("kept-again")) return "kept";
  if (has("mend-kept")) return "mended";
  if (has("switched")) return "replaced";
  const std::string bytes = ContentOf(path);
  const bool bMarked = bytes.starts_with(kSwitchSignature);
  if (!has("old")) return has("old.part") ? "copying" : bytes.starts_with("\xEF\xBB\xBF") ? "ended" : "untouched";
  const std::string copy = ContentOf(beside.string() + "old");
  if (!has("appended")) return !bMarked ? "copied" : bytes.size() > copy.size() ? "reserving" : "marked";
  if (!bMarked) return "ended";
  const size_t mark = kSwitchSignature.size();
  return copy.size() <= mark || bytes.compare(mark, copy.size() - mark, copy, mark) == 0 ? "settled" : "rewriting";
}

class CScheduleWorld {
 public:
  // The walk syncs thousands of times: in memory that costs nothing.
  explicit CScheduleWorld(size_t blockSize) : m_nBlockSize(blockSize), m_pShared(&CRunServer::Get().Shared()) {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    m_folder = base / ("zeq-schedules-" + std::to_string(::getpid()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    m_path = m_folder / "k.csv";
    SetSwitchBlockSize(blockSize);
  }
  ~CScheduleWorld() {
    SetSwitchBlockSize(0);
    Disarm();
    fs::remove_all(m_folder);
    fs::remove(RunLogPath(m_path.string()));
  }
  CScheduleWorld(const CScheduleWorld&) = delete;
  CScheduleWorld& operator=(const CScheduleWorld&) = delete;

  const fs::path& Folder() const { return m_folder; }
  const fs::path& Path() const { return m_path; }
  SShared& Shared() { return *m_pShared; }

  void AppendAsOther() { text_switch_schedules::AppendAsOther(m_path.string(), *m_pShared); }
  void FinishCutRow() { text_switch_schedules::FinishCutRow(m_path.string(), *m_pShared); }

  // Runs of this program in a child (CRunServer::Run).
  SRunResult RunWriter(const std::optional<SStop>& stop, bool bAppend) {
    return CRunServer::Get().Run(true, m_path.string(), m_nBlockSize, stop, bAppend);
  }
  SRunResult RunLoad(const std::optional<SStop>& stop, bool bAppend) {
    return CRunServer::Get().Run(false, m_path.string(), m_nBlockSize, stop, bAppend);
  }
  // A load in this process, the other program appending at each step.
  bool Load(bool bAppend, std::string& bytes, std::vector<std::string>& lines) {
    Arm(m_path.string(), *m_pShared, std::nullopt, bAppend);
    const bool ok = ReadWholeFile(m_path.wstring(), bytes, [&lines](std::wstring_view l) {
                      lines.push_back(platform::ToUtf8(l));
                    }) == EReadResult::kOk;
    Disarm();
    return ok;
  }
  // A write of this program's row in this process, the other program
  // appending at each step: the file's next ordinary use.
  bool Write(std::string_view row, std::vector<std::string>& lines) {
    Arm(m_path.string(), *m_pShared, std::nullopt, true);
    bool ok = false;
    {
      CTextFile file;
      file.SetCutCharacterWait({});
      const SwitchLog log([&lines](std::wstring_view l) { lines.push_back(platform::ToUtf8(l)); });
      ok = file.Open(m_path.wstring(), false, log) && WriteEncodedText(file, platform::FromUtf8(row) + L"\n");
    }
    Disarm();
    return ok;
  }
  // Counts of hook calls of the last run.
  const std::array<int, kStopKinds>& Calls() const { return m_pShared->m_calls; }

  struct SState {
    std::map<std::string, std::pair<std::string, mode_t>> m_files;
    SShared m_shared;
  };
  SState Keep() const {
    SState state{{}, *m_pShared};
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) {
      struct stat st {};
      ::stat(entry.path().c_str(), &st);
      state.m_files[entry.path().filename().string()] = {ContentOf(entry.path()), st.st_mode & 0777};
    }
    return state;
  }
  void PutBack(const SState& state) {
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) fs::remove(entry.path());
    for (const auto& [name, file] : state.m_files) {
      const fs::path path = m_folder / name;
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      // A short write shows in the checks that read the file.
      (void)platform::WriteAll(fd, file.first);
      ::fchmod(fd, file.second);
      ::close(fd);
    }
    *m_pShared = state.m_shared;
  }

 private:
  size_t m_nBlockSize;
  fs::path m_folder, m_path;
  SShared* m_pShared;
};

}  // namespace text_switch_schedules
