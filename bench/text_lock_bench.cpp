// A row appended to a text file whose lock is free: through the writer's
// own lock, which tries at once and waits only when another program holds
// it, beside a lock taken by fcntl's blocking wait around the same write.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/files/file_io.h"
#include "shell/language/text_encoding.h"
#include "shell/language/text_file.h"

namespace {

namespace fs = std::filesystem;

constexpr std::wstring_view kRow = L"P1 row 1234 \u00E9 0.25 1.5e-3\r\n";
// The file is emptied after this many rows, so that it stays small.
constexpr int kRowsPerFile = 100000;

fs::path BenchFile() { return fs::temp_directory_path() / ("zeq-text-lock-bench-" + std::to_string(::getpid())); }

void AppendRowThroughTheWriter(benchmark::State& state) {
  const fs::path path = BenchFile();
  CTextFile file;
  if (!file.Open(path.wstring(), true)) state.SkipWithError("cannot open");
  int rows = 0;
  for (auto _ : state) {
    if (!WriteEncodedText(file, kRow)) state.SkipWithError("not written");
    if (++rows == kRowsPerFile) {
      rows = 0;
      file.Open(path.wstring(), true);
    }
  }
  file.Close();
  fs::remove(path);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AppendRowThroughTheWriter);

bool SetLockWaiting(int fd, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  return ::fcntl(fd, type == F_UNLCK ? F_OFD_SETLK : F_OFD_SETLKW, &range) == 0;
}

// The same bytes under a lock taken by the blocking wait.
void AppendRowUnderABlockingLock(benchmark::State& state) {
  const fs::path path = BenchFile();
  const std::string bytes = "P1 row 1234 \xE9 0.25 1.5e-3\r\n";
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) state.SkipWithError("cannot open");
  std::string start(4, '\0');
  int rows = 0;
  for (auto _ : state) {
    if (!SetLockWaiting(fd, F_WRLCK)) state.SkipWithError("no lock");
    // What the writer does under the lock: reads the mark, then appends.
    benchmark::DoNotOptimize(::pread(fd, start.data(), start.size(), 0));
    if (!platform::WriteAll(fd, bytes)) state.SkipWithError("not written");
    SetLockWaiting(fd, F_UNLCK);
    if (++rows == kRowsPerFile) {
      rows = 0;
      if (::ftruncate(fd, 0) != 0) state.SkipWithError("not emptied");
    }
  }
  ::close(fd);
  fs::remove(path);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(AppendRowUnderABlockingLock);

}  // namespace

BENCHMARK_MAIN();
