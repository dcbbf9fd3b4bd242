// Text files: the append of a row to a file that needs no switch (a new
// one, a UTF-8 file another program made, one with a UTF-8 mark and one
// with a UTF-16 mark; alone, and behind another program's appends), beside
// Python's
// open(f, 'a').write of the same row in the same encoding (python_ratio =
// ours / Python's, per row) and beside the same bytes under a lock taken by
// fcntl's blocking wait (the writer's own lock tries at once and waits only
// when another program holds it), the switch of a large windows-1252 file to UTF-8
// (its time, and how far it raised the program's peak memory), and the
// finish of such a switch that a kill cut short.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/peer_output.h"
#include "platform/files/file_io.h"
#include "platform/text/utf8.h"
#include "shell/language/code_pages.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_file.h"
#include "shell/language/text_switch.h"

namespace {

namespace fs = std::filesystem;

const std::wstring kRow = L"row 12345 \u00E9 and some more text\r\n";

fs::path ScratchFile(const char* name) {
  return fs::temp_directory_path() / ("zeq-bench-" + std::to_string(::getpid()) + "-" + name);
}

// Python's time per row, each row appended by its own open(f, 'a').write.
double PythonSecondsPerRow(const fs::path& file, const std::string& encoding) {
  const std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string script =
      "import sys, timeit\n"
      "def append():\n"
      "    with open(sys.argv[1], 'a', encoding=sys.argv[2], newline='') as f:\n"
      "        f.write('row 12345 \\u00e9 and some more text\\r\\n')\n"
      "print(min(timeit.repeat(append, number=2000, repeat=5)) / 2000)\n";
  return ReadPeerNumber(python + " - '" + file.string() + "' " + encoding + " 2>/dev/null <<'ZEQ_APPEND'\n" + script +
                        "ZEQ_APPEND\n")
      .value_or(0);
}

// Our best time per row over runs as long as Python's.
double OurSecondsPerRow(const fs::path& path) {
  CTextFile file;
  if (!file.Open(path.wstring(), false)) return 0;
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < 2000; ++k) (void)WriteEncodedText(file, kRow);  // a bench file in the temporary folder
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / 2000);
  }
  return best;
}

// What another program leaves in the file before the rows are appended,
// and the encoding Python appends in there.
struct SStartingFile {
  std::string m_strBytes;
  std::string m_strPythonEncoding;
};

void MakeStartingFile(const fs::path& path, const SStartingFile& start) {
  fs::remove(path);
  std::ofstream(path, std::ios::binary) << start.m_strBytes;
}

void AppendRows(benchmark::State& state, const char* name, const SStartingFile& start) {
  const fs::path path = ScratchFile(name);
  MakeStartingFile(path, start);
  CTextFile file;
  if (!file.Open(path.wstring(), false)) {
    state.SkipWithError("cannot open a scratch file");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(WriteEncodedText(file, kRow));
  file.Close();
  MakeStartingFile(path, start);
  const double ours = OurSecondsPerRow(path);
  MakeStartingFile(path, start);
  const double python = PythonSecondsPerRow(path, start.m_strPythonEncoding);
  if (python > 0 && ours > 0) state.counters["python_ratio"] = ours / python;
  fs::remove(path);
}

void BM_AppendRowWithoutSwitch(benchmark::State& state) { AppendRows(state, "append.txt", {"", "cp1252"}); }
BENCHMARK(BM_AppendRowWithoutSwitch)->Unit(benchmark::kMicrosecond);

// A file that an editor or Python saved in UTF-8 without a mark.
void BM_AppendRowToUtf8File(benchmark::State& state) {
  AppendRows(state, "append-utf8.txt", {"caf\xC3\xA9\n", "utf-8"});
}
BENCHMARK(BM_AppendRowToUtf8File)->Unit(benchmark::kMicrosecond);

// A file with a UTF-8 mark, as pandas saves with encoding='utf-8-sig'.
void BM_AppendRowToMarkedUtf8File(benchmark::State& state) {
  AppendRows(state, "append-marked.txt", {"\xEF\xBB\xBF" "caf\xC3\xA9\n", "utf-8"});
}
BENCHMARK(BM_AppendRowToMarkedUtf8File)->Unit(benchmark::kMicrosecond);

void BM_AppendRowToUtf16File(benchmark::State& state) {
  AppendRows(state, "append-utf16.txt", {std::string("\xFF\xFE" "c\0a\0f\0\xE9\0\n\0", 12), "utf-16-le"});
}
BENCHMARK(BM_AppendRowToUtf16File)->Unit(benchmark::kMicrosecond);

// Another program (a descriptor of its own, without the lock) appends the
// same row in the file's encoding before each of ours, so that every
// append reads the bytes added since its last.
void AppendRowsBesideAnotherWriter(benchmark::State& state, const char* name, const SStartingFile& start,
                                   const std::string& otherRow) {
  const fs::path path = ScratchFile(name);
  MakeStartingFile(path, start);
  CTextFile file;
  const int other = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (other < 0 || !file.Open(path.wstring(), false)) state.SkipWithError("cannot open a scratch file");
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::WriteAll(other, otherRow));
    benchmark::DoNotOptimize(WriteEncodedText(file, kRow));
  }
  if (other >= 0) ::close(other);
  fs::remove(path);
}

