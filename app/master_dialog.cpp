#include "app/master_dialog.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDropEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "app/end_signals.h"
#include "app/interpreter_setup.h"
#include "app/log_list_model.h"
#include "app/log_list_view.h"
#include "app/lost_log_lines.h"
#include "app/start_up_paths.h"
#include "library/interpreter/program_check.h"
#include "platform/dde/dde_client_conversation.h"
#include "platform/files/file_calls.h"
#include "platform/files/file_calls_stream.h"
#include "platform/files/path_kind.h"
#include "platform/files/system_path.h"
#include "platform/memory/allocation_probe.h"
#include "platform/memory/out_of_memory.h"
#include "platform/messages/message_box.h"
#include "platform/process/end_cut.h"
#include "platform/process/end_signal.h"
#include "platform/process/process.h"
#include "platform/process/write_note.h"
#include "platform/text/utf8.h"
#include "platform/ui/gui_platform.h"
#include "platform/ui/modal_loops.h"
#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/values/number_parser.h"

// The Qt side of the master window: it maps the user's actions onto the
// dialog's handlers and keeps Enter and Escape from ending the dialog.
class MasterWidget : public QDialog {
 public:
  // Shows the lines of `logLines` in a list, unless it is null.
  MasterWidget(MasterDialog* owner, LogListModel* logLines) : m_pOwner(owner) {
    setWindowTitle(QStringLiteral("Zeq"));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    QFont font(QStringLiteral("Courier New"), 9);
    font.setStyleHint(QFont::TypeWriter);  // a fixed-pitch face where this one is missing
    setFont(font);
    resize(460, 252);  // 230 by 126 dialog units
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    if (logLines) {
      m_pList = new LogListView(logLines, this);
      layout->addWidget(m_pList);
    }
  }

  LogListView* List() const { return m_pList; }
  void SetMenuBar(QMenuBar* bar) { layout()->setMenuBar(bar); }

  void accept() override {}
  void reject() override {}

  // Carries out a change without taking it for the user's.
  void Apply(const std::function<void()>& change) {
    m_bRestoring = true;
    change();
    m_bRestoring = false;
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    if (m_bEnding) {
      event->accept();
      return;
    }
    m_pOwner->OnCloseBox();
  }

  void changeEvent(QEvent* event) override {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || m_bRestoring) return;
    auto previous = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    uintptr_t command = isMinimized() ? platform::SC_MINIMIZE
                        : isMaximized() ? platform::SC_MAXIMIZE
                                        : platform::SC_RESTORE;
    // The master macro decides what happens: undo what the window manager did.
    if (!m_pOwner->OnSysCommand(command)) {
      QTimer::singleShot(0, this, [this, previous] {
        m_bRestoring = true;
        setWindowState(previous);
        m_bRestoring = false;
      });
    }
  }

  void dragEnterEvent(QDragEnterEvent* event) override {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
  }

  void dropEvent(QDropEvent* event) override {
    std::vector<std::wstring> paths;
    for (const QUrl& url : event->mimeData()->urls())
      if (url.isLocalFile()) paths.push_back(url.toLocalFile().toStdWString());
    m_pOwner->OnDropFiles(paths);
    event->acceptProposedAction();
  }

 public:
  bool m_bEnding = false;

 private:
  MasterDialog* m_pOwner;
  LogListView* m_pList = nullptr;
  bool m_bRestoring = false;
};

MasterDialog::MasterDialog(std::wstring commandLine, bool bLogList)
    : m_strCommandLine(std::move(commandLine)),
      m_logFlushTimer(LogListView::kFrameMilliseconds, [this] { FlushLog(); }),
      m_pLogLines(std::make_unique<LogListModel>(kMaxLogLines)),
      m_bLogList(bLogList) {
  if (m_bLogList) Widget();
}

MasterDialog::~MasterDialog() {
  LeaveEndCut();
  CloseLogFile();
  m_popups.clear();
}

