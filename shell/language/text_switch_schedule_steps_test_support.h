#pragma once

// The steps a schedule of the switch to UTF-8 stops at, and the other
// program that appends rows without a lock at each of them, as the
// README's users write: what the walk's process and the runs of the
// switch it starts share.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files/file_calls.h"
#include "platform/files/file_io.h"
#include "platform/text/utf16.h"
#include "platform/text/utf8.h"
#include "shell/language/code_pages.h"
#include "shell/language/text_switch.h"

namespace text_switch_schedules {

inline constexpr int kStepCount = static_cast<int>(ESwitchStep::kRemoved) + 1;
// Besides the named steps, a run stops at its nth system call on a file
// ("call#n"): the kind of stop after the steps.
inline constexpr int kCallStop = kStepCount;
inline constexpr int kStopKinds = kStepCount + 1;
inline constexpr std::array<const char*, kStopKinds> kStepNames = {
    "size-read", "copying", "copied", "marked", "growing", "rewriting", "rewritten", "clearing",
    "kept",      "moving",  "moved",  "cut",    "cutting", "saved",     "removed",   "call"};

inline std::optional<ESwitchStep> StepNamed(std::string_view name) {
  for (int k = 0; k < kStopKinds; ++k)
    if (name == kStepNames[static_cast<size_t>(k)]) return static_cast<ESwitchStep>(k);
  return std::nullopt;
}

// A point where a run ends as a kill ends it: the nth call of a step; or,
// with bFull, where that step fails as a full disk fails it and the run
// goes on to its end.
struct SStop {
  ESwitchStep m_eStep{};
  int m_nNth = 0;
  bool m_bFull = false;
  std::string Text() const {
    return (m_bFull ? "full:" : "") + std::string(kStepNames[static_cast<size_t>(m_eStep)]) + "#" +
           std::to_string(m_nNth);
  }
};

// How the other program wrote a row: in the encoding that the first
// bytes of the file told it just before (windows-1252 without a mark where
// every character fits, else UTF-8; UTF-8 behind EF BB BF; UTF-16 behind
// its mark), as the README tells users to.
enum class EWritten : unsigned char { kNot, kWindows1252, kUtf8Unmarked, kUtf8, kUtf16Le, kUtf16Be };
inline constexpr int kMostRows = 1 << 14;

// What a row was when a switch read the file's size: whole in the old
// content it converts, or the last row of it, cut (its rest to come).
inline constexpr uint8_t kWholeAtASwitch = 1, kOpenAtASwitch = 2;

// The rows this program writes: the first run's, then the next use's.
inline constexpr std::array<std::string_view, 2> kWriterRows = {"w0;writer \xCE\xA9", "w1;writer \xCE\xA9 again"};

// What the walk and its runs share: the rows the other program has
// appended and how, and the hook calls of the run going on (its system
// calls on files last).
struct SShared {
  int m_nNextRow = 0;
  int m_nCutRow = -1;  // a row written in part, its rest still to be written
  int m_nGrowthAppends = 0;  // appends just before a growth in the run going on
  std::array<EWritten, kMostRows> m_written{};
  // Where each row was cut, in its bytes as written: 0 where it went whole.
  std::array<uint16_t, kMostRows> m_cutAt{};
  // kWholeAtASwitch, kOpenAtASwitch: what each row was at the switches so far.
  std::array<uint8_t, kMostRows> m_atSwitch{};
  // The old rows were written in UTF-8, not in windows-1252.
  bool m_bOldInUtf8 = false;
  std::array<int, kStopKinds> m_calls{};
  // Which system calls of a run the other program appends before: those
  // the seed picks, so many at most.
  uint64_t m_nCallSeed = 0;
  int m_nCallAppendsLeft = 0;
};

// The rows the other program appends, "aN;" and a text: in turn of
// windows-1252 letters (which are no UTF-8 written so), of characters of
// two to four bytes that windows-1252 lacks, and the same again, written
// in two parts cut inside the four-byte character, the rest at its next
// append. Every 32 rows it writes long rows of such characters as a
// buffered writer flushes a full buffer: a chunk of 8 KB (kChunk), the
// rest of a row it cut first, that cuts its last row wherever it ends,
// inside a character or not, the rest going at its next append. As UTF-8,
// without the line end.
inline constexpr size_t kChunk = 8192;
inline bool IsLongRow(int n) { return n % 64 >= 52; }
inline std::string AppendedText(int n) {
  const std::string key = "a" + std::to_string(n) + ";", wide = "\xCE\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E wide";  // Ω € 𝄞
  if (IsLongRow(n)) {
    std::string text = key;
    for (int k = 0; k < 50; ++k) text += wide + " ";
    return text + "end";
  }
  if (n % 3 == 0) return key + "caf\xC3\xA9 plain";  // café
  return key + wide;
}
inline bool IsCutRow(int n) { return n % 3 == 2; }
inline bool StartsChunk(int n) { return n % 64 == 52; }

// The row's bytes as written, line end included.
inline std::string AppendedRow(int n, EWritten written) {
  const std::wstring text = platform::FromUtf8(AppendedText(n) + "\n");
  switch (written) {
    case EWritten::kWindows1252:
      return EncodeWindows1252(text);
    case EWritten::kUtf16Le:
    case EWritten::kUtf16Be: {
      std::string bytes = platform::ToUtf16Le(text);
      if (written == EWritten::kUtf16Be)
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
      return bytes;
    }
    default:
      return platform::ToUtf8(text);
  }
}
// Where a row written in two parts is cut: inside its first four-byte
// character (between the two units of its surrogate pair in UTF-16).
inline size_t CutOf(int n, EWritten written) {
  const std::string text = AppendedText(n);
  const std::wstring before = platform::FromUtf8(text.substr(0, text.find('\xF0')));
  const bool bUtf16 = written == EWritten::kUtf16Le || written == EWritten::kUtf16Be;
  return (bUtf16 ? platform::ToUtf16Le(before).size() : platform::ToUtf8(before).size()) + 2;
}

// How the other program writes its next row into the file at the path:
// by its first bytes.
inline EWritten EncodingFor(const std::string& path, int n) {
  std::string start(3, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const ssize_t got = fd < 0 ? 0 : ::pread(fd, start.data(), start.size(), 0);
  if (fd >= 0) ::close(fd);
  start.resize(static_cast<size_t>(std::max<ssize_t>(got, 0)));
  if (start.starts_with("\xEF\xBB\xBF")) return EWritten::kUtf8;
  if (start.starts_with("\xFF\xFE")) return EWritten::kUtf16Le;
  if (start.starts_with("\xFE\xFF")) return EWritten::kUtf16Be;
  wchar_t lost = 0;
  EncodeWindows1252(platform::FromUtf8(AppendedText(n)), ' ', &lost);
  return lost ? EWritten::kUtf8Unmarked : EWritten::kWindows1252;
}

// The walk's own calls on files (the other program's, the log's) go by
// the system alone while one of these lives: they are not the run's.
inline bool g_bOwnCalls = false;
class COwnCalls {
 public:
  COwnCalls() : m_bWas(std::exchange(g_bOwnCalls, true)) {}
  ~COwnCalls() { g_bOwnCalls = m_bWas; }
  COwnCalls(const COwnCalls&) = delete;
  COwnCalls& operator=(const COwnCalls&) = delete;

 private:
  bool m_bWas;
};

inline void AppendBytes(const std::string& path, std::string_view bytes) {
  if (bytes.empty()) return;
  const COwnCalls own;
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return;
  // A short write shows in the checks that read the file.
  (void)platform::WriteAll(fd, bytes);
  ::close(fd);
}

// The rest of the row the other program left cut, which it writes next.
inline std::string RestOfCutRow(SShared& shared) {
  if (shared.m_nCutRow < 0) return {};
  const int n = std::exchange(shared.m_nCutRow, -1);
  return AppendedRow(n, shared.m_written[static_cast<size_t>(n)]).substr(shared.m_cutAt[static_cast<size_t>(n)]);
}

// The other program finishes a row it left cut, as it does once it runs again.
inline void FinishCutRow(const std::string& path, SShared& shared) {
  if (shared.m_nCutRow >= 0) AppendBytes(path, RestOfCutRow(shared));
}

// Its next row, in the encoding the file's first bytes tell it, behind
// the bytes due: in a chunk, cut where the chunk ends; else whole, or cut
// inside a character where it is one written in two parts.
inline void AddRow(const std::string& path, SShared& shared, std::string& bytes, bool bChunk) {
  const int n = shared.m_nNextRow++;
  const EWritten written = shared.m_written[static_cast<size_t>(n)] = EncodingFor(path, n);
  const std::string row = AppendedRow(n, written);
  const size_t cut = bChunk ? std::min(row.size(), kChunk - std::min(kChunk, bytes.size()))
                            : IsCutRow(n) ? CutOf(n, written) : row.size();
  shared.m_cutAt[static_cast<size_t>(n)] = static_cast<uint16_t>(cut < row.size() ? cut : 0);
  if (cut < row.size()) shared.m_nCutRow = n;
  bytes += row.substr(0, cut);
}

// It appends its next row: the rest of one it cut first, then the row
// whole, or cut in two inside a character, the rest at its next append;
// or, where its long rows begin, a chunk of 8 KB of them, the rest of a
// row it cut the chunk's first bytes, its last row cut where it ends.
inline void AppendAsOther(const std::string& path, SShared& shared) {
  const bool bChunk = shared.m_nNextRow < kMostRows && StartsChunk(shared.m_nNextRow);
  std::string bytes = RestOfCutRow(shared);
  if (!bChunk) {
    AppendBytes(path, bytes);
    bytes.clear();
  }
  do {
    if (shared.m_nNextRow >= kMostRows) break;
    AddRow(path, shared, bytes, bChunk);
  } while (bChunk && shared.m_nCutRow < 0 && bytes.size() < kChunk);
  AppendBytes(path, bytes);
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

// Appends just before a growth are capped: each row saved before the
// reservation asks for one growth more, and the settling would never end.
inline constexpr int kMostGrowthAppends = 24;

// A switch reaches kSizeRead just after it read the size: the rows
// written so far are its old content.
inline void NoteSwitchStart(SShared& shared) {
  for (int n = 0; n < shared.m_nNextRow; ++n)
    shared.m_atSwitch[static_cast<size_t>(n)] |= n == shared.m_nCutRow ? kOpenAtASwitch : kWholeAtASwitch;
}

inline bool StepHook(ESwitchStep step) {
  SShared& shared = *g_armed.m_pShared;
  const int nth = ++shared.m_calls[static_cast<size_t>(step)];
  if (step == ESwitchStep::kSizeRead) NoteSwitchStart(shared);
  if (g_armed.m_bAppend && (step != ESwitchStep::kGrowing || shared.m_nGrowthAppends++ < kMostGrowthAppends))
    AppendAsOther(g_armed.m_strPath, shared);
  if (!g_armed.m_stop || g_armed.m_stop->m_eStep != step || g_armed.m_stop->m_nNth != nth) return true;
  if (!g_armed.m_stop->m_bFull) g_armed.m_pStop();
  errno = ENOSPC;
  return false;
}

// The seed of the calls the other program appends before: ZEQ_SWITCH_SEED's
// (a number), else a fixed one, so that CI walks the same calls each time.
inline uint64_t WalkSeed() {
  const char* seed = std::getenv("ZEQ_SWITCH_SEED");
  return seed && *seed ? std::strtoull(seed, nullptr, 10) : 136;
}
// Mixes the text into the seed (FNV-1a).
inline uint64_t SeedOf(uint64_t seed, std::string_view text) {
  for (const char c : text) seed = (seed ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
  return seed;
}

// Whether the other program appends before the nth system call of a run:
// one call in eight, picked by the seed.
inline bool AppendsBeforeCall(uint64_t seed, int nth) {
  uint64_t x = seed ^ (static_cast<uint64_t>(nth) * 0x9E3779B97F4A7C15u);
  x = (x ^ (x >> 31)) * 0xBF58476D1CE4E5B9u;
  return ((x ^ (x >> 29)) & 7) == 0;
}

// The system calls of a run on files, each a place where the run may end
// as a kill ends it and the other program may append, between any two of
// them. The walk's own calls (the other program's, the log's) are not
// the run's.
class CCallSeams final : public platform::CSystemFileCalls {
 public:
  int Open(const char* path, int flags, mode_t mode) override {
    return Seam(), CSystemFileCalls::Open(path, flags, mode);
  }
  int Close(int fd) override { return Seam(), CSystemFileCalls::Close(fd); }
  ssize_t Read(int fd, void* buffer, size_t n) override { return Seam(), CSystemFileCalls::Read(fd, buffer, n); }
  ssize_t ReadAt(int fd, void* buffer, size_t n, off_t offset) override {
    return Seam(), CSystemFileCalls::ReadAt(fd, buffer, n, offset);
  }
  ssize_t Write(int fd, const void* buffer, size_t n) override {
    return Seam(), CSystemFileCalls::Write(fd, buffer, n);
  }
  ssize_t WriteVector(int fd, const iovec* vectors, int count) override {
    return Seam(), CSystemFileCalls::WriteVector(fd, vectors, count);
  }
  ssize_t CopyRange(int from, off_t* offset, int to, size_t n) override {
    return Seam(), CSystemFileCalls::CopyRange(from, offset, to, n);
  }
  off_t Seek(int fd, off_t offset, int whence) override { return Seam(), CSystemFileCalls::Seek(fd, offset, whence); }
  int Stat(int fd, struct stat* st) override { return Seam(), CSystemFileCalls::Stat(fd, st); }
  int StatPath(const char* path, struct stat* st, bool bOfLink) override {
    return Seam(), CSystemFileCalls::StatPath(path, st, bOfLink);
  }
  int Rename(const char* from, const char* to, unsigned flags) override {
    return Seam(), CSystemFileCalls::Rename(from, to, flags);
  }
  int Link(const char* from, const char* to) override { return Seam(), CSystemFileCalls::Link(from, to); }
  int Unlink(const char* path) override { return Seam(), CSystemFileCalls::Unlink(path); }
  int Cut(int fd, off_t length) override { return Seam(), CSystemFileCalls::Cut(fd, length); }
  int Sync(int fd, bool bDataOnly) override { return Seam(), CSystemFileCalls::Sync(fd, bDataOnly); }
  int SetMode(int fd, mode_t mode) override { return Seam(), CSystemFileCalls::SetMode(fd, mode); }
  int Control(int fd, int command, int argument) override {
    return Seam(), CSystemFileCalls::Control(fd, command, argument);
  }
  int Lock(int fd, const struct flock& range) override { return Seam(), CSystemFileCalls::Lock(fd, range); }

 private:
  static void Seam() {
    if (g_bOwnCalls || !g_armed.m_pShared) return;
    const COwnCalls own;
    SShared& shared = *g_armed.m_pShared;
    const int nth = ++shared.m_calls[kCallStop];
    if (g_armed.m_bAppend && AppendsBeforeCall(shared.m_nCallSeed, nth) && shared.m_nCallAppendsLeft-- > 0)
      AppendAsOther(g_armed.m_strPath, shared);
    if (g_armed.m_stop && static_cast<int>(g_armed.m_stop->m_eStep) == kCallStop && g_armed.m_stop->m_nNth == nth)
      g_armed.m_pStop();
  }
};
inline CCallSeams g_callSeams;

// Sets the hook of this process for a run: its calls counted afresh.
// stopAt ends the process, as a kill does.
inline void Arm(const std::string& path, SShared& shared, const std::optional<SStop>& stop, bool bAppend,
                void (*stopAt)() = nullptr) {
  g_armed = {path, &shared, stop, bAppend, stopAt};
  shared.m_calls = {};
  // The same calls whatever the stop, so that a run that stops goes as
  // the run that counted its calls went.
  shared.m_nCallSeed = WalkSeed();
  shared.m_nCallAppendsLeft = 24;
  shared.m_nGrowthAppends = 0;
  SetSwitchStepHook(StepHook);
  platform::SetFileCalls(&g_callSeams);
}

// Ends the hooks of a run in this process.
inline void Disarm() {
  SetSwitchStepHook(nullptr);
  platform::SetFileCalls(nullptr);
  g_armed = {};
}

}  // namespace text_switch_schedules
