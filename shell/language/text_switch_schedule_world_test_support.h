#pragma once

// The world a schedule of the switch to UTF-8 runs in, for the walk over
// schedules (text_switch_schedules_test.cpp): a folder and its text file,
// another program that appends rows without a lock at every step of a run,
// runs of this program in children that a step ends as kill -9 ends them,
// and the folder's state kept and put back between schedules.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/file_io.h"
#include "platform/process/unprivileged_child_test_support.h"
#include "platform/text/utf8.h"
#include "shell/language/source_path.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_file.h"
#include "shell/language/text_switch.h"

namespace text_switch_schedules {

namespace fs = std::filesystem;

inline constexpr int kStepCount = static_cast<int>(ESwitchStep::kRemoved) + 1;
inline constexpr std::array<const char*, kStepCount> kStepNames = {
    "size-read", "copying", "copied", "marked", "growing", "rewriting", "rewritten", "clearing",
    "kept",      "moving",  "moved",  "cut",    "cutting",   "saved",     "removed"};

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

// What the walk and its children share: the rows the other program has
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

// A user who may not write the file, reading it whenever asked: one child
// for the whole walk, since a fork per read would cost the walk most of its
// time. It reads as the read function does and answers through a pipe; no
// answer where no such user can be had.
class CUnprivilegedReader {
 public:
  using ReadFunction = std::function<std::string(const std::string& path)>;
  explicit CUnprivilegedReader(ReadFunction read) : m_read(std::move(read)) {}
  ~CUnprivilegedReader() {
    if (m_child <= 0) return;
    ::close(m_nAsk);
    ::close(m_nAnswer);
    ::waitpid(m_child, nullptr, 0);
  }
  CUnprivilegedReader(const CUnprivilegedReader&) = delete;
  CUnprivilegedReader& operator=(const CUnprivilegedReader&) = delete;

  std::optional<std::string> Read(const std::string& path) {
    if (m_child == 0 && !Start(path)) m_child = -1;
    std::string answer;
    if (m_child < 0 || !platform::WriteAll(m_nAsk, path + "\n") || !Receive(m_nAnswer, answer) || !answer.starts_with('+'))
      return std::nullopt;
    return answer.substr(1);
  }

 private:
  bool Start(const std::string& path) {
    int ask[2], answer[2];
    if (::pipe2(ask, O_CLOEXEC) != 0) return false;
    if (::pipe2(answer, O_CLOEXEC) != 0) return ::close(ask[0]), ::close(ask[1]), false;
    m_child = ::fork();
    if (m_child == 0) {
      ::close(ask[1]);
      ::close(answer[0]);
      const bool dropped = DropToReaderOf(path);
      for (std::string line; ReadLine(ask[0], line);)
        Send(answer[1], dropped && ::access(line.c_str(), W_OK) != 0 ? "+" + m_read(line) : "-");
      ::_exit(0);
    }
    ::close(ask[0]);
    ::close(answer[1]);
    m_nAsk = ask[1];
    m_nAnswer = answer[0];
    return m_child > 0;
  }
  static bool ReadLine(int fd, std::string& line) {
    line.clear();
    for (char c; ::read(fd, &c, 1) == 1;) {
      if (c == '\n') return true;
      line += c;
    }
    return false;
  }
  static void Send(int fd, const std::string& text) {
    const uint64_t size = text.size();
    platform::WriteAll(fd, std::string_view(reinterpret_cast<const char*>(&size), sizeof size));
    platform::WriteAll(fd, text);
  }
  static bool Receive(int fd, std::string& text) {
    uint64_t size = 0;
    std::string head;
    if (!ReadExactly(fd, sizeof size, head)) return false;
    std::memcpy(&size, head.data(), sizeof size);
    return ReadExactly(fd, size, text);
  }
  static bool ReadExactly(int fd, size_t n, std::string& bytes) {
    bytes.resize(n);
    for (size_t got = 0; got < n;) {
      const ssize_t r = ::read(fd, bytes.data() + got, n - got);
      if (r > 0) got += static_cast<size_t>(r);
      else if (r == 0 || errno != EINTR) return false;
    }
    return true;
  }