void MasterDialog::SetEnvironment(std::unique_ptr<CShellEnv> env) { m_pEnv = std::move(env); }

std::wstring MasterDialog::BuildMasterCommand(const std::wstring& commandLine) {
  std::wstring command = L"MASTERSHELL " + commandLine;
  // A quote escaped by a backquote is text and stays as it is.
  for (size_t i = 0; i < command.size(); ++i) {
    if (command[i] == L'`')
      ++i;
    else if (command[i] == L'"')
      command[i] = L'\'';
  }
  return command;
}

int MasterDialog::DoModal() {
  bool bStarted = false;
  try {
    bStarted = OnInitDialog();
  } catch (...) {
    // Memory refused before the master shell runs: the start fails as for
    // a thread, with status 1 and the reason where the start was asked.
    // Nothing here may allocate: memory is short.
    if (m_bStarted || !platform::IsOutOfMemory()) throw;
    std::fputs("zeq: the program cannot start: not enough memory\n", stderr);
    m_nExitStatus = 1;
    m_nResult = 2;
    return m_nResult;
  }
  if (!bStarted) return m_nResult;
  // A loop of its own, not the dialog's: hiding the window (MSG NOMAIN)
  // must not end the program, nor may the window block the displays.
  m_bShown = true;
  if (m_pWidget) m_pWidget->show();
  QEventLoop loop;
  m_pLoop = &loop;
  if (m_nResult == 0) {
    // From now on a signal ends the program in order, within a bound; an
    // end cut short at the bound writes the log and says what did not stop.
    m_nBoundStep = platform::AddEndCutStep([this] { ReadAtBound(); }, platform::EEndCutPhase::kAtBound);
    m_nEndCutStep = platform::AddEndCutStep([this] { CutShort(); });
    CEndSignals::MasterLoopRuns();
    loop.exec();
  }
  m_pLoop = nullptr;
  return m_nResult;
}

bool MasterDialog::OnInitDialog() {
  if (!m_pEnv) m_pEnv = std::make_unique<CShellEnv>(GetHandle(), &GetInterpreterServices(), &GetEnvironmentHooks());
  StartDdeServer();

  m_pEnv->SetGlobalVariable(L"BUILD", L"Unicode");
  m_pEnv->SetGlobalVariable(L"TEMPDIR", TempDirectory());
  m_pEnv->SetGlobalVariable(L"OSVER", L"0600");
  std::wstring executable = ExecutablePath();
  if (!executable.empty()) m_pEnv->SetGlobalVariable(L"ROOT", RootFromExecutablePath(executable));

  std::wstring root;
  m_pEnv->GetGlobalVariable(L"ROOT", &root);
  // The library loads quietly: the log is the macros' own. When it fails,
  // a second load says what is wrong and where, on standard error.
  const std::wstring library = root + L"/zeq.lib";
  if (!m_pEnv->LoadSourceFile(library, false)) {
    m_logEcho.SetStream(stderr);
    m_pEnv->LoadSourceFile(library, true);
    platform::DeliverPostedMessages();
    platform::ShowMessageBox(L"Startup failed! Program terminated.", L"Zeq", platform::MB_OK);
    m_nExitStatus = 1;
    EndDialog(2);
    return false;
  }
  return StartMasterShell();
}

bool MasterDialog::StartMasterShell() {
  std::wstring why;
  CShell* master = m_pEnv->CreateShell(nullptr, nullptr, &why);
  if (!master) {
    // No window may show yet: the reason goes where the start was asked.
    std::fprintf(stderr, "zeq: the master shell cannot start: %s\n",
                 platform::ToUtf8(why.empty() ? L"no reason given" : why).c_str());
    m_nExitStatus = 1;
    EndDialog(2);
    return false;
  }
  m_strFirstShell = master->GetName();
  master->EndAfterFirstCommand();
  // A first command that memory refuses would leave the master shell
  // waiting for it without end: the start fails, as where memory runs out
  // before the shell runs.
  if (master->PostCommand(BuildMasterCommand(m_strCommandLine)) != 0) {
    std::fputs("zeq: the program cannot start: not enough memory\n", stderr);
    m_nExitStatus = 1;
    EndDialog(2);
    return false;
  }
  m_bStarted = true;
  return true;
}

