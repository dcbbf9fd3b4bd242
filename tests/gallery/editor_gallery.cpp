// Renders the script editor as a source view (line numbers, colours, a
// breakpoint and the current-line arrow) and as a console into PNG files,
// so that a person can look at them; then the same through an EDIT control
// of a dialog, loaded from a TABLE item and talked to by transfers, with a
// disabled edit field below. Usage: zeq_editor_gallery [output folder]; the
// default is the build's gallery folder.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <vector>

#include "dialogs/controls/control_test_dialog.h"
#include "dialogs/controls/script_editor.h"
#include "dialogs/controls/sp_edit.h"
#include "items/table/shell_table.h"
#include "items/table/table_row.h"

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

// The gallery's TABLE items, kept to the end of the run.
std::vector<std::unique_ptr<CShellTable>> g_tables;

// A TABLE item of the dialog's shell with one text field per name.
CShellTable& AddTable(dialogs::CFakeControlHost& host, const std::wstring& name,
                      std::initializer_list<const wchar_t*> fields) {
  CShellTable& table = *g_tables.emplace_back(
      std::make_unique<CShellTable>(nullptr, static_cast<int32_t>(fields.size()), 0, 0, 0));
  host.m_items[name] = &table;
  int32_t slot = 0;
  for (const wchar_t* field : fields) table.DefineField(false, nullptr, slot++, kFieldString, field, 0, 0);
  return table;
}

void AddRow(CShellTable& table, std::initializer_list<const wchar_t*> cells, bool tagged = false) {
  int32_t row = 0;
  // The gallery's table is small.
  (void)table.AppendRows(row, 1);
  int32_t slot = 0;
  // The gallery's table of texts takes them.
  for (const wchar_t* cell : cells) (void)table.SetCellText(row, slot++, cell, nullptr);
  if (tagged) table.SetRowTag(row, 1, nullptr);
}

dialogs::SControlInfo EditInfo(int index, double y, double height, const wchar_t* variable, const wchar_t* settings) {
  dialogs::SControlInfo info = dialogs::CControlTestDialog::Info(dialogs::kEditControl, index, 1, y, variable, settings);
  info.m_dWidth = 34;
  info.m_dHeight = height;
  return info;
}

bool RenderEditControls(const QString& folder) {
  dialogs::CControlTestDialog d;
  CShellTable& code = AddTable(d.m_host, L"codeSettings", {L"parameter", L"string"});
  AddRow(code, {L"type", L"code"}, true);
  AddRow(code, {L"currentLine", L"2"}, true);
  CShellTable& source = AddTable(d.m_host, L"src", {L"line"});
  for (const wchar_t* line : {L"[main]", L"// count down", L"loop: #n := EVAL #n - 1", L"/* stop at zero",
                              L"   or below */", L"IF #n > 0 GOTO loop"})
    AddRow(source, {line}, std::wstring_view(line) == L"IF #n > 0 GOTO loop");
  CShellTable& cli = AddTable(d.m_host, L"cliSettings", {L"parameter", L"string"});
  AddRow(cli, {L"type", L"cli"}, true);
  AddRow(cli, {L"stack", L"status"}, true);
  d.m_host.m_variables[L"name"] = L"disabled field";
  if (!d.Add(EditInfo(0, 1, 7, L"src", L"codeSettings")) || !d.Add(EditInfo(1, 9, 6, L"cmd", L"cliSettings")) ||
      !d.Add(EditInfo(2, 16, 1, L"name", L"")))
    return false;
  d.Create();
  d.m_window.resize(430, 470);
  auto& view = d.As<dialogs::CSPEdit>(0);
  auto& console = d.As<dialogs::CSPEdit>(1);
  auto& field = d.As<dialogs::CSPEdit>(2);
  view.Put();
  console.Put();
  d.m_driver.Type(1, L"play tone");
  d.m_driver.PressKey(1, Qt::Key_Return);
  console.Get();
  d.m_host.m_variables[L"cmd"] = L"playing 440 Hz";
  console.Put();
  d.m_driver.Type(1, L"sto");
  field.Put();
  field.setEnabled(false);
  return Save(d.m_window, folder, "edit_control");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(ZEQ_GALLERY_DIR);
  QDir().mkpath(folder);
  const bool ok = RenderCode(folder) && RenderConsole(folder) && RenderEditControls(folder);
  return ok ? 0 : 1;
}
