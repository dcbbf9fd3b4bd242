// A run that lasts: a peer sends framed rows of int32 values and waits for
// each answer, while one macro does per message what a lab's would (RECEIVE,
// an answer, an FFT's peak, a row into a growing table, a line into a text
// log, now and then the table saved and copied over the old file). Prints
// the time per message over the first and the last 10,000 messages and the
// heap in use after the first 10,000 and at the end, less what the table's
// new rows take: a run's cost per message and its memory should stay flat.
// Halfway, one large message (2,750,000 values, 11 MB) comes, then a
// message every 20 ms for a minute, as a lab's own pace would send them:
// prints the resident memory before it and after that minute, which the
// program should have given back while it rested between messages.
// --messages=N sets the run's length (100,000 by default; about 20 s, and
// the minute); --after-large=S the seconds after the large message.
// Under callgrind (--instr-atstart=no) only the two windows are counted,
// each dumped apart ("first", "last"): their instructions and cache misses
// compare early and late messages whatever else the machine runs.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#define CALLGRIND_ZERO_STATS
#define CALLGRIND_DUMP_STATS_AT(name)
#endif

#include "items/table/shell_table.h"
#include "items/table/table_row.h"
#include "library/interpreter/interpreter_test_support.h"
#include "platform/memory/heap_thresholds.h"
#include "platform/net/loopback_listener_test_support.h"

namespace {

int g_messages = 100000;
int g_afterLargeSeconds = 60;
constexpr int kWindow = 10000;
constexpr size_t kLargeValues = 2750000;
constexpr auto kPace = std::chrono::milliseconds(20);

// The messages after the large one that come at the lab's pace.
int PacedMessages() { return static_cast<int>(std::chrono::seconds(g_afterLargeSeconds) / kPace); }
// Every message of the run: the normal ones, the large one and the paced ones.
int TotalMessages() { return g_messages + 1 + PacedMessages(); }

const char kLab[] = R"([MACRO lab #port #dir #count]
NEW IP i 127.0.0.1 0 127.0.0.1 $#port 5000
NEW TABLE r 1
SET r DEFINE 0 INTEGER v
NEW TABLE st 3
SET st DEFINE 0 INTEGER seq
SET st DEFINE 1 INTEGER rows
SET st DEFINE 2 INTEGER peak
NEW VALUE x
NEW FILE lg '$#dir/log.txt' /T /A
#n := 0
#t0 := TGET /M
WHILE $#n < $#count
  MSG LOOP
  READVAR #MSG #from #sender #kind #rest
  IF '$#kind' == 'RECEIVE' THEN
    i RECEIVE r * * * v /H
    IF $RC == 0 THEN
      #n := EVAL $#n + 1
      #m := r[]
      i SEND 'ack $#n' * * * /H
      x := r
      #pk := EVAL IMax(CR2Len(FFT(x, 256)))
      SET st * seq $#n rows $#m peak $#pk
      WRITE lg 'zeq $#n $#m $#pk' /N
      IF $(EVAL $#n % 5000) == 2500 THEN
        NEW FILE out '$#dir/st.txt.new' /T /W
        SET out SAVE st
        DELETE out
        NEW FILE files
        SET files COPY '$#dir/st.txt.new' '$#dir/st.txt'
        DELETE files
        #t := TGET /M
      END
    END
  END
END
// The peer looks at the heap, then closes.
WHILE '$#kind' != 'ERROR'
  MSG LOOP
  READVAR #MSG #from #sender #kind #rest
END
WRITELOG 'done $#n st[] $(EVAL $#t - $#t0)'
EXIT 0
)";

size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// What the heap holds from the system, free chunks among the used ones too.
size_t HeapHeld() {
  const struct mallinfo2 info = mallinfo2();
  return info.arena + info.hblkhd;
}

// The process's anonymous resident memory: what of the heap held the
// system still backs (giving the heap back returns free pages inside it).
size_t ResidentAnonymous() {
  FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  size_t kb = 0;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "RssAnon: %zu kB", &kb) == 1) break;
  std::fclose(status);
  return kb * 1024;
}

void PutLe(std::string& bytes, uint32_t value, int width) {
  for (int b = 0; b < width; ++b) bytes += static_cast<char>((value >> (8 * b)) & 0xFF);
}