void MasterDialog::OnCloseBox() {
  if (OnSysCommand(platform::SC_CLOSE)) OnClose();
}

// Requests come from every thread at any time, outside any statement that
// would answer a refused allocation: a request memory cannot hold is
// dropped, never the program.
void MasterDialog::OnRequest(platform::WindowRequest& request) {
  try {
    TellDropped();
    Take(request);
  } catch (...) {
    DropRequest(request);
  }
}

void MasterDialog::Take(platform::WindowRequest& request) {
  if (SFacts* pFacts = FactsRequest::From(request)) {
    const QWidget& window = Widget();
    QRect rect = window.normalGeometry();
    if (!rect.isValid()) rect = window.geometry();
    pFacts->bEnabled = window.isEnabled();
    pFacts->bVisible = window.isVisible();
    pFacts->bMinimized = window.isMinimized();
    pFacts->bMaximized = window.isMaximized();
    pFacts->bActive = window.isActiveWindow();
    pFacts->nLeft = rect.left();
    pFacts->nTop = rect.top();
    pFacts->nWidth = rect.width();
    pFacts->nHeight = rect.height();
    pFacts->strTitle = window.windowTitle().toStdWString();
    return;
  }
  master_window::Request* pRequest = platform::TypedRequest<master_window::Request>::From(request);
  if (!pRequest) return;
  // Window events the master shell would hear of while the window changes
  // at a shell's request are the shell's own doing: none is relayed.
  m_bReady = false;
  std::visit([this](auto& typed) { Handle(typed); }, *pRequest);
  m_bReady = true;
}

void MasterDialog::DropRequest(platform::WindowRequest& request) {
  if (!platform::IsRefusal()) throw;
  m_bReady = true;
  master_window::Request* pRequest = platform::TypedRequest<master_window::Request>::From(request);
  if (pRequest && std::holds_alternative<master_window::SLogLine>(*pRequest)) {
    ++m_nDroppedLines;
    ++m_nLinesLost;
    m_bLogCut = true;
  } else {
    ++m_nDroppedRequests;
  }
}

void MasterDialog::TellDropped() {
  if (m_nDroppedLines == 0 && m_nDroppedRequests == 0) return;
  try {
    std::wstring counts;
    if (m_nDroppedLines) counts = platform::CountOf(m_nDroppedLines, L"log line", L"log lines");
    if (m_nDroppedLines && m_nDroppedRequests) counts += L" and ";
    if (m_nDroppedRequests) counts += platform::CountOf(m_nDroppedRequests, L"window request", L"window requests");
    master_window::SLogLine line{platform::DroppedLine(counts, m_nDroppedLines + m_nDroppedRequests)};
    Handle(line);
    m_nDroppedLines = m_nDroppedRequests = 0;
  } catch (...) {
    if (!platform::IsOutOfMemory()) throw;  // still short: told later
  }
}

void MasterDialog::Handle(master_window::SLogLine& request) {
  // What memory may refuse comes first, so that a line it cannot hold goes
  // nowhere. Lines come faster than anyone reads them: the list takes them
  // in batches, once a frame.
  platform::ProbeAllocation(platform::EAllocationSite::kWindowRequest);
  std::string utf8 = platform::ToUtf8(request.m_strText);
  // The log file and the echo are written whole or not at all by an end
  // cut short, which flushes them.
  platform::CUncutWrite uncut;
  m_pLogLines->Append(QString::fromStdWString(request.m_strText));
  bool bWritten = true;
  if (m_pLogFile && std::fprintf(m_pLogFile, "%s\n", utf8.c_str()) < 0) {
    GiveUpLogFile("could not be written", errno);
    bWritten = false;
  }
  if (Echoes() && request.m_bEchoed) {
    m_logEcho.Write(utf8);
    if (TellEchoFailure()) bWritten = false;
  }
  // A line a thread waits for is handed to the system now.
  if (request.m_bFlush)
    request.m_bWritten = FlushLog() && bWritten;
  else
    FlushLogSoon();
  if (m_pLogList) m_pLogList->ShowQueuedLinesSoon();
}

