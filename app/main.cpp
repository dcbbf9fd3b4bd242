#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "app/workstation_app.h"
#include "platform/ui/gui_platform.h"

namespace {

// The master shell receives the arguments as one command line. Every
// argument is quoted, so that it reaches the macro as one word and never as
// option letters (absolute paths begin with "/"); quotes and backquotes in
// it are escaped with a backquote so that they stay text.
std::wstring JoinArguments(int argc, char** argv) {
  std::wstring line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += L' ';
    line += L'"';
    for (wchar_t c : QString::fromLocal8Bit(argv[i]).toStdWString()) {
      if (c == L'"' || c == L'\'' || c == L'`') line += L'`';
      line += c;
    }
    line += L'"';
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::puts("usage: zeq FILE [MACRO] [ARGUMENTS]");
    return 0;
  }
  platform::SelectQtPlatform();
  QApplication application(argc, argv);
  platform::ReportDisplayFallback();
  // Qt takes the user's locale for the C library too; numbers in macro texts
  // are always written and read with a decimal point.
  std::setlocale(LC_NUMERIC, "C");
  CWorkstationApp app(JoinArguments(argc, argv));
  app.InitInstance();
  return app.ExitInstance();
}