// An integer message of the values, with its header, in the default
// delimiters: no start, an empty end (one zero byte).
std::string IntegerFrame(const std::vector<int32_t>& values) {
  std::string frame;
  PutLe(frame, 13, 4);
  PutLe(frame, static_cast<uint32_t>(13 + 4 * values.size() + 1), 4);
  PutLe(frame, 4, 2);
  frame += std::string("\0\1\0", 3);
  for (const int32_t v : values) PutLe(frame, static_cast<uint32_t>(v), 4);
  return frame + '\0';
}

bool SendAll(int fd, const std::string& bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

// Reads one framed answer (header, then the rest of its announced length).
bool ReadAnswer(int fd, std::string& pending) {
  char buffer[4096];
  for (;;) {
    if (pending.size() >= 8) {
      uint32_t length = 0;
      std::memcpy(&length, pending.data() + 4, 4);
      if (pending.size() >= length) {
        pending.erase(0, length);
        return true;
      }
    }
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending.append(buffer, static_cast<size_t>(n));
  }
}

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

double Mean(const std::vector<double>& values, size_t from) {
  double sum = 0;
  for (size_t k = from; k < from + kWindow; ++k) sum += values[k];
  return sum / kWindow;
}

// The heap a table of three INTEGER fields takes for that many rows.
size_t TableRowsHeap(int32_t rows) {
  const size_t before = HeapInUse();
  size_t after = 0;
  {
    CShellTable table(nullptr, 3, CShellTable::kExtended, 0, 0);
    for (int32_t f = 0; f < 3; ++f) table.DefineField(false, nullptr, f, kFieldInt, L"f" + std::to_wstring(f), 0, 0);
    for (int32_t row = 0; row < rows; ++row) {
      int32_t first = 0;
      if (!table.AppendRows(first, 1)) return 0;
      for (int32_t f = 0; f < 3; ++f) table.SetCellNumber(first, f, row, nullptr);
    }
    after = HeapInUse();
  }
  return after - before;
}

// The peer: sends message k once the answer to k - 1 came; the time of a
// message is from one answer to the next, everything the macro does for it.
struct SRun {
  std::vector<double> seconds;
  size_t heapEarly = 0, heapLate = 0, heldEarly = 0, heldLate = 0, rssEarly = 0, rssLate = 0;
  size_t rssBeforeLarge = 0, rssWithLarge = 0, rssAfterLarge = 0;
  bool ok = false;
};

void Peer(platform::LoopbackListener& listener, SRun& run) {
  const int fd = listener.Accept();
  if (fd < 0) return;
  std::mt19937 random(156);
  std::uniform_int_distribution<int32_t> rows(25, 1000), value(-30000, 30000);
  std::string pending;
  const int total = TotalMessages(), large = g_messages / 2 + 1, lastPaced = large + PacedMessages();
  auto last = std::chrono::steady_clock::now();
  run.seconds.reserve(static_cast<size_t>(total));
  for (int k = 1; k <= total; ++k) {
    if (k == 1 || k == total - kWindow + 1) {
      CALLGRIND_START_INSTRUMENTATION;
      CALLGRIND_ZERO_STATS;
    }
    if (k == large) {
      // The macro waits in MSG LOOP for the large message.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      run.rssBeforeLarge = ResidentAnonymous();
    } else if (k > large && k <= lastPaced) {
      std::this_thread::sleep_for(kPace);
    }
    std::vector<int32_t> values(k == large ? kLargeValues : static_cast<size_t>(rows(random)));
    for (int32_t& v : values) v = value(random);
    if (!SendAll(fd, IntegerFrame(values)) || !ReadAnswer(fd, pending)) break;
    const auto now = std::chrono::steady_clock::now();
    run.seconds.push_back(std::chrono::duration<double>(now - last).count());
    last = now;
    if (k == large) run.rssWithLarge = ResidentAnonymous();
    if (k == lastPaced) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      run.rssAfterLarge = ResidentAnonymous();
      last = std::chrono::steady_clock::now();
    }
    if (k == kWindow || k == total) {
      CALLGRIND_DUMP_STATS_AT(k == kWindow ? "first" : "last");
      CALLGRIND_STOP_INSTRUMENTATION;
      // The macro finishes the message and waits in MSG LOOP, where the
      // program gives back what its heap holds free (at most once in ten
      // seconds: here at once, from a thread that shares the macro's heap).
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      platform::GiveBackFreeHeap();
      (k == kWindow ? run.heapEarly : run.heapLate) = HeapInUse();
      (k == kWindow ? run.heldEarly : run.heldLate) = HeapHeld();
      (k == kWindow ? run.rssEarly : run.rssLate) = ResidentAnonymous();
      last = std::chrono::steady_clock::now();
    }
  }
  run.ok = static_cast<int>(run.seconds.size()) == total;
  shutdown(fd, SHUT_WR);
  char buffer[256];
  while (read(fd, buffer, sizeof buffer) > 0) {
  }
  close(fd);
}

