#include "platform/ui/gui_platform.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/messages/message_box.h"
#include "platform/ui/modal_loops.h"
#include "platform/ui/window.h"

namespace platform {
namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

QMessageBox::StandardButton ToQt(int answer) {
  switch (answer) {
    case IDOK: return QMessageBox::Ok;
    case IDCANCEL: return QMessageBox::Cancel;
    case IDABORT: return QMessageBox::Abort;
    case IDRETRY: return QMessageBox::Retry;
    case IDIGNORE: return QMessageBox::Ignore;
    case IDYES: return QMessageBox::Yes;
    default: return QMessageBox::No;
  }
}

int FromQt(int button, uint32_t type) {
  switch (button) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Cancel: return IDCANCEL;
    case QMessageBox::Abort: return IDABORT;
    case QMessageBox::Retry: return IDRETRY;
    case QMessageBox::Ignore: return IDIGNORE;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return DefaultAnswer(type);
  }
}

int ShowModalBox(const std::wstring& text, const std::wstring& caption, uint32_t type) {
  static const int kButtonSets[][3] = {
      {IDOK, 0, 0},        {IDOK, IDCANCEL, 0},  {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, 0}, {IDRETRY, IDCANCEL, 0},
  };
  uint32_t set = type & MB_BUTTONS_MASK;
  if (set > MB_RETRYCANCEL) set = MB_OK;
  QMessageBox box;
  box.setText(QString::fromStdWString(text));
  box.setWindowTitle(QString::fromStdWString(caption));
  switch (type & MB_ICON_MASK) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  for (int answer : kButtonSets[set])
    if (answer) box.addButton(ToQt(answer));
  box.setDefaultButton(ToQt(DefaultAnswer(type)));
  return FromQt(ExecModal(box, [&box, type] { box.done(ToQt(EscapeAnswer(type))); }), type);
}

}  // namespace

bool HasNoDisplay() { return !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"); }

namespace {

// Messages of Qt's platform plugins while the application object is built:
// held back, as a display that cannot be opened ends in the offscreen
// platform and one line of our own says so.
bool g_bStarting = false;
bool g_bOffscreenFallback = false;  // the platform list ends in offscreen
std::vector<QString> g_startupMessages;
QtMessageHandler g_nextHandler = nullptr;

void WriteQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (g_nextHandler)
    g_nextHandler(type, context, message);
  else
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

void FilterQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  // Two notices that every headless run would print and that say nothing
  // about the program: a missing runtime folder and the offscreen platform's
  // lack of window-size hints.
  if (message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")) ||
      message.startsWith(QLatin1String("This plugin does not support propagateSizeHints")))
    return;
  if (g_bStarting && context.category && QByteArray(context.category).startsWith("qt.qpa")) {
    g_startupMessages.push_back(qFormatLogMessage(type, context, message));
    return;
  }
  WriteQtMessage(type, context, message);
}

}  // namespace

void SelectQtPlatform() {
  if (HasNoDisplay()) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  } else if (!IsSet("QT_QPA_PLATFORM")) {
    // Qt tries the platforms in turn: a display that cannot be opened ends
    // in the offscreen platform instead of aborting the program.
    setenv("QT_QPA_PLATFORM", IsSet("WAYLAND_DISPLAY") ? "wayland;xcb;offscreen" : "xcb;offscreen", 1);
    g_bOffscreenFallback = true;
  }
  g_bStarting = true;
  g_nextHandler = qInstallMessageHandler(FilterQtMessage);
}

void ReportDisplayFallback() {
  g_bStarting = false;
  if (g_bOffscreenFallback && IsHeadless()) {
    const char* display = IsSet("WAYLAND_DISPLAY") ? std::getenv("WAYLAND_DISPLAY") : std::getenv("DISPLAY");
    std::fprintf(stderr, "cannot open display %s: running offscreen\n", display);
  } else {
    for (const QString& line : g_startupMessages) std::fprintf(stderr, "%s\n", qPrintable(line));
  }
  g_startupMessages.clear();
}

bool IsHeadless() {
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  return !app || QGuiApplication::platformName() == QLatin1String("offscreen") ||
         QGuiApplication::platformName() == QLatin1String("minimal");
}

void InstallMessageBoxPresenter() {
  if (IsHeadless()) return;
  SetMessageBoxPresenter([](const std::wstring& text, const std::wstring& caption, uint32_t type) {
    // Once the program ends from outside, nobody answers boxes any more.
    if (ModalLoopsEnded()) return ShowMessageUnattended(text, caption, type);
    if (IsGuiThread()) return ShowModalBox(text, caption, type);
    int answer = DefaultAnswer(type);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { answer = ShowModalBox(text, caption, type); },
        Qt::BlockingQueuedConnection);
    return answer;
  });
}

}  // namespace platform