void MasterDialog::Handle(master_window::SClearLog&) { m_pLogLines->Clear(); }

void MasterDialog::Handle(master_window::SClose&) { OnClose(); }

void MasterDialog::Handle(master_window::SShow& request) { ShowWindow(request); }

void MasterDialog::Handle(master_window::SHide&) { Widget().hide(); }

void MasterDialog::Handle(master_window::SAddPopup& request) {
  if (m_bMenuBar || request.m_items.empty()) return;
  Popup popup{std::move(request.m_strTitle), {}};
  for (std::wstring& text : request.m_items) popup.items.push_back({std::move(text), 1});
  m_popups.push_back(std::move(popup));
}

void MasterDialog::Handle(master_window::SMenuBar& request) {
  if (!request.m_bShow)
    RemoveMenuBar();
  else if (!m_bMenuBar && !m_popups.empty())
    BuildMenuBar();
}

void MasterDialog::Handle(master_window::SLogFile& request) {
  platform::CUncutWrite uncut;
  CloseLogFile();
  if (request.m_strPath.empty()) return;
  m_strLogFile = platform::NativeFormOf(request.m_strPath);
  // A FIFO without a reader is refused at once (ENXIO), not waited for;
  // once open, the log's writes wait as a plain file's would.
  const int fd =
      platform::FileCalls().Open(m_strLogFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd >= 0 && ::fcntl(fd, F_SETFL, O_WRONLY) == 0) m_pLogFile = platform::OpenFileCallsStream(fd);
  if (m_pLogFile) return;
  const int error = errno;
  if (fd >= 0) ::close(fd);
  const platform::EPathKind kind = platform::KindOfPath(m_strLogFile);
  std::string problem = "cannot be opened";
  if (kind != platform::EPathKind::kRegular && kind != platform::EPathKind::kMissing)
    problem += " (it " + platform::ToUtf8(platform::PathKindWords(kind)) + ")";
  GiveUpLogFile(problem.c_str(), error);
}

std::vector<std::wstring> MasterDialog::GetLogLines() const { return m_pLogLines->Lines(); }

void MasterDialog::ShowWindow(const master_window::SShow& request) {
  const int32_t nMode = request.m_nMode;
  const int32_t nStyle = request.m_nStyle;
  ChangeWindow([&](QWidget& window) {
    if (nMode == 1 || nMode == 2) {
      window.hide();
      return;
    }
    if (nMode == 3 || nMode == 4) window.setEnabled(nMode == 4);
    if (nStyle == 1)
      window.showMinimized();
    else if (nStyle == 3)
      window.showMaximized();
    else if (nStyle == 4)
      window.show();
    else
      window.showNormal();
  });
}

QWidget* MasterDialog::GetWidget() { return &Widget(); }

MasterWidget& MasterDialog::Widget() {
  if (!m_pWidget) {
    m_pWidget = std::make_unique<MasterWidget>(this, m_bLogList ? m_pLogLines.get() : nullptr);
    m_pLogList = m_pWidget->List();
    if (m_bShown) m_pWidget->show();
  }
  return *m_pWidget;
}

void MasterDialog::ChangeWindow(const std::function<void(QWidget&)>& change) {
  MasterWidget& window = Widget();
  window.Apply([&] { change(window); });
}

