// Seconds for 100,000 WRITELOG lines that the master window copies to a log
// file (MSG LOGFILE) and to standard output (sent to /dev/null here): headless,
// where the window keeps its lines without a list, and with the window's list,
// which shows them. Qt's offscreen platform builds the real widgets, so the
// list case costs what it costs on a display, painting aside.
#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QListView>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/interpreter_setup.h"
#include "app/master_dialog.h"
#include "platform/ui/window.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"

namespace {

constexpr int kLines = 100000;
const QString kLastLine = QStringLiteral("last line");

std::filesystem::path TempPath(const char* name) {
  return std::filesystem::temp_directory_path() / (name + std::to_string(getpid()));
}

std::string LogMacro(const std::filesystem::path& logFile) {
  return "[MACRO many]\nMSG LOGFILE '" + logFile.string() + "'\n#i := 0\nWHILE $#i < " + std::to_string(kLines) +
         "\n  WRITELOG 'line $#i of the log'\n  #i := $(EVAL $#i + 1)\nEND\nWRITELOG '" +
         kLastLine.toStdString() + "'\nMSG LOGFILE\nEXIT 0\n";
}

// The last line the window's list shows, or an empty text without a list.
QString LastShownLine(MasterDialog& dialog) {
  auto* list = dialog.GetWidget()->findChild<QListView*>();
  if (!list) return {};
  QAbstractItemModel* model = list->model();
  return model->index(model->rowCount() - 1, 0).data().toString();
}

size_t CountLines(const std::filesystem::path& path) {
  std::ifstream file(path);
  size_t count = 0;
  for (std::string line; std::getline(file, line);) ++count;
  return count;
}

// Standard output goes to /dev/null while it lives.
class QuietStdout {
 public:
  QuietStdout() : m_nSaved(dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  ~QuietStdout() {
    std::fflush(stdout);
    dup2(m_nSaved, STDOUT_FILENO);
    close(m_nSaved);
  }

 private:
  int m_nSaved;
};

// One run per iteration, from the macro's call until the last line is in
// the log file and, with a list, shown in it.
void LogLines(benchmark::State& state, bool bList) {
  const std::filesystem::path source = TempPath("zeq_bench_log_mac");
  const std::filesystem::path logFile = TempPath("zeq_bench_log_txt");
  std::ofstream(source) << LogMacro(logFile);
  for (auto _ : state) {
    state.PauseTiming();
    MasterDialog dialog(L"", bList);
    auto env = std::make_unique<CShellEnv>(dialog.GetHandle(), &GetInterpreterServices(), &GetEnvironmentHooks());
    env->LoadSourceFile(source.wstring(), false);
    CShell* shell = env->CreateShell(nullptr, nullptr);
    dialog.SetEnvironment(std::move(env));
    dialog.SetStarted(true);
    if (bList) dialog.GetWidget()->show();
    state.ResumeTiming();
    {
      QuietStdout quiet;
      shell->PostCommand(L"many");
      while (!dialog.IsEnded() || (bList && LastShownLine(dialog) != kLastLine))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    state.PauseTiming();
    if (CountLines(logFile) != kLines + 1) state.SkipWithError("the log file misses lines");
    state.ResumeTiming();
  }
  state.counters["lines_per_s"] = benchmark::Counter(double(kLines) * state.iterations(), benchmark::Counter::kIsRate);
  std::filesystem::remove(source);
  std::filesystem::remove(logFile);
}

void Headless(benchmark::State& state) { LogLines(state, false); }
void WithWindow(benchmark::State& state) { LogLines(state, true); }

BENCHMARK(Headless)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WithWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  platform::InitWindowMessages();
  InstallInterpreter();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