  ReadFunction m_read;
  pid_t m_child = 0;
  int m_nAsk = -1, m_nAnswer = -1;
};

// How a run in a child ended, and the lines its log heard.
struct SRunResult {
  bool m_bStopped = false;
  std::vector<std::string> m_lines;
};

class CScheduleWorld;
inline CScheduleWorld* g_pWorld = nullptr;
inline std::optional<SStop> g_stop;
inline bool g_bAppend = false;
inline int g_nLogFd = -1;
inline constexpr int kStoppedCode = 77;

class CScheduleWorld {
 public:
  // The walk syncs thousands of times: in memory that costs nothing.
  CScheduleWorld() {
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    m_folder = base / ("zeq-schedules-" + std::to_string(::getpid()));
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
    fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    m_path = m_folder / "k.csv";
    void* shared = ::mmap(nullptr, sizeof(SShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    m_pShared = new (shared) SShared();
    g_pWorld = this;
  }
  ~CScheduleWorld() {
    g_pWorld = nullptr;
    SetSwitchStepHook(nullptr);
    ::munmap(m_pShared, sizeof(SShared));
    fs::remove_all(m_folder);
  }
  CScheduleWorld(const CScheduleWorld&) = delete;
  CScheduleWorld& operator=(const CScheduleWorld&) = delete;

  const fs::path& Folder() const { return m_folder; }
  const fs::path& Path() const { return m_path; }
  SShared& Shared() { return *m_pShared; }

  // The other program appends its next row, after the rest of one it cut.
  void AppendAsOther() {
    FinishCutRow();
    const int n = m_pShared->m_nNextRow++;
    const std::string row = AppendedRow(n);
    if (n % 3 == 2) {
      Write(row.substr(0, CutOf(n)));
      m_pShared->m_nCutRow = n;
    } else {
      Write(row);
    }
  }
  // It finishes a row it left cut, as it does once it runs again.
  void FinishCutRow() {
    if (m_pShared->m_nCutRow < 0) return;
    const int n = m_pShared->m_nCutRow;
    m_pShared->m_nCutRow = -1;
    Write(AppendedRow(n).substr(CutOf(n)));
  }

  // A writer that appends a row of a character windows-1252 lacks, so
  // that the switch runs, and a load of the file: each in a child, the
  // other program appending at each step (with bAppend), ended at the stop.
  SRunResult RunWriter(const std::optional<SStop>& stop, bool bAppend) { return RunChild(true, stop, bAppend); }
  SRunResult RunLoad(const std::optional<SStop>& stop, bool bAppend) { return RunChild(false, stop, bAppend); }
  // A load in this process, the other program appending at each step.
  bool Load(bool bAppend, std::string& bytes, std::vector<std::string>& lines) {
    Arm(std::nullopt, bAppend);
    const bool ok =
        ReadWholeFile(m_path.wstring(), bytes, [&lines](std::wstring_view l) { lines.push_back(platform::ToUtf8(l)); }) ==
        EReadResult::kOk;
    SetSwitchStepHook(nullptr);
    return ok;
  }
  // Counts of hook calls of the last run.
  const std::array<int, kStepCount>& Calls() const { return m_pShared->m_calls; }

  struct SState {
    std::map<std::string, std::pair<std::string, mode_t>> m_files;
    SShared m_shared;
  };
  SState Keep() const {
    SState state{{}, *m_pShared};
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      struct stat st {};
      ::stat(entry.path().c_str(), &st);
      state.m_files[entry.path().filename().string()] = {{std::istreambuf_iterator<char>(in), {}}, st.st_mode & 0777};
    }
    return state;
  }
  void PutBack(const SState& state) {
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder)) fs::remove(entry.path());
    for (const auto& [name, file] : state.m_files) {
      const fs::path path = m_folder / name;
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      platform::WriteAll(fd, file.first);
      ::fchmod(fd, file.second);
      ::close(fd);
    }
    *m_pShared = state.m_shared;
  }

 private:
  void Write(const std::string& bytes) {
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) return;
    platform::WriteAll(fd, bytes);
    ::close(fd);
  }
  static bool Hook(ESwitchStep step) {
    SShared& shared = g_pWorld->Shared();
    const int nth = ++shared.m_calls[static_cast<size_t>(step)];
    if (g_bAppend && shared.m_nAppendsLeft-- > 0) g_pWorld->AppendAsOther();
    if (g_stop && g_stop->m_eStep == step && g_stop->m_nNth == nth) ::_exit(kStoppedCode);
    return true;
  }
  void Arm(const std::optional<SStop>& stop, bool bAppend) {
    g_stop = stop;
    g_bAppend = bAppend;
    m_pShared->m_calls = {};
    // A run that appends at every step ends: each row it saves before the
    // reservation asks for one growth more.
    m_pShared->m_nAppendsLeft = 48;
    SetSwitchStepHook(Hook);
  }
  SRunResult RunChild(bool bWriter, const std::optional<SStop>& stop, bool bAppend) {
    int pipeEnds[2];
    SRunResult result;
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return result;
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(pipeEnds[0]);
      g_nLogFd = pipeEnds[1];
      Arm(stop, bAppend);
      const SwitchLog log = [](std::wstring_view line) { platform::WriteAll(g_nLogFd, platform::ToUtf8(line) + "\n"); };
      if (bWriter) {
        CTextFile file;
        if (file.Open(m_path.wstring(), false, log)) WriteEncodedText(file, L"w0;writer \u03A9\n");
      } else {
        std::string bytes;
        ReadWholeFile(m_path.wstring(), bytes, log);
      }
      ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
      if (n > 0) text.append(buffer, static_cast<size_t>(n));
      else if (errno != EINTR) break;
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.m_bStopped = WIFEXITED(status) && WEXITSTATUS(status) == kStoppedCode;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      result.m_lines.push_back(text.substr(start, end - start));
    return result;
  }

  fs::path m_folder, m_path;
  SShared* m_pShared = nullptr;
};

}  // namespace text_switch_schedules