void MasterDialog::BuildMenuBar() {
  auto* bar = new QMenuBar(&Widget());
  uint32_t id = kFirstMenuId;
  for (const Popup& popup : m_popups) {
    QMenu* menu = bar->addMenu(QString::fromStdWString(popup.title));
    for (const PopupItem& item : popup.items) {
      if (item.text == L"*") {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(QString::fromStdWString(item.text));
      action->setEnabled(item.flags & 1);
      action->setCheckable(item.flags & 2);
      action->setChecked(item.flags & 2);
      uint32_t itemId = id++;
      QObject::connect(action, &QAction::triggered, [this, itemId] { OnMenuCommand(itemId); });
    }
  }
  m_pWidget->SetMenuBar(bar);
  m_bMenuBar = true;
}

void MasterDialog::RemoveMenuBar() {
  m_popups.clear();
  if (!m_bMenuBar) return;
  QWidget* bar = m_pWidget->layout()->menuBar();
  m_pWidget->SetMenuBar(nullptr);
  delete bar;
  m_bMenuBar = false;
}

void MasterDialog::OnMenuCommand(uint32_t id) {
  if (!m_bMenuBar || id < kFirstMenuId || id > kLastMenuId) return;
  uint32_t position = 0;
  for (size_t p = 0; p < m_popups.size(); ++p) {
    uint32_t i = 0;
    for (const PopupItem& item : m_popups[p].items) {
      if (item.text == L"*") continue;
      if (position++ == id - kFirstMenuId) {
        PostToMasterShell(shell_msg::kPopup, p * 100 + i);
        return;
      }
      ++i;
    }
  }
}

bool MasterDialog::OnSysCommand(uintptr_t command) {
  if (!m_pEnv) return true;
  switch (command) {
    case platform::SC_MINIMIZE:
      PostToMasterShell(shell_msg::kMinimize, 0);
      return false;
    case platform::SC_MAXIMIZE:
      PostToMasterShell(shell_msg::kMaximize, 0);
      return false;
    case platform::SC_RESTORE:
      PostToMasterShell(shell_msg::kRestore, 0);
      return false;
    case platform::SC_CLOSE:
      if (!m_bStarted) {
        EndDialog(1);
        return false;
      }
      PostToMasterShell(shell_msg::kClose, 0);
      return false;
    default:
      return true;
  }
}

void MasterDialog::OnDropFiles(const std::vector<std::wstring>& paths) {
  if (CShell* master = FindMasterShell()) master->PostDroppedFiles(paths, nullptr);
}

// Serves the program's DDE service on the session bus; without a bus, or when
// another program serves the name, the program runs on without it.
void MasterDialog::StartDdeServer() {
  platform::StartDdeClient();
  m_ddeServer.SetEnvironment(m_pEnv.get());
  if (m_ddeServer.Create(ApplicationName(), &m_ddeEndpoint)) return;
  // Said on standard error, which a batch run's log on standard output
  // does not mix with; the window shows it too.
  master_window::SLogLine line{L"DDE server not started: " + m_ddeServer.GetLastStatus(), false};
  std::fprintf(stderr, "%s\n", platform::ToUtf8(line.m_strText).c_str());
  master_window::Post(GetHandle(), std::move(line));
}

void MasterDialog::OnClose() {
  if (m_bClosing) return;  // a close of another shell's end, delivered below
  // The shell that ran MASTERSHELL leaves its result as the exit status,
  // also when shells it started end after it.
  if (CShell* first = m_pEnv && !m_strFirstShell.empty() ? m_pEnv->FindShell(m_strFirstShell) : nullptr)
    m_strFirstResult = first->GetVariable(L"RESULT");
  if (m_pEnv && !m_pEnv->DeleteShell(nullptr)) return;
  m_pszEndWaitsFor = "the files, devices and DDE server to close";
  // Every shell has ended, but a close posted when one of them ended may
  // come before the lines another wrote just before it ended: those are
  // shown (and logged) before the window goes.
  m_bClosing = true;
  platform::DeliverPostedMessages();
  m_ddeServer.Shutdown();
  m_ddeServer.SetEnvironment(nullptr);
  int32_t nStatus = 0;
  m_nExitStatus = ParseInteger(m_strFirstResult, nStatus) && nStatus >= 0 && nStatus <= 255 ? nStatus : 0;
  if (m_pEnv) {
    // Said on standard error: nobody is left to read a return code.
    for (const CShellEnv::SUnwritten& unwritten : m_pEnv->End()) {
      std::fprintf(stderr, "zeq: %s not written whole: %s\n", platform::ToUtf8(unwritten.m_strWhat).c_str(),
                   platform::ToUtf8(unwritten.m_strProblem).c_str());
      m_nExitStatus = 1;
    }
  }
  // Known before the status is: a log cut short is no success.
  m_pszEndWaitsFor = "the log to be written";
  EndLog();
  // The rest is the program's own end: an end cut short now leaves the
  // environment to it.
  LeaveEndCut();
  // So is a line memory refused a shell, or what escaped a statement. The
  // count is said once, whatever the log could still take.
  if ((m_bLogCut || (m_pEnv && m_pEnv->HasLostLogLines())) && m_nExitStatus == 0) m_nExitStatus = 1;
  if (const int64_t nLost = m_nLinesLost + (m_pEnv ? m_pEnv->LostLogLines() : 0); nLost > 0)
    TellLostLogLines(STDERR_FILENO, nLost);
  if (m_nEndSignal) m_nExitStatus = 128 + m_nEndSignal;
  RemoveMenuBar();
  m_pEnv.reset();
  EndDialog(1);
}

void MasterDialog::EndBySignal(int signal) {
  if (m_bClosing || m_nEndSignal) return;
  m_nEndSignal = signal;
  m_pszEndWaitsFor = "the shells to end";
  // A start-up that has not made the environment yet has nothing to close.
  if (!m_pEnv) {
    m_nExitStatus = 128 + signal;
    EndDialog(1);
    return;
  }
  // The shells end as at their own end, while this thread goes on serving
  // the windows they talk to; the last to end closes the program. A program
  // a shell waits for would keep it: it gets the signal too, as do the
  // waits of items that have no limit of their own. So would a box or
  // dialog open in this thread: each closes as Escape would, and a shell
  // that waits for its answer takes that one. All these are woken once the
  // shells are told, so that none runs a statement behind its wait.
  m_pEnv->StopShells([signal] {
    platform::SetEndSignal(signal);
    platform::SignalWaitedPrograms(signal);
    platform::EndModalLoops();
  });
  OnClose();
}

// A flush a line would cost more than all else on a line's way.
void MasterDialog::FlushLogSoon() {
  try {
    m_logFlushTimer.Start();
  } catch (...) {
    if (!platform::IsOutOfMemory()) throw;
    FlushLog();
  }
}

bool MasterDialog::FlushLog() {
  platform::CUncutWrite uncut;
  bool bFlushed = true;
  if (m_pLogFile && std::fflush(m_pLogFile) != 0) {
    GiveUpLogFile("could not be written", errno);
    bFlushed = false;
  }
  m_logEcho.Flush();
  return !TellEchoFailure() && bFlushed;
}

void MasterDialog::CloseLogFile() {
  platform::CUncutWrite uncut;
  if (m_pLogFile && std::fclose(std::exchange(m_pLogFile, nullptr)) != 0) GiveUpLogFile("could not be written", errno);
}

// Where the line can be seen: headless on standard error, as the log it
// would go to cannot take it; with a display in the log the window shows.
void MasterDialog::GiveUpLogFile(const char* pszProblem, int nError) {
  if (m_pLogFile) std::fclose(std::exchange(m_pLogFile, nullptr));
  m_bLogCut = true;
  // The name's bytes that are not UTF-8 show as \xE9, as in every line.
  const std::wstring line =
      platform::PathFromSystem("log file '" + m_strLogFile + "' " + pszProblem + ": " + std::strerror(nError));
  if (platform::IsHeadless()) {
    std::fprintf(stderr, "zeq: %s\n", platform::ToUtf8(line).c_str());
  } else {
    master_window::SLogLine request{line};
    Handle(request);
  }
}

bool MasterDialog::TellEchoFailure() {
  const int nError = m_logEcho.TakeFailure();
  if (nError) {
    std::fprintf(stderr, "zeq: the log could not be written to standard output: %s\n", std::strerror(nError));
    m_bLogCut = true;
  }
  return nError != 0;
}

void MasterDialog::EndLog() {
  platform::CUncutWrite uncut;
  TellDropped();
  CloseLogFile();
  m_logEcho.Flush();
  TellEchoFailure();
}

void MasterDialog::EndDialog(int result) {
  {
    platform::CUncutWrite uncut;
    m_logEcho.Flush();
    TellEchoFailure();
  }
  m_nResult = result;
  if (m_pWidget) {
    m_pWidget->m_bEnding = true;
    m_pWidget->done(result);
  }
  if (m_pLoop) m_pLoop->exit(result);
}

// Batch runs see what the window shows: always headless, and whenever a
// macro file is named, as the window may close before anyone reads it.
bool MasterDialog::Echoes() const { return platform::IsHeadless() || !m_strCommandLine.empty(); }

void MasterDialog::LeaveEndCut() {
  if (m_nBoundStep >= 0) platform::RemoveEndCutStep(std::exchange(m_nBoundStep, -1));
  if (m_nEndCutStep >= 0) platform::RemoveEndCutStep(std::exchange(m_nEndCutStep, -1));
}

// In the thread that cuts the end short, as the bound passes: the writes
// it then waits for may let the statement that did not stop end, and its
// shell with it.
void MasterDialog::ReadAtBound() {
  m_atBound.pszWaitedFor = m_pszEndWaitsFor.load();
  if (!m_pEnv) {
    m_atBound.bRead = true;
    return;
  }
  platform::CriticalSection& lock = m_pEnv->GetLock();
  if (!platform::TryLockWithin(lock, std::chrono::milliseconds(500))) return;
  m_atBound.bRead = true;
  try {
    for (CShell* shell = m_pEnv->GetNextShell(nullptr); shell; shell = m_pEnv->GetNextShell(shell)) {
      if (shell->IsEnded()) continue;
      constexpr size_t kMaxShown = 240;
      const std::wstring where = DescribeRunningStatement(*shell, kMaxShown);
      if (where.empty()) continue;
      m_atBound.statements += (m_atBound.statements.empty() ? L"" : L"; ") + where;
    }
  } catch (...) {
    // No memory for the names: the line names the statements it could.
  }
  lock.Unlock();
}

// In the thread that cuts the end short, once no log write is under way
// and none can begin: nothing here waits for the GUI thread, which may be
// the one that did not stop.
void MasterDialog::CutShort() {
  // The lines logged so far first, then the line that ends the log.
  if (m_pLogFile) std::fflush(m_pLogFile);
  m_logEcho.Flush();
  // The files whose writes it stops: the orderly end that would name what
  // was left unwritten does not come.
  const std::string line =
      ComposeEndCutLine(CEndSignals::Received(), m_atBound, platform::CWriteNote::DescribeWritesUnderWay());
  const std::string error = "zeq: " + line + "\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, error.data(), error.size());
  if (m_pLogFile) {
    std::fprintf(m_pLogFile, "%s\n", line.c_str());
    std::fflush(m_pLogFile);
  }
  if (Echoes()) m_logEcho.Write(line);
  m_logEcho.Flush();
}

CShell* MasterDialog::FindMasterShell() const {
  std::wstring name;
  if (!m_pEnv || !m_pEnv->GetGlobalVariable(L"MASTER", &name) || name.empty()) return nullptr;
  return m_pEnv->FindShell(name);
}

void MasterDialog::PostToMasterShell(uint32_t message, uintptr_t wParam) {
  if (!m_bReady) return;
  if (CShell* master = FindMasterShell()) master->PostMessage(nullptr, message, wParam);
}
