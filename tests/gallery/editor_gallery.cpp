// Renders the script editor as a source view (line numbers, colours, a
// breakpoint and the current-line arrow) and as a console into PNG files,
// so that a person can look at them. Usage: zeq_editor_gallery [output
// folder]; the default is the build's gallery folder.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>
#include <cstdio>

#include "dialogs/controls/script_editor.h"

namespace {

using dialogs::EditSetting;
using dialogs::ScriptEditor;

bool Save(QWidget& window, const QString& folder, const char* name) {
  window.show();
  QApplication::processEvents();
  const QString path = folder + "/" + name + ".png";
  const bool saved = window.grab().toImage().save(path);
  std::printf("%s %s\n", saved ? "wrote" : "FAILED", path.toLocal8Bit().constData());
  return saved;
}

bool RenderCode(const QString& folder) {
  QWidget window;
  window.resize(420, 220);
  ScriptEditor editor([](int, int) {});
  if (!editor.Create(&window)) return false;
  editor.Apply({EditSetting::kType, L"code"});
  editor.OutputText(
      L"[main]\r\n// greet the user\r\nstart: show \"hello\"\r\n/* a block\r\n   comment */\r\n"
      L"loop: play 1 // once\r\ngoto loop\r\n");
  editor.Editor().MarkerAdd(5, 1);
  editor.MarkCurrentLine(2);
  return Save(window, folder, "editor_code");
}

bool RenderConsole(const QString& folder) {
  QWidget window;
  window.resize(420, 160);
  ScriptEditor editor([](int, int) {});
  if (!editor.Create(&window)) return false;
  editor.Apply({EditSetting::kType, L"cli"});
  editor.PutConsoleAnswer(L"ready", false);
  editor.OnConsoleKey('A', false, false, false);
  editor.Apply({EditSetting::kOutputStyle, L"error"});
  editor.PutConsoleAnswer(L"unknown command", false);
  editor.Apply({EditSetting::kOutputStyle, L"normal"});
  editor.PutConsoleAnswer(L"3 items", false);
  return Save(window, folder, "editor_console");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(ZEQ_GALLERY_DIR);
  QDir().mkpath(folder);
  const bool ok = RenderCode(folder) && RenderConsole(folder);
  return ok ? 0 : 1;
}