void BM_AppendRowBesideAnotherWriter(benchmark::State& state) {
  AppendRowsBesideAnotherWriter(state, "beside.txt", {"", "cp1252"}, EncodeWindows1252(kRow));
}
BENCHMARK(BM_AppendRowBesideAnotherWriter)->Unit(benchmark::kMicrosecond);

void BM_AppendRowToUtf8FileBesideAnotherWriter(benchmark::State& state) {
  AppendRowsBesideAnotherWriter(state, "beside-utf8.txt", {"caf\xC3\xA9\n", "utf-8"}, platform::ToUtf8(kRow));
}
BENCHMARK(BM_AppendRowToUtf8FileBesideAnotherWriter)->Unit(benchmark::kMicrosecond);

bool SetLockWaiting(int fd, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  return ::fcntl(fd, type == F_UNLCK ? F_OFD_SETLK : F_OFD_SETLKW, &range) == 0;
}

// What the writer does under the lock, the mark read, the row encoded and
// appended, under a lock taken by the blocking wait: the append as it was
// before the writer's lock learnt to wait without blocking.
void BM_AppendRowUnderABlockingLock(benchmark::State& state) {
  const fs::path path = ScratchFile("blocking.txt");
  const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    state.SkipWithError("cannot open a scratch file");
    return;
  }
  std::string start(4, '\0');
  for (auto _ : state) {
    if (!SetLockWaiting(fd, F_WRLCK)) state.SkipWithError("no lock");
    benchmark::DoNotOptimize(::pread(fd, start.data(), start.size(), 0));
    benchmark::DoNotOptimize(DetectTextEncoding(start));
    if (!platform::WriteAll(fd, EncodeWindows1252(kRow))) state.SkipWithError("not written");
    SetLockWaiting(fd, F_UNLCK);
  }
  ::close(fd);
  fs::remove(path);
}
BENCHMARK(BM_AppendRowUnderABlockingLock)->Unit(benchmark::kMicrosecond);

long PeakKilobytes() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A file of the given megabytes of windows-1252 rows, each with an accented
// letter, switched by one row that windows-1252 cannot hold.
void MakeLargeWindows1252File(const fs::path& path, size_t megabytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string block;
  for (int k = 0; block.size() < (size_t{1} << 20); ++k) block += "row " + std::to_string(k) + " caf\xE9 \r\n";
  for (size_t m = 0; m < megabytes; ++m) out << block;
}

void BM_SwitchLargeFile(benchmark::State& state) {
  const fs::path path = ScratchFile("switch.txt");
  const size_t megabytes = static_cast<size_t>(state.range(0));
  long raised = 0;
  for (auto _ : state) {
    state.PauseTiming();
    MakeLargeWindows1252File(path, megabytes);
    CTextFile file;
    file.Open(path.wstring(), false);
    const long before = PeakKilobytes();
    state.ResumeTiming();
    benchmark::DoNotOptimize(WriteEncodedText(file, L"\u03A9\r\n"));
    state.PauseTiming();
    raised = std::max(raised, PeakKilobytes() - before);
    state.ResumeTiming();
  }
  fs::remove(path);
  state.counters["peak_raised_MB"] = static_cast<double>(raised) / 1024;
}
BENCHMARK(BM_SwitchLargeFile)->Arg(150)->Iterations(1)->Unit(benchmark::kMillisecond);

ESwitchStep g_killStep{};
bool KillAtStep(ESwitchStep step) {
  if (step == g_killStep) ::raise(SIGKILL);
  return true;
}

// The same switch, killed before its growth (the file holds the old text
// under the pending mark), as its rewrite begins (settled) or once all but
// its first bytes are rewritten: the next open of the file finishes it.
void BM_FinishKilledSwitch(benchmark::State& state) {
  const fs::path path = ScratchFile("killed.txt");
  const size_t megabytes = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    MakeLargeWindows1252File(path, megabytes);
    const pid_t child = ::fork();
    if (child == 0) {
      constexpr ESwitchStep kSteps[] = {ESwitchStep::kGrowing, ESwitchStep::kRewriting, ESwitchStep::kRewritten};
      g_killStep = kSteps[state.range(1)];
      SetSwitchStepHook(KillAtStep);
      CTextFile file;
      ::_exit(file.Open(path.wstring(), false) && WriteEncodedText(file, L"\u03A9\r\n") ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSIGNALED(status)) {
      state.SkipWithError("the switch was not killed");
      break;
    }
    state.ResumeTiming();
    CTextFile file;
    benchmark::DoNotOptimize(file.Open(path.wstring(), false));
  }
  for (const fs::path& left : {path, fs::path(SwitchCopyPath(path.string()))}) fs::remove(left);
}
BENCHMARK(BM_FinishKilledSwitch)
    ->Args({150, 0})
    ->Args({150, 1})
    ->Args({150, 2})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
