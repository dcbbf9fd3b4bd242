#include <QApplication>

#include "app/workstation_app.h"
#include "platform/ui/gui_platform.h"

namespace {

// The master shell receives the arguments as one command line; arguments
// with blanks are quoted so that the macro sees them as one word each.
std::wstring JoinArguments(int argc, char** argv) {
  std::wstring line;
  for (int i = 1; i < argc; ++i) {
    QString argument = QString::fromLocal8Bit(argv[i]);
    if (!line.empty()) line += L' ';
    bool quote = argument.isEmpty() || argument.contains(QLatin1Char(' ')) || argument.contains(QLatin1Char('\t'));
    line += quote ? L'"' + argument.toStdWString() + L'"' : argument.toStdWString();
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  platform::SelectQtPlatform();
  QApplication application(argc, argv);
  CWorkstationApp app(JoinArguments(argc, argv));
  app.InitInstance();
  return app.ExitInstance();
}