void LongRun(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zeq_long_run_" + std::to_string(getpid()));
  for (auto _ : state) {
    std::filesystem::create_directories(dir);
    SRun run;
    {
      platform::LoopbackListener listener;
      std::thread peer([&] { Peer(listener, run); });
      CInterpreterFixture fixture;
      fixture.Load(kLab);
      const auto lines = fixture.Run(L"lab " + std::to_wstring(listener.Port()) + L" '" + dir.wstring() + L"' " +
                                     std::to_wstring(TotalMessages()));
      listener.Stop();
      peer.join();
      if (lines.empty() || lines.back().rfind(L"done " + std::to_wstring(TotalMessages()), 0) != 0) run.ok = false;
    }
    std::filesystem::remove_all(dir);
    if (!run.ok) {
      state.SkipWithError("the run did not answer every message");
      return;
    }
    const size_t late = run.seconds.size() - kWindow;
    const double firstMedian = Median({run.seconds.begin(), run.seconds.begin() + kWindow});
    const double lastMedian = Median({run.seconds.begin() + static_cast<ptrdiff_t>(late), run.seconds.end()});
    const double tableGrowth =
        static_cast<double>(TableRowsHeap(TotalMessages())) - static_cast<double>(TableRowsHeap(kWindow));
    const double heapGrowth =
        static_cast<double>(run.heapLate) - static_cast<double>(run.heapEarly) - tableGrowth;
    std::printf("per message, first %d: median %.1f us, mean %.1f us\n", kWindow, firstMedian * 1e6,
                Mean(run.seconds, 0) * 1e6);
    std::printf("per message, last %d:  median %.1f us, mean %.1f us (median %+.1f %%)\n", kWindow, lastMedian * 1e6,
                Mean(run.seconds, late) * 1e6, 100 * (lastMedian / firstMedian - 1));
    const int total = TotalMessages();
    std::printf("heap after %d: %.2f MB; after %d: %.2f MB; grown less the table's rows (%.2f MB): %.3f MB\n",
                kWindow, run.heapEarly / 1e6, total, run.heapLate / 1e6, tableGrowth / 1e6, heapGrowth / 1e6);
    std::printf("heap held from the system after %d: %.2f MB; after %d: %.2f MB\n", kWindow, run.heldEarly / 1e6,
                total, run.heldLate / 1e6);
    std::printf("resident anonymous memory after %d: %.2f MB; after %d: %.2f MB\n", kWindow, run.rssEarly / 1e6,
                total, run.rssLate / 1e6);
    const double pacedRows = static_cast<double>(TableRowsHeap(PacedMessages() + 1));
    std::printf(
        "resident anonymous memory before the large message: %.2f MB; with it: %.2f MB; %d s after: %.2f MB "
        "(%+.2f MB; the rows kept meanwhile %.2f MB)\n",
        run.rssBeforeLarge / 1e6, run.rssWithLarge / 1e6, g_afterLargeSeconds, run.rssAfterLarge / 1e6,
        (static_cast<double>(run.rssAfterLarge) - static_cast<double>(run.rssBeforeLarge)) / 1e6, pacedRows / 1e6);
    state.counters["first_us"] = firstMedian * 1e6;
    state.counters["last_us"] = lastMedian * 1e6;
    state.counters["heap_growth_MB"] = heapGrowth / 1e6;
    state.counters["large_left_MB"] =
        (static_cast<double>(run.rssAfterLarge) - static_cast<double>(run.rssBeforeLarge)) / 1e6;
  }
}
BENCHMARK(LongRun)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // As the program has its heap.
  platform::FixHeapThresholds();
  benchmark::Initialize(&argc, argv);
  for (int k = 1; k < argc; ++k)
    if (std::strncmp(argv[k], "--messages=", 11) == 0)
      g_messages = std::max(2 * kWindow, std::atoi(argv[k] + 11));
    else if (std::strncmp(argv[k], "--after-large=", 14) == 0)
      g_afterLargeSeconds = std::max(1, std::atoi(argv[k] + 14));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
