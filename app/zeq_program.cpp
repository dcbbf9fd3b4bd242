#include "app/zeq_program.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/end_signals.h"
#include "app/guarded_application.h"
#include "app/section_skip_report.h"
#include "app/workstation_app.h"
#include "platform/files/system_path.h"
#include "platform/gdi/drawing_pool.h"
#include "platform/memory/heap_thresholds.h"
#include "platform/text/utf8.h"
#include "platform/ui/gui_platform.h"

namespace {

constexpr const char* kUsage = "usage: zeq FILE [MACRO] [ARGUMENTS]";

// A usage mistake: what is wrong, the usage line, status 2.
int RefuseCommandLine(const char* pszProblem) {
  if (pszProblem) std::fprintf(stderr, "zeq: %s\n", pszProblem);
  std::fprintf(stderr, "%s\n", kUsage);
  return 2;
}

// The master shell receives the arguments as one command line. Every
// argument is quoted, so that it reaches the macro as one word and never as
// option letters (absolute paths begin with "/"); quotes and backquotes in
// it are escaped with a backquote so that they stay text.
std::wstring JoinArguments(int argc, char** argv) {
  std::wstring line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += L' ';
    line += L'"';
    for (wchar_t c : platform::PathFromSystem(argv[i])) {
      if (c == L'"' || c == L'\'' || c == L'`') line += L'`';
      line += c;
    }
    line += L'"';
  }
  return line;
}

// A standard descriptor the caller closed (zeq f.zeq >&-) would be taken
// by the next file opened, and the log written into it: each is opened on
// /dev/null first, in order, so that each open takes the one it fills.
void OpenClosedStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
}

}  // namespace

int RunZeqProgram(int argc, char** argv) {
  OpenClosedStandardDescriptors();
  if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    // A usage nobody got is no success, as a log cut short is not.
    if (std::puts(kUsage) < 0 || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "zeq: the usage could not be written to standard output: %s\n", std::strerror(errno));
      return 1;
    }
    return 0;
  }
  // An option the program does not know is a mistake, never a file name.
  if (argc >= 2 && std::strncmp(argv[1], "--", 2) == 0) {
    std::string problem = std::string("unknown option ") + argv[1];
    return RefuseCommandLine(problem.c_str());
  }
  // A reader of the log that goes away (zeq f.zeq | head) ends the log on
  // standard output, not the macro; a file that reaches the size limit
  // (ulimit -f) fails the write that reaches it, which the macro sees, and
  // leaves the files the program closes whole.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // A run of hours keeps its heap to what it uses.
  platform::FixHeapThresholds();
  // From here a signal ends the program: at once while it starts (however
  // long that waits, for a bus or a thread), in order once it runs.
  CEndSignals::TakeAtStart();
  platform::SelectQtPlatform();
  // Headless, the application object is left for the end of the process:
  // its teardown costs a sixth of an empty macro's run, most of it the
  // offscreen platform loading the whole font configuration only to free
  // it. With windows it goes, so that the platform hands over what the
  // program left on the clipboard.
  auto application = std::make_unique<CGuardedApplication>(argc, argv);
  platform::ReportDisplayFallback();
  // Without a window and without a macro file there is nothing to do.
  if (argc < 2 && platform::IsHeadless()) return RefuseCommandLine(nullptr);
  // No drawing may wait later for a thread the system then refuses.
  if (std::wstring why; !platform::KeepDrawingPoolThreads(why)) {
    std::fprintf(stderr, "zeq: the program cannot start: %s\n", platform::ToUtf8(why).c_str());
    // Qt's pool would wait at the process's end for the thread that never ran.
    std::fflush(nullptr);
    _exit(1);
  }
  // Qt takes the user's locale for the C library too; numbers in macro texts
  // are always written and read with a decimal point.
  std::setlocale(LC_NUMERIC, "C");
  if (argc >= 2) ReportSkippedSectionsOf(platform::PathFromSystem(argv[1]));
  CWorkstationApp app(JoinArguments(argc, argv));
  app.InitInstance();
  if (platform::IsHeadless()) application.release();
  return app.ExitInstance();
}
